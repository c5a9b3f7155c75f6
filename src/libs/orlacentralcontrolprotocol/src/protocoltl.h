#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orla::centralcontrol {

// Header of every frame on every channel: type and payload length, little-endian.
struct ProtocolTL {
    uint16_t type = 0;
    uint16_t length = 0;
};

inline constexpr std::size_t kHeaderSize = 4;
inline constexpr std::size_t kMaxPayloadSize = 0xFFFF;
// A frame of this type is a fixed-size prefix block standing before the real header.
inline constexpr uint16_t kPrefixBlockType = 255;
inline constexpr std::size_t kPrefixBlockSize = 68;

// Transport.
inline constexpr uint16_t kDefaultTcpPort = 17613;
inline constexpr uint16_t kDefaultUdpPort = 17614;
inline constexpr uint16_t kControllerUdpPort = 18961;
inline constexpr uint16_t kTernSwitchTcpPort = 19978;

// Identity announced by the handshake and the presence broadcast.
inline constexpr std::string_view kVersionA = "4.0.0";
inline constexpr int kVersionBMajor = 2;
inline constexpr int kVersionBMinor = 3;
inline constexpr int kVersionBPatch = 0;
inline constexpr std::string_view kProductName = "Vireo_DU4_Max";
inline constexpr std::string_view kPeerModelPrefix = "[P]_";

std::string versionB();
std::string productDisplayName();
std::string peerModelDisplayName();

inline uint16_t readU16(const uint8_t* at) {
    return static_cast<uint16_t>(at[0] | (at[1] << 8));
}

inline uint32_t readU32(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) |
           (static_cast<uint32_t>(at[2]) << 16) | (static_cast<uint32_t>(at[3]) << 24);
}

inline void writeU16(uint8_t* at, uint16_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

inline ProtocolTL readHeader(const uint8_t* at) {
    return {readU16(at), readU16(at + 2)};
}

// Header followed by `length` payload bytes. A zero length is refused with a
// warning and yields an empty string: callers that need header-only frames
// frame them through the reply path instead.
std::string packetProtocolTL(const uint8_t* payload, uint16_t length, uint16_t type);

// Header followed by the payload; any length, including none.
std::string frame(uint16_t type, const uint8_t* payload, uint16_t length);

}  // namespace orla::centralcontrol
