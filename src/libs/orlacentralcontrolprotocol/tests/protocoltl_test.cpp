/*
 * Checks packetProtocolTL's framing: a little-endian 16-bit type, then a 16-bit payload length,
 * then the payload bytes. A zero length is refused with one warning, and the largest length the
 * 16-bit field holds keeps its whole payload. It also pins the identity texts reported for the
 * product and its peer model.
 */
#include <gtest/gtest.h>

#include <tkspdlog/testing/logcapture.h>

#include "dispatch/protocoltl.h"
#include "doubles/corefixture.h"
#include "presence/identity.h"

namespace orla::centralcontrol {
namespace {

using testing::bytesOf;

TEST(ProtocolTL, PlayProgramFrameIsHeaderThenLittleEndianPayload) {
    const uint8_t index[] = {5, 0, 0, 0};
    // 366 is 0x016E, so the frame starts 6E 01, followed by the length 4 as 04 00.
    EXPECT_EQ(packetProtocolTL(index, 4, 366), bytesOf({0x6E, 0x01, 0x04, 0x00, 5, 0, 0, 0}));
}

TEST(ProtocolTL, ZeroLengthIsRefusedWithOneWarning) {
    TK::testing::LogCapture log;
    const uint8_t unused = 0;
    // A zero length returns an empty string, even though the pointer is valid.
    EXPECT_TRUE(packetProtocolTL(&unused, 0, 366).empty());
    EXPECT_EQ(log.messages(spdlog::level::warn),
              std::vector<std::string>{"ProtocolTL Length <= 0 !"});
}

TEST(ProtocolTL, LargestPayloadKeepsItsLength) {
    const std::string payload(wire::kMaxPayloadSize, 'x');
    // 0xFFFF is the largest value the 16-bit length field holds. The frame must keep every payload
    // byte, and its header must read back 0xFFFF without wrapping.
    const std::string bytes =
        packetProtocolTL(reinterpret_cast<const uint8_t*>(payload.data()), 0xFFFF, 7);
    ASSERT_EQ(bytes.size(), wire::kMaxPayloadSize + wire::kHeaderSize);
    EXPECT_EQ(wire::FrameHeader::read(wire::ByteView(bytes))->length, 0xFFFF);
}

TEST(ProtocolTL, IdentityTexts) {
    EXPECT_EQ(kVersionA, "4.0.0");
    EXPECT_EQ(versionB(), "2.3.0");
    EXPECT_EQ(productDisplayName(), "Vireo DU4 Max");
    EXPECT_EQ(peerModelDisplayName(), "[P]_Vireo DU4 Max");
}

}  // namespace
}  // namespace orla::centralcontrol
