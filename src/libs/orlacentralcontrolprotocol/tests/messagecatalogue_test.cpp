/*
 * Checks, code by code, that findMessageSpec knows each listed code and that acceptsPayloadLength
 * gives the expected verdict and warning for a given payload length.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <tkspdlog/testing/logcapture.h>

#include "messagecatalogue.h"

namespace orla::centralcontrol {
namespace {

TEST(MessageCatalogue, LengthChecksReportAsEachCodeAsks) {
    struct Case {
        uint16_t code;
        uint32_t len;
        bool accepted;
        std::vector<std::string> warnings;
    };
    // Some codes need an exact or minimum length, such as 316 accepting 39 and refusing 38. Code
    // 284 accepts 1 to 97 and refuses 0 and 98. Codes 310 and 319 refuse without a warning, and
    // the last four accept any length.
    const Case cases[] = {
        {316, 39, true, {}},
        {316, 38, false, {"layerVolumeChanged len error, msgS.len 38"}},
        {322, 3, false, {"responseLayerVolumeAndMute_ len error, msgS.len 3"}},
        {392, 0, false, {"outputPatchLockedRatio_ len error, msgS.len 0"}},
        {310, 37, false, {}},  // dropped silently
        {319, 35, false, {}},  // dropped silently
        {128, 12, true, {}},   // handshake answers whatever the length
        {284, 1, true, {}},
        {284, 97, true, {}},
        {284, 98, false, {"layerMediaReplace len error, msgS.len 98"}},
        {284, 0, false, {"layerMediaReplace len error, msgS.len 0"}},
        {366, 0, true, {}},    // read without a check
        {129, 500, true, {}},  // not read
        {306, 9, true, {}},    // the handler decides
    };
    for (const auto& c : cases) {
        // A fresh capture for each row keeps one row's warnings out of the next row's check.
        TK::testing::LogCapture log;
        RecvMsgStru msgS;
        msgS.msgType = c.code;
        msgS.len = c.len;
        const MessageSpec* spec = findMessageSpec(c.code);
        ASSERT_NE(spec, nullptr) << c.code;
        EXPECT_EQ(acceptsPayloadLength(*spec, msgS), c.accepted) << c.code << '/' << c.len;
        EXPECT_EQ(log.messages(spdlog::level::warn), c.warnings) << c.code << '/' << c.len;
    }
}

}  // namespace
}  // namespace orla::centralcontrol
