#pragma once

// The arguments commands take after their name and word, and how each one is read. A row
// spells its arguments as the usage shows them ("LAYER X Y W H [--rotation]"); every name
// there is one of the kinds below, which says where its value goes and what it accepts.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vireoctl/commands.h"

namespace vireo::ctl {

struct ArgumentKind;

// Reads one word into the arguments, or says why the word is refused (the caller adds the
// argument's name): "x is not a number from 0 to 65535".
using ArgumentReader = std::optional<std::string> (*)(const ArgumentKind& kind,
                                                      std::string_view text, const CommandRow& row,
                                                      CommandArgs& into);

struct ArgumentKind {
    std::string_view name;       // "LAYER", "on|off", "TEXT", "--rotation"
    std::string_view valueName;  // options: the value's name in the usage; empty for flags
    ArgumentReader read;         // nullptr for flags
    bool CommandArgs::*flag;     // flags only: set when the flag is given
};

struct ArgumentUse {
    const ArgumentKind* kind = nullptr;
    bool optional = false;  // written in brackets
    bool option = false;    // starts with two dashes

    // "LAYER", "[TEXT]", "[--rotation DEGREES]"
    std::string usage() const;
};

// The arguments a row names, in order; nothing when it names one that has no kind.
std::optional<std::vector<ArgumentUse>> argumentsOf(const CommandRow& row);

// A whole number, decimal or hex after 0x, with a leading minus for negative ones.
std::optional<std::int64_t> parseWhole(std::string_view text);

}  // namespace vireo::ctl
