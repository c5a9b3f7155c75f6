#pragma once

// Little-endian bytes: a bounded reader over received bytes and a writer that builds
// payloads. A read outside the bytes yields nothing, never a zero.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace orla::centralcontrol::wire {

// A view of exactly the bytes of one payload (or record). It never reads past its end: every
// read that would is absent.
class ByteView {
public:
    constexpr ByteView() = default;
    constexpr ByteView(const uint8_t* data, std::size_t size) : _data(data), _size(size) {}
    explicit ByteView(std::string_view bytes)
        : _data(reinterpret_cast<const uint8_t*>(bytes.data())), _size(bytes.size()) {}

    constexpr const uint8_t* data() const { return _data; }
    constexpr std::size_t size() const { return _size; }
    constexpr bool empty() const { return _size == 0; }
    constexpr bool has(std::size_t offset, std::size_t count) const {
        return offset <= _size && count <= _size - offset;
    }

    std::optional<uint8_t> u8(std::size_t offset) const { return little<uint8_t>(offset); }
    std::optional<uint16_t> u16(std::size_t offset) const { return little<uint16_t>(offset); }
    std::optional<uint32_t> u32(std::size_t offset) const { return little<uint32_t>(offset); }
    std::optional<uint64_t> u64(std::size_t offset) const { return little<uint64_t>(offset); }
    std::optional<int32_t> i32(std::size_t offset) const {
        const auto value = u32(offset);
        return value ? std::optional<int32_t>(static_cast<int32_t>(*value)) : std::nullopt;
    }
    std::optional<float> f32(std::size_t offset) const {
        const auto bits = u32(offset);
        if (!bits) {
            return std::nullopt;
        }
        float value = 0.0f;
        std::memcpy(&value, &*bits, sizeof value);
        return value;
    }
    // The text of a fixed-size area: up to its first zero byte, or the whole area when it has
    // none. Absent when the area does not fit.
    std::optional<std::string> text(std::size_t offset, std::size_t size) const {
        if (!has(offset, size)) {
            return std::nullopt;
        }
        const auto* begin = reinterpret_cast<const char*>(_data + offset);
        return std::string(begin, std::find(begin, begin + size, '\0'));
    }
    // The text from the start up to the first zero byte or the end.
    std::string leadingText() const {
        const auto* begin = reinterpret_cast<const char*>(_data);
        return std::string(begin, std::find(begin, begin + _size, '\0'));
    }
    // The `count` bytes at `offset`, or nothing when they do not fit.
    std::optional<ByteView> sub(std::size_t offset, std::size_t count) const {
        if (!has(offset, count)) {
            return std::nullopt;
        }
        return ByteView(_data + offset, count);
    }
    std::string_view bytes() const { return {reinterpret_cast<const char*>(_data), _size}; }

private:
    template <typename T>
    std::optional<T> little(std::size_t offset) const {
        if (!has(offset, sizeof(T))) {
            return std::nullopt;
        }
        T value = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i) {
            value = static_cast<T>(value |
                                   static_cast<T>(static_cast<T>(_data[offset + i]) << (8 * i)));
        }
        return value;
    }

    const uint8_t* _data = nullptr;
    std::size_t _size = 0;
};

// Builds bytes field by field: integers little-endian, texts as fixed-size, zero-filled areas
// holding at most size - 1 characters and a terminating zero.
class ByteWriter {
public:
    ByteWriter& u8(uint8_t value) {
        _bytes.push_back(static_cast<char>(value));
        return *this;
    }
    ByteWriter& u16(uint16_t value) { return little(value, 2); }
    ByteWriter& u32(uint32_t value) { return little(value, 4); }
    ByteWriter& u64(uint64_t value) { return little(value, 8); }
    ByteWriter& i32(int32_t value) { return little(static_cast<uint32_t>(value), 4); }
    ByteWriter& f32(float value) {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        return little(bits, 4);
    }
    ByteWriter& text(std::string_view value, std::size_t size) {
        const std::size_t kept = size == 0 ? 0 : std::min(value.size(), size - 1);
        _bytes.append(value.data(), kept).append(size - kept, '\0');
        return *this;
    }
    // Text without a terminator, zero-filled to `size` (cut to `size` when longer).
    ByteWriter& unterminated(std::string_view value, std::size_t size) {
        const std::size_t kept = std::min(value.size(), size);
        _bytes.append(value.data(), kept).append(size - kept, '\0');
        return *this;
    }
    ByteWriter& zeros(std::size_t count) {
        _bytes.append(count, '\0');
        return *this;
    }
    ByteWriter& raw(std::string_view bytes) {
        _bytes.append(bytes);
        return *this;
    }

    const std::string& bytes() const& { return _bytes; }
    std::string bytes() && { return std::move(_bytes); }
    std::size_t size() const { return _bytes.size(); }

private:
    ByteWriter& little(uint64_t value, int width) {
        for (int i = 0; i < width; ++i) {
            _bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
        }
        return *this;
    }

    std::string _bytes;
};

}  // namespace orla::centralcontrol::wire
