/*
 * Wraps a payload in a frame header of the given type for the send path. A zero length yields an
 * empty string, so callers send nothing.
 */
#include "dispatch/protocoltl.h"

#include <tkspdlog/tklog.h>

#include <orlacentralcontrolwire/frame.h>

namespace orla::centralcontrol {

std::string packetProtocolTL(const uint8_t* payload, uint16_t length, uint16_t type) {
    if (length == 0) {
        TK_WARN("ProtocolTL Length <= 0 !");
        return {};
    }
    // A u16 length always fits a frame.
    return *wire::encodeFrame(type,
                              std::string_view(reinterpret_cast<const char*>(payload), length));
}

}  // namespace orla::centralcontrol
