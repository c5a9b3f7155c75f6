/*
 * Reassembles a byte stream that arrives in arbitrary pieces into whole frame units. It keeps only
 * the incomplete tail between pushes.
 */
#include "frameassembler.h"

#include <utility>

#include "framesplitter.h"

namespace orla::centralcontrolnetwork::detail {

std::string FrameAssembler::push(std::string_view bytes) {
    _buffer.append(bytes.data(), bytes.size());
    // Example: 10 buffered bytes with 6 complete returns those 6 and keeps the other 4.
    const std::size_t complete = completeUnitsLength(_buffer);
    if (complete == 0) {
        return {};
    }
    if (complete == _buffer.size()) {
        // When everything is complete, the whole buffer is moved out without copying and left
        // empty.
        return std::exchange(_buffer, std::string{});
    }
    std::string units = _buffer.substr(0, complete);
    _buffer.erase(0, complete);
    return units;
}

void FrameAssembler::clear() noexcept {
    _buffer.clear();
    // Also releases the capacity, so the memory of one large frame is not kept after clearing.
    _buffer.shrink_to_fit();
}

}  // namespace orla::centralcontrolnetwork::detail
