#pragma once

#include <cstdint>
#include <string_view>

#include "recvmsgstru.h"

namespace orla::centralcontrol {

// What a request's payload must look like before its handler may run.
enum class PayloadRule : uint8_t {
    Exact,           // exactly `length` bytes; otherwise dropped
    Range,           // `minLength` to `length` bytes; otherwise dropped
    ReadAt,          // `length` bytes read from the start without a length check
    NotRead,         // the payload is ignored
    HandlerDefined,  // the handler judges the payload itself
};

// How a request that breaks its Exact or Range rule is reported.
enum class LengthErrorReport : uint8_t {
    Logged,    // "<logName> len error, msgS.len {}" at warning level, then dropped
    Silent,    // dropped without a log line
    Tolerated  // handed to the handler anyway
};

struct MessageSpec {
    uint16_t code;
    std::string_view name;  // the handler serving the code
    PayloadRule rule;
    uint16_t length;
    uint16_t minLength;
    LengthErrorReport lengthError;
    std::string_view logName;  // name in the length warning; `name` when empty
};

// Every inbound request code, ordered by code.
struct MessageCatalogue {
    const MessageSpec* begin() const;
    const MessageSpec* end() const;
    std::size_t size() const { return static_cast<std::size_t>(end() - begin()); }
};

inline constexpr std::size_t kInboundCodeCount = 76;
// Received blocks are padded with this many zero bytes, so a ReadAt handler
// reading past a short payload at the end of a block sees zeros.
inline constexpr std::size_t kUncheckedReadSlack = 8;

MessageCatalogue messageCatalogue();
const MessageSpec* findMessageSpec(uint16_t code);

// False, after the report the spec asks for, when the payload length breaks the rule.
bool acceptsPayloadLength(const MessageSpec& spec, const RecvMsgStru& msgS);

}  // namespace orla::centralcontrol
