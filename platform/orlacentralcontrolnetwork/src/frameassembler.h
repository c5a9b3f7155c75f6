#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orla::centralcontrolnetwork::detail {

// Rebuilds whole frame units from a byte stream cut anywhere. Only the incomplete tail is kept,
// so the buffer never holds more than one unit plus the last chunk pushed.
class FrameAssembler {
public:
    // Adds received bytes; returns the complete units now at the front, empty when none.
    std::string push(std::string_view bytes);
    // Bytes of an incomplete unit waiting for the rest.
    std::size_t pendingBytes() const noexcept { return _buffer.size(); }
    void clear() noexcept;

private:
    std::string _buffer;
};

}  // namespace orla::centralcontrolnetwork::detail
