/*
 * Reads command-line words into CommandArgs. A fixed table of argument kinds pairs each name, as
 * it is written in a command row's argument list, with either a reader function or a flag member.
 * argumentsOf splits a row's argument list into ArgumentUse entries by looking each name up in
 * that table, and callers hand each word to its kind's reader. On success a reader stores into one
 * CommandArgs member and returns nullopt. On failure it returns the refusal text for the user and
 * stores nothing.
 */
#include "vireoctl/arguments.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>

namespace vireo::ctl {

namespace {

using Refusal = std::optional<std::string>;

// The bounds are held as int64_t so that every range, signed or unsigned 32-bit, compares against
// the same parsed int64_t value.
constexpr std::int64_t kI32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kI32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kU16Max = std::numeric_limits<std::uint16_t>::max();
constexpr std::int64_t kU32Max = std::numeric_limits<std::uint32_t>::max();

// Decimal, or hex after 0x.
template <typename Int>
std::optional<Int> parseUnsigned(std::string_view text) {
    // Only text longer than the bare prefix switches to hex, so "0x" alone is read as decimal,
    // stops at the x and is refused. from_chars takes no sign for an unsigned type, so a leading
    // '-' or '+' is refused, and a value past Int's range gives an error code rather than
    // wrapping.
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    Int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // The end check refuses trailing characters: "12abc" stops after 12 and fails.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> parseReal(std::string_view text) {
    double value = 0;
    // The general format also parses "inf" and "nan", so the callers check isfinite to refuse
    // them.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

template <typename Int>
Refusal readNumber(std::string_view text, std::int64_t low, std::int64_t high, Int& into,
                   std::string_view what, std::string_view alternative = {}) {
    // Example: "70000" for the LAYER range 0 to 65535 parses but is out of range, giving "70000 is
    // not a number from 0 to 65535". The alternative appends the accepted words, such as " or
    // current".
    const auto value = parseWhole(text);
    if (!value || *value < low || *value > high) {
        return std::string(text) + " is not " + std::string(what) + " from " + std::to_string(low) +
               " to " + std::to_string(high) + std::string(alternative);
    }
    into = static_cast<Int>(*value);
    return std::nullopt;
}

template <auto Member, std::int64_t Low, std::int64_t High>
Refusal readWhole(const ArgumentKind&, std::string_view text, const CommandRow&,
                  CommandArgs& into) {
    // Each table entry instantiates this once per member and range, as in readWhole<&A::layer, 0,
    // kU16Max>.
    return readNumber(text, Low, High, into.*Member, "a number");
}

// A program position, or `current`.
Refusal readIndex(const ArgumentKind&, std::string_view text, const CommandRow&,
                  CommandArgs& into) {
    if (text == "current") {
        into.number = kCurrentProgram;
        return std::nullopt;
    }
    // Explicit positions run from 0 to the unsigned 32-bit maximum; the word current is stored as
    // kCurrentProgram instead.
    return readNumber(text, 0, kU32Max, into.number, "a number", " or current");
}

// A controller number, or `current` (sent as -1).
Refusal readProgram(const ArgumentKind&, std::string_view text, const CommandRow&,
                    CommandArgs& into) {
    if (text == "current") {
        // Explicit numbers start at 0, so they never equal the value that current stands for.
        into.program = static_cast<std::int32_t>(kCurrentProgram);
        return std::nullopt;
    }
    return readNumber(text, 0, kI32Max, into.program, "a number", " or current");
}

Refusal readType(const ArgumentKind&, std::string_view text, const CommandRow&, CommandArgs& into) {
    // Any 16-bit type number is taken; it is not checked against the known types here.
    return readNumber(text, 0, kU16Max, into.rawType, "a type");
}

// The server reads the identifier as an unsigned 64-bit decimal text.
Refusal readResource(const ArgumentKind&, std::string_view text, const CommandRow&,
                     CommandArgs& into) {
    const auto value = parseUnsigned<std::uint64_t>(text);
    if (!value) {
        return std::string(text) + " is not a resource id (a number from 0 to " +
               std::to_string(std::numeric_limits<std::uint64_t>::max()) + ")";
    }
    // The value is stored re-rendered in decimal, so "0x10" is sent as "16" and leading zeros
    // drop.
    into.text = std::to_string(*value);
    return std::nullopt;
}

Refusal readAngle(const ArgumentKind&, std::string_view text, const CommandRow&,
                  CommandArgs& into) {
    const auto value = parseReal(text);
    // Both ends are included: 0 and 360 are accepted, and 360.5 is refused.
    if (!value || !std::isfinite(*value) || *value < 0 || *value > 360) {
        return std::string(text) + " is not an angle from 0 to 360 degrees";
    }
    into.angle = static_cast<float>(*value);
    return std::nullopt;
}

Refusal readSeconds(const ArgumentKind&, std::string_view text, const CommandRow&,
                    CommandArgs& into) {
    const auto value = parseReal(text);
    // Zero is refused here, although endAfter treats zero or less as no end; the upper limit is
    // one million seconds.
    if (!value || !std::isfinite(*value) || *value <= 0 || *value > 1e6) {
        return std::string(text) + " is not a positive number of seconds";
    }
    into.seconds = *value;
    return std::nullopt;
}

// "on|off": the first word sets the value, the second clears it.
template <bool CommandArgs::*Member>
Refusal readChoice(const ArgumentKind& kind, std::string_view text, const CommandRow&,
                   CommandArgs& into) {
    // For "on|off", bar is 2, yes is "on" and no is "off". "on" stores true and "off" stores
    // false, and matching is exact, so "ON" is refused.
    const auto bar = kind.name.find('|');
    const std::string_view yes = kind.name.substr(0, bar);
    const std::string_view no = kind.name.substr(bar + 1);
    if (text != yes && text != no) {
        return std::string(text) + " is not " + std::string(yes) + " or " + std::string(no);
    }
    into.*Member = text == yes;
    return std::nullopt;
}

Refusal readText(const ArgumentKind&, std::string_view text, const CommandRow& row,
                 CommandArgs& into) {
    // The limit comes from the row, so the same TEXT kind allows a different length per command; a
    // text exactly textLimit bytes long passes.
    if (text.size() > row.textLimit) {
        return "longer than " + std::to_string(row.textLimit) + " bytes";
    }
    into.text = std::string(text);
    return std::nullopt;
}

Refusal readHex(const ArgumentKind&, std::string_view text, const CommandRow&, CommandArgs& into) {
    // The size is checked after decoding, on bytes rather than on hex characters.
    auto bytes = parseHex(text);
    if (!bytes) {
        return std::string(text) + " is not hex bytes";
    }
    if (bytes->size() > wire::kMaxPayloadSize) {
        return std::string("more than 65535 payload bytes");
    }
    into.raw = std::move(*bytes);
    return std::nullopt;
}

// The texts of a network media, each in an area of kNetMediaTextLimit bytes.
template <std::string CommandArgs::*Member>
Refusal readNetText(const ArgumentKind&, std::string_view text, const CommandRow&,
                    CommandArgs& into) {
    // Every network text shares one fixed limit, unlike readText, which uses the row's limit.
    if (text.size() > kNetMediaTextLimit) {
        return "longer than " + std::to_string(kNetMediaTextLimit) + " bytes";
    }
    into.*Member = std::string(text);
    return std::nullopt;
}

// What the server does with a fetched network media: a new layer of the program on stage, the
// timeline, or any other number the server may know.
Refusal readTarget(const ArgumentKind&, std::string_view text, const CommandRow&,
                   CommandArgs& into) {
    if (text == "program" || text == "timeline") {
        into.target = text == "program" ? wire::kNetMediaToProgram : wire::kNetMediaToTimeline;
        return std::nullopt;
    }
    // Numbers cover the full signed 32-bit range, negatives included.
    return readNumber(text, kI32Min, kI32Max, into.target, "a number", " or program or timeline");
}

Refusal readOutFile(const ArgumentKind&, std::string_view text, const CommandRow&,
                    CommandArgs& into) {
    // Only emptiness is checked; whether the path can be written shows when the file is saved.
    if (text.empty()) {
        return std::string("an empty file name");
    }
    into.outFile = std::string(text);
    return std::nullopt;
}

using A = CommandArgs;

// clang-format off
const ArgumentKind kKinds[] = {
    {"INDEX",       "",        readIndex,                                nullptr},
    {"N",           "",        readWhole<&A::number, 0, kU32Max>,        nullptr},
    {"LAYER",       "",        readWhole<&A::layer, 0, kU16Max>,         nullptr},
    {"X",           "",        readWhole<&A::x, kI32Min, kI32Max>,       nullptr},
    {"Y",           "",        readWhole<&A::y, kI32Min, kI32Max>,       nullptr},
    {"W",           "",        readWhole<&A::width, 1, kI32Max>,         nullptr},
    {"H",           "",        readWhole<&A::height, 1, kI32Max>,        nullptr},
    {"DEGREES",     "",        readWhole<&A::rotation, 0, 360>,          nullptr},
    {"SECONDS",     "",        readWhole<&A::number, 0, kU32Max>,        nullptr},
    {"VOLUME",      "",        readWhole<&A::number, 0, 100>,            nullptr},
    {"STEP",        "",        readWhole<&A::number, 1, 100>,            nullptr},
    {"PAGE",        "",        readWhole<&A::number, 1, kI32Max>,        nullptr},
    {"MS",          "",        readWhole<&A::number, 0, kU32Max>,        nullptr},
    {"RESOURCE",    "",        readResource,                             nullptr},
    {"ANGLE",       "",        readAngle,                                nullptr},
    {"on|off",      "",        readChoice<&A::on>,                       nullptr},
    {"up|down",     "",        readChoice<&A::up>,                       nullptr},
    {"TEXT",        "",        readText,                                 nullptr},
    {"TYPE",        "",        readType,                                 nullptr},
    {"HEX",         "",        readHex,                                  nullptr},
    {"--rotation",  "DEGREES", readWhole<&A::rotation, 0, 360>,          nullptr},
    {"--program",   "PROGRAM", readProgram,                              nullptr},
    {"--new-layer", "",        nullptr,                                  &A::newLayer},
    {"--seconds",   "S",       readSeconds,                              nullptr},
    {"--out",       "PATH",    readOutFile,                              nullptr},
    {"--count",     "N",       readWhole<&A::count, 1, kU32Max>,         nullptr},
    {"LOCATION",    "",        readNetText<&A::text>,                    nullptr},
    {"--name",      "NAME",    readNetText<&A::name>,                    nullptr},
    {"--source",    "URL",     readNetText<&A::source>,                  nullptr},
    {"--target",    "program|timeline|N", readTarget,                    nullptr},
    {"--volume",    "VOLUME",  readWhole<&A::volume, 0, 100>,            nullptr},
};
// clang-format on

const ArgumentKind* findKind(std::string_view name) {
    // Matches the kind's name exactly and case-sensitively, as written in a row, including any
    // leading -- and the bar of the choice kinds; a name that matches no entry gives nullptr.
    const auto it = std::find_if(std::begin(kKinds), std::end(kKinds),
                                 [name](const ArgumentKind& kind) { return kind.name == name; });
    return it == std::end(kKinds) ? nullptr : &*it;
}

}  // namespace

// Example: an optional --seconds gives "[--seconds S]", and a positional LAYER gives just "LAYER"
// because every positional kind has an empty value name.
std::string ArgumentUse::usage() const {
    std::string text(kind->name);
    if (!kind->valueName.empty()) {
        text += " " + std::string(kind->valueName);
    }
    return optional ? "[" + text + "]" : text;
}

std::optional<std::vector<ArgumentUse>> argumentsOf(const CommandRow& row) {
    std::vector<ArgumentUse> uses;
    // Tokens are split on single spaces. An empty argument list yields an empty vector, while a
    // doubled space yields an empty token that names no kind and refuses the row.
    std::string_view rest = row.args;
    while (!rest.empty()) {
        const auto space = rest.find(' ');
        std::string_view token = rest.substr(0, space);
        rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
        ArgumentUse use;
        // Brackets mark an optional argument only when they enclose at least one character, so a
        // bare "[]" is looked up as it stands and refused.
        use.optional = token.size() > 2 && token.front() == '[' && token.back() == ']';
        if (use.optional) {
            token = token.substr(1, token.size() - 2);
        }
        // rfind at position 0 tests for a -- prefix. Option kinds are looked up by their full
        // name, so a row must write "--seconds", not "seconds".
        use.option = token.rfind("--", 0) == 0;
        use.kind = findKind(token);
        if (use.kind == nullptr) {
            // A single unknown name refuses the whole row instead of being skipped; usesOf turns
            // this into a logic_error.
            return std::nullopt;
        }
        uses.push_back(use);
    }
    return uses;
}

std::optional<std::int64_t> parseWhole(std::string_view text) {
    // The leading '-' is removed before the unsigned parse, so "-0x10" gives -16, while "--5" and
    // "+5" are refused.
    const bool negative = !text.empty() && text.front() == '-';
    const auto magnitude = parseUnsigned<std::uint64_t>(negative ? text.substr(1) : text);
    constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    // Magnitudes are capped at the int64_t maximum before negating, so every result fits and the
    // int64_t minimum itself is refused.
    if (!magnitude || *magnitude > kMax) {
        return std::nullopt;
    }
    const auto value = static_cast<std::int64_t>(*magnitude);
    return negative ? -value : value;
}

}  // namespace vireo::ctl
