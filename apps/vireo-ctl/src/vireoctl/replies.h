#pragma once

// Decoding of received frames into named, ordered fields, rendered as one text line or one
// JSON object per frame.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vireoctl/frame.h"

namespace vireo::ctl {

struct Field {
    enum class Kind {
        Integer,  // decimal number
        Text,     // always quoted in text output (names may hold spaces)
        Word,     // bare in text output (addresses, versions, states), quoted only if needed
        Flag,     // yes/no in text output, true/false in JSON
        Real,     // decimal number, six significant digits
        List,     // records of fields, e.g. one per layer
    };

    static Field integer(std::string key, std::int64_t value);
    static Field real(std::string key, double value);
    // `jsonKey` replaces the key in JSON where it would clash with the frame's own "name".
    static Field text(std::string key, std::string value, std::string jsonKey = {});
    static Field word(std::string key, std::string value);
    static Field flag(std::string key, bool value);
    static Field list(std::string key, std::vector<std::vector<Field>> items);

    std::string key;
    std::string jsonKey;  // empty: same as key
    Kind kind = Kind::Integer;
    std::int64_t number = 0;
    double realNumber = 0;
    std::string string;
    std::vector<std::vector<Field>> items;
};

struct DecodedFrame {
    std::uint16_t type = 0;
    std::string name;    // "unknown" for types without a decoder
    bool known = false;  // a decoder exists for the type
    std::vector<Field> fields;
    // A frame of records that continue a list (at least one): one line each, in place of
    // `fields`.
    std::vector<std::vector<Field>> records;
    // A list header: how many records follow, in frames of `recordType`.
    std::size_t announced = 0;
    std::uint16_t recordType = 0;
};

DecodedFrame decodeFrame(const Frame& frame);
// The name a decoder gives the type, or "unknown".
std::string_view frameName(std::uint16_t type);

// `program group=0 position=1 number=1 name="Opening" hasMedia=yes`; unknown types as
// `type=300 len=2 hex=0102`. A frame of records gives one line per record, joined by '\n'.
std::string renderText(const DecodedFrame& decoded);
// {"type":129,"name":"program","group":0,...} on one line, or one line per record.
std::string renderJson(const DecodedFrame& decoded);

// Escapes for the two outputs; bytes that are not valid UTF-8 are escaped one by one.
std::string quoteText(std::string_view text);
std::string quoteJson(std::string_view text);

}  // namespace vireo::ctl
