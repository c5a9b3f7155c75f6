/*
 * Parses setting values from text: booleans by matching a lowercased copy against a fixed word
 * table, and ports by strict decimal conversion followed by a range check.
 */
#include "settings/settingvalues.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>

namespace vireo::host::detail {

namespace {

struct BooleanWord {
    const char* word;
    bool value;
};

// kBooleanSpellings in the header lists these same words for error messages, so the two change
// together.
constexpr BooleanWord kBooleanWords[] = {
    {"true", true},   {"yes", true}, {"on", true},   {"1", true},
    {"false", false}, {"no", false}, {"off", false}, {"0", false},
};

}  // namespace

std::optional<bool> parseBoolean(std::string_view text) {
    std::string lower(text);
    // Lowercasing makes "YES" and "Off" match; the unsigned char parameter keeps tolower away from
    // negative char values.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& known : kBooleanWords) {
        if (lower == known.word) {
            return known.value;
        }
    }
    return std::nullopt;
}

std::optional<uint16_t> parsePort(std::string_view text) {
    // Wider than uint16_t so "70000" parses and is then refused by the range check; "0" fails the
    // lower bound, and "80x" fails because end stops before the last character.
    uint32_t value = 0;
    // Unsigned from_chars takes digits only: no sign, no blanks, and too many digits overflow.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > 65535) {
        return std::nullopt;
    }
    return static_cast<uint16_t>(value);
}

}  // namespace vireo::host::detail
