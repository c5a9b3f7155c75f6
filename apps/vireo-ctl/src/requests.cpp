/*
 * Builds request payloads from single values, text or a zero-filled block through
 * wire::ByteWriter, and converts between bytes and hex text. toHex output always parses back
 * through parseHex to the same bytes.
 */
#include "vireoctl/requests.h"

namespace vireo::ctl {

Bytes u8Payload(std::uint8_t value) {
    return bytesOf(wire::ByteWriter().u8(value).bytes());
}

Bytes u16Payload(std::uint16_t value) {
    return bytesOf(wire::ByteWriter().u16(value).bytes());
}

Bytes u32Payload(std::uint32_t value) {
    return bytesOf(wire::ByteWriter().u32(value).bytes());
}

Bytes f32Payload(float value) {
    return bytesOf(wire::ByteWriter().f32(value).bytes());
}

Bytes identifyPayload(std::string_view text) {
    return bytesOf(wire::ByteWriter().text(text, kIdentifyTextLimit + 1).bytes());
}

// The payload is kTargetBlockSize zero bytes, with no values of its own.
Bytes stageScalePayload() {
    return bytesOf(wire::ByteWriter().zeros(wire::kTargetBlockSize).bytes());
}

Bytes ternSwitchPayload(std::string_view text) {
    return bytesOf(wire::encode(wire::TernSwitchRequest{std::string(text)}));
}

namespace {

// Maps one hex digit of either case to 0..15; -1 marks anything else.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

// Spaces and colons may sit between bytes, so "0a:FF" gives {0x0a, 0xff}, while "a b" and "abc"
// are refused for splitting or leaving half a byte.
std::optional<Bytes> parseHex(std::string_view text) {
    Bytes bytes;
    int high = -1;
    for (char c : text) {
        if (c == ' ' || c == ':') {
            if (high >= 0) {
                return std::nullopt;  // a separator inside a byte
            }
            continue;
        }
        const int digit = hexDigit(c);
        if (digit < 0) {
            return std::nullopt;
        }
        if (high < 0) {
            high = digit;
        } else {
            // "FF" gives 15 * 16 + 15 = 255.
            bytes.push_back(static_cast<std::uint8_t>(high * 16 + digit));
            high = -1;
        }
    }
    if (high >= 0) {
        return std::nullopt;
    }
    return bytes;
}

// Writes two lowercase digits per byte with no separators, so 0xAB becomes "ab".
std::string toHex(const Bytes& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        text.push_back(kDigits[b >> 4]);
        text.push_back(kDigits[b & 0x0F]);
    }
    return text;
}

}  // namespace vireo::ctl
