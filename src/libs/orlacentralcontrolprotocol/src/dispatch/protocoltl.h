#pragma once

#include <cstdint>
#include <string>

namespace orla::centralcontrol {

// Header followed by `length` payload bytes. A zero length is refused with a warning and
// yields an empty string: header-only frames go out through the reply path instead.
std::string packetProtocolTL(const uint8_t* payload, uint16_t length, uint16_t type);

}  // namespace orla::centralcontrol
