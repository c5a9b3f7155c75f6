/*
 * Builds the identity strings announced to peers and frames payloads behind the four-byte header.
 * frame writes the type, then the length, each as a little-endian 16-bit value, and copies the
 * payload after them. packetProtocolTL does the same but refuses an empty payload.
 */
#include "protocoltl.h"

#include <cstring>

#include <tkspdlog/tklog.h>

namespace orla::centralcontrol {

std::string versionB() {
    return fmt::format("{}.{}.{}", kVersionBMajor, kVersionBMinor, kVersionBPatch);
}

std::string productDisplayName() {
    std::string name(kProductName);
    // Underscores become spaces for display.
    for (auto& c : name) {
        if (c == '_') {
            c = ' ';
        }
    }
    return name;
}

std::string peerModelDisplayName() {
    return std::string(kPeerModelPrefix) + productDisplayName();
}

std::string frame(uint16_t type, const uint8_t* payload, uint16_t length) {
    std::string bytes(kHeaderSize + length, '\0');
    auto* out = reinterpret_cast<uint8_t*>(bytes.data());
    writeU16(out, type);
    writeU16(out + 2, length);
    if (length > 0) {
        // Skipped for a zero length, so a null payload is never passed to memcpy.
        std::memcpy(out + kHeaderSize, payload, length);
    }
    return bytes;
}

std::string packetProtocolTL(const uint8_t* payload, uint16_t length, uint16_t type) {
    // A zero length returns an empty string, not a header-only frame.
    if (length == 0) {
        TK_WARN("ProtocolTL Length <= 0 !");
        return {};
    }
    return frame(type, payload, length);
}

}  // namespace orla::centralcontrol
