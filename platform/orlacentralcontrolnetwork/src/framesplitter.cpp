/*
 * Measures how many leading bytes form complete wire units by adding up unit sizes from the wire
 * header parser.
 */
#include "framesplitter.h"

#include <orlacentralcontrolwire/frame.h>

namespace orla::centralcontrolnetwork::detail {

std::size_t completeUnitsLength(std::string_view bytes) noexcept {
    namespace wire = orla::centralcontrol::wire;
    std::size_t total = 0;
    // Stops at the first unit unitSize cannot size yet. Example: units of 8 and 12 bytes followed
    // by 5 more bytes give 20.
    while (const auto unit = wire::unitSize(wire::ByteView(bytes.substr(total)))) {
        total += *unit;
    }
    return total;
}

}  // namespace orla::centralcontrolnetwork::detail
