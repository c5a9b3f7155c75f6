#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vireo::host::detail {

// The spellings a settings file may use, for the message that refuses any other.
inline constexpr const char* kBooleanSpellings = "true/false, yes/no, on/off, 1/0";

// Both take a value as the INI reader hands it out, blanks around it already gone.
// true/false, yes/no, on/off, 1/0 in any case; nullopt otherwise.
std::optional<bool> parseBoolean(std::string_view text);
// A whole decimal number from 1 to 65535; nullopt otherwise.
std::optional<uint16_t> parsePort(std::string_view text);

}  // namespace vireo::host::detail
