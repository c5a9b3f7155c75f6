#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace orla::externaldevice {

// The one argument that crosses between media servers: a tern switch value, as a single
// MessagePack unsigned integer in its shortest form (no surrounding array).
std::string packSwitchValue(uint64_t value);
// The value of a payload that holds exactly one MessagePack positive integer; nothing for
// anything else (empty, truncated, another type, a negative number, trailing bytes).
std::optional<uint64_t> unpackSwitchValue(const uint8_t* payload, std::size_t length);

}  // namespace orla::externaldevice
