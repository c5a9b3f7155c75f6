#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace orla::centralcontrolnetwork::detail {

// Stream channels carry frames: a 4-byte little-endian header (u16 type, u16 payload length)
// followed by the payload. A header of type kPrefixBlockType opens a fixed-size prefix block
// that is always followed by one ordinary frame; the two travel as a single unit.
inline constexpr std::size_t kHeaderSize = 4;
inline constexpr std::uint16_t kPrefixBlockType = 255;
inline constexpr std::size_t kPrefixBlockSize = 68;  // its own header plus 64 bytes
inline constexpr std::size_t kMaxPayloadSize = 0xFFFF;
// Largest unit a stream can carry: prefix block, frame header, longest payload.
inline constexpr std::size_t kMaxUnitSize = kPrefixBlockSize + kHeaderSize + kMaxPayloadSize;

// Size of the unit starting at the front of `bytes`, or 0 when `bytes` holds only part of it.
// The header after a prefix block is read as a frame header whatever its type.
std::size_t unitSize(std::string_view bytes) noexcept;

// Number of bytes at the front of `bytes` made of complete units only; 0 means more bytes are
// needed before anything can be delivered. Every header is valid, so nothing else can go wrong.
std::size_t completeUnitsLength(std::string_view bytes) noexcept;

}  // namespace orla::centralcontrolnetwork::detail
