#pragma once

// The frame every message travels in, on every channel: a 4-byte header (u16 type, u16
// payload length, little-endian) followed by the payload. Several frames may follow each
// other in one block; a header of type kPrefixBlockType opens a fixed-size prefix block that
// stands before the header of the frame it belongs to.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "orlacentralcontrolwire/bytes.h"

namespace orla::centralcontrol::wire {

inline constexpr std::size_t kHeaderSize = 4;
inline constexpr std::size_t kMaxPayloadSize = 0xFFFF;
inline constexpr uint16_t kPrefixBlockType = 255;
// The prefix block's own header plus 64 bytes.
inline constexpr std::size_t kPrefixBlockSize = 68;
// Largest unit a stream carries: a prefix block, a frame header and the longest payload.
inline constexpr std::size_t kMaxUnitSize = kPrefixBlockSize + kHeaderSize + kMaxPayloadSize;

// Ports.
inline constexpr uint16_t kDefaultTcpPort = 17613;
inline constexpr uint16_t kDefaultUdpPort = 17614;
// Every UDP answer goes to this port of the sending host, and UDP broadcasts go to it.
inline constexpr uint16_t kControllerUdpPort = 18961;
// TCP listens here after a tern switch found TCP closed.
inline constexpr uint16_t kTernSwitchTcpPort = 19978;

struct FrameHeader {
    uint16_t type = 0;
    uint16_t length = 0;

    static std::optional<FrameHeader> read(ByteView bytes, std::size_t offset = 0) {
        const auto type = bytes.u16(offset);
        const auto length = bytes.u16(offset + 2);
        if (!type || !length) {
            return std::nullopt;
        }
        return FrameHeader{*type, *length};
    }
};

// Header and payload. Absent when the payload does not fit the 16-bit length.
inline std::optional<std::string> encodeFrame(uint16_t type, std::string_view payload) {
    if (payload.size() > kMaxPayloadSize) {
        return std::nullopt;
    }
    ByteWriter frame;
    frame.u16(type).u16(static_cast<uint16_t>(payload.size())).raw(payload);
    return std::move(frame).bytes();
}

// Size of the stream unit at the start of `bytes` (a frame, or a prefix block and the frame
// after it), or nothing while `bytes` holds only part of it. The header after a prefix block
// is read as a frame header whatever its type.
inline std::optional<std::size_t> unitSize(ByteView bytes) {
    std::size_t headerAt = 0;
    const auto first = FrameHeader::read(bytes);
    if (!first) {
        return std::nullopt;
    }
    if (first->type == kPrefixBlockType) {
        headerAt = kPrefixBlockSize;
    }
    const auto header = FrameHeader::read(bytes, headerAt);
    if (!header) {
        return std::nullopt;
    }
    const std::size_t size = headerAt + kHeaderSize + header->length;
    if (size > bytes.size()) {
        return std::nullopt;
    }
    return size;
}

}  // namespace orla::centralcontrol::wire
