/*
 * Accumulates the bytes of a wire payload. Each writer method appends to one string and returns
 * the writer, so fields chain in wire order, and bytes, data and size expose the result.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace orla::centralcontrol {

// Builds a payload field by field: integers little-endian, texts as fixed-size,
// zero-filled areas holding at most size - 1 characters and a terminating zero.
class PayloadWriter {
public:
    PayloadWriter& u8(uint8_t value) {
        _bytes.push_back(static_cast<char>(value));
        return *this;
    }
    PayloadWriter& u16(uint16_t value) { return littleEndian(value, 2); }
    PayloadWriter& u32(uint32_t value) { return littleEndian(value, 4); }
    // A negative value goes out as its two's complement, so -1 becomes FF FF FF FF.
    PayloadWriter& i32(int32_t value) { return littleEndian(static_cast<uint32_t>(value), 4); }
    PayloadWriter& text(std::string_view value, std::size_t size) {
        // "abcdef" with size 4 keeps "abc" plus one zero, "ab" with size 4 gives "ab" and two
        // zeros, and size 0 writes nothing.
        const std::size_t kept = size == 0 ? 0 : std::min(value.size(), size - 1);
        _bytes.append(value.data(), kept).append(size - kept, '\0');
        return *this;
    }
    PayloadWriter& zeros(std::size_t count) {
        _bytes.append(count, '\0');
        return *this;
    }
    PayloadWriter& raw(const uint8_t* data, std::size_t count) {
        _bytes.append(reinterpret_cast<const char*>(data), count);
        return *this;
    }

    const std::string& bytes() const { return _bytes; }
    const uint8_t* data() const { return reinterpret_cast<const uint8_t*>(_bytes.data()); }
    std::size_t size() const { return _bytes.size(); }

private:
    // The low byte comes first: 0x1234 at width 2 appends 34 then 12.
    PayloadWriter& littleEndian(uint32_t value, int width) {
        for (int i = 0; i < width; ++i) {
            _bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
        }
        return *this;
    }

    std::string _bytes;
};

}  // namespace orla::centralcontrol
