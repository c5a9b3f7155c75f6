#include "framesplitter.h"

namespace orla::centralcontrolnetwork::detail {

namespace {

std::uint16_t readLe16(std::string_view bytes, std::size_t at) noexcept {
    const auto lo = static_cast<unsigned char>(bytes[at]);
    const auto hi = static_cast<unsigned char>(bytes[at + 1]);
    return static_cast<std::uint16_t>(lo | (hi << 8));
}

// Size of the frame whose header starts at `at`, or 0 when it is not complete yet.
std::size_t frameSizeAt(std::string_view bytes, std::size_t at) noexcept {
    if (bytes.size() - at < kHeaderSize) {
        return 0;
    }
    const std::size_t size = kHeaderSize + readLe16(bytes, at + 2);
    return bytes.size() - at >= size ? size : 0;
}

}  // namespace

std::size_t unitSize(std::string_view bytes) noexcept {
    if (bytes.size() < kHeaderSize) {
        return 0;
    }
    if (readLe16(bytes, 0) != kPrefixBlockType) {
        return frameSizeAt(bytes, 0);
    }
    if (bytes.size() < kPrefixBlockSize) {
        return 0;
    }
    const std::size_t frame = frameSizeAt(bytes, kPrefixBlockSize);
    return frame == 0 ? 0 : kPrefixBlockSize + frame;
}

std::size_t completeUnitsLength(std::string_view bytes) noexcept {
    std::size_t total = 0;
    while (const std::size_t unit = unitSize(bytes.substr(total))) {
        total += unit;
    }
    return total;
}

}  // namespace orla::centralcontrolnetwork::detail
