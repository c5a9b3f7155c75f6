#include <gtest/gtest.h>

#include <tkspdlog/testing/logcapture.h>

#include "doubles/corefixture.h"
#include "protocoltl.h"

namespace orla::centralcontrol {
namespace {

using testing::bytesOf;

TEST(ProtocolTL, PlayProgramFrameIsHeaderThenLittleEndianPayload) {
    const uint8_t index[] = {5, 0, 0, 0};
    EXPECT_EQ(packetProtocolTL(index, 4, 366), bytesOf({0x6E, 0x01, 0x04, 0x00, 5, 0, 0, 0}));
}

TEST(ProtocolTL, ZeroLengthIsRefusedWithOneWarning) {
    TK::testing::LogCapture log;
    const uint8_t unused = 0;
    EXPECT_TRUE(packetProtocolTL(&unused, 0, 366).empty());
    EXPECT_EQ(log.messages(spdlog::level::warn),
              std::vector<std::string>{"ProtocolTL Length <= 0 !"});
}

TEST(ProtocolTL, HeaderOnlyFrameThroughFrame) {
    EXPECT_EQ(frame(260, nullptr, 0), bytesOf({0x04, 0x01, 0x00, 0x00}));
}

TEST(ProtocolTL, LargestPayloadKeepsItsLength) {
    const std::string payload(kMaxPayloadSize, 'x');
    const std::string bytes = testing::frameOf(7, payload);
    ASSERT_EQ(bytes.size(), kMaxPayloadSize + kHeaderSize);
    EXPECT_EQ(readHeader(reinterpret_cast<const uint8_t*>(bytes.data())).length, 0xFFFF);
}

TEST(ProtocolTL, IdentityTexts) {
    EXPECT_EQ(kVersionA, "4.0.0");
    EXPECT_EQ(versionB(), "2.3.0");
    EXPECT_EQ(productDisplayName(), "Vireo DU4 Max");
    EXPECT_EQ(peerModelDisplayName(), "[P]_Vireo DU4 Max");
}

}  // namespace
}  // namespace orla::centralcontrol
