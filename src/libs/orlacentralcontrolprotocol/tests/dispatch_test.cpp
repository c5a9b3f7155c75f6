#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <tkspdlog/testing/logcapture.h>

#include "doubles/corefixture.h"

namespace orla::centralcontrol {
namespace {

using testing::bytesOf;
using testing::CoreFixture;
using testing::frameOf;
using testing::received;

// What one handler call saw.
struct Seen {
    uint16_t type;
    uint32_t len;
    uint32_t valueAt0;  // the u32 a program handler reads without checking the length
    std::string text;   // for text handlers

    friend bool operator==(const Seen& a, const Seen& b) {
        return a.type == b.type && a.len == b.len && a.valueAt0 == b.valueAt0 && a.text == b.text;
    }
    friend std::ostream& operator<<(std::ostream& out, const Seen& s) {
        return out << '{' << s.type << ", len " << s.len << ", " << s.valueAt0 << ", \"" << s.text
                   << "\"}";
    }
};

class DispatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (uint16_t code : {365, 366, 316, 310, 322}) {
            fixture.core.handlers.addRaw(code, [this](const uint8_t* payload, RecvMsgStru msgS) {
                seen.push_back({msgS.msgType, msgS.len, readU32(payload), {}});
                records.push_back(msgS);
            });
        }
        for (uint16_t code : {128, 129}) {
            fixture.core.handlers.addText(code, [this](const std::string& text, RecvMsgStru msgS) {
                seen.push_back({msgS.msgType, msgS.len, 0, text});
            });
        }
    }

    std::vector<Seen> dispatch(std::string block, ChannelType channel = ChannelType::Tcp) {
        fixture.core.parsingData(received(std::move(block), channel));
        return seen;
    }

    static std::string u32(uint32_t v) {
        return bytesOf({int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF), int(v >> 24)});
    }

    CoreFixture fixture;
    TK::testing::LogCapture log;
    std::vector<Seen> seen;
    std::vector<RecvMsgStru> records;
};

TEST_F(DispatchTest, WalksBlocksAsTheyCome) {
    const std::string prefix = bytesOf({0xFF, 0x00, 0x40, 0x00}) + std::string(64, '\x11');
    struct Case {
        const char* name;
        std::string block;
        std::vector<Seen> calls;
        std::vector<std::string> warnings;
    };
    const Case cases[] = {
        {"three bytes", bytesOf({0x6E, 0x01, 0x04}), {}, {"data.size() < sizeof(ProtocolTL)"}},
        {"two frames in order",
         frameOf(366, u32(5)) + frameOf(365, u32(9)),
         {{366, 4, 5, ""}, {365, 4, 9, ""}},
         {}},
        {"unknown first frame stops the block",
         frameOf(999, u32(1)) + frameOf(366, u32(5)),
         {},
         {"can not find center control msg type: 999"}},
        {"unknown later frame keeps earlier calls",
         frameOf(366, u32(5)) + frameOf(77, "") + frameOf(365, u32(1)),
         {{366, 4, 5, ""}},
         {"can not find center control msg type: 77"}},
        {"prefix block before a frame", prefix + frameOf(366, u32(3)), {{366, 4, 3, ""}}, {}},
        {"only one prefix block per frame",
         prefix + prefix + frameOf(366, u32(3)),
         {},
         {"can not find center control msg type: 255"}},
        {"truncated prefix block",
         prefix.substr(0, 40),
         {},
         {"frame at offset 0 runs past the end of the 40-byte block, rest dropped"}},
        {"payload past the end is not dispatched",
         frameOf(366, u32(5)) + bytesOf({0x6E, 0x01, 0x04, 0x00, 1, 2}),
         {{366, 4, 5, ""}},
         {"frame at offset 8 runs past the end of the 14-byte block, rest dropped"}},
        {"trailing partial header",
         frameOf(366, u32(5)) + bytesOf({0x6E, 0x01}),
         {{366, 4, 5, ""}},
         {"frame at offset 8 runs past the end of the 10-byte block, rest dropped"}},
        {"unchecked read past a short last payload sees zeros",
         frameOf(366, bytesOf({0x34, 0x12})),
         {{366, 2, 0x1234, ""}},
         {}},
        {"wrong exact length is logged and skipped, next frame still runs",
         frameOf(316, std::string(38, '\0')) + frameOf(366, u32(2)),
         {{366, 4, 2, ""}},
         {"layerVolumeChanged len error, msgS.len 38"}},
        {"silent length rule", frameOf(310, std::string(5, '\0')), {}, {}},
        {"handshake text of any length", frameOf(128, "Talor"), {{128, 5, 0, "Talor"}}, {}},
        {"text stops at the first zero byte",
         frameOf(129, std::string("ab\0cd", 5)),
         {{129, 5, 0, "ab"}},
         {}},
        {"text never runs into the next frame",
         frameOf(129, "xyz") + frameOf(366, u32(1)),
         {{129, 3, 0, "xyz"}, {366, 4, 1, ""}},
         {}},
        {"header-only text frame", frameOf(129, ""), {{129, 0, 0, ""}}, {}},
    };
    for (const auto& c : cases) {
        seen.clear();
        log.clear();
        EXPECT_EQ(dispatch(c.block), c.calls) << c.name;
        EXPECT_EQ(log.messages(spdlog::level::warn), c.warnings) << c.name;
    }
}

TEST_F(DispatchTest, SenderRecordCarriesAddressTagAndHeader) {
    fixture.core.parsingData(
        received(frameOf(366, u32(5)), ChannelType::Tcp, "127.0.0.9", 41000, 12));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].host, "127.0.0.9");
    EXPECT_EQ(records[0].port, 41000);
    EXPECT_EQ(records[0].channel(), ChannelType::Tcp);
    EXPECT_EQ(records[0].connectionTag, 12);
    EXPECT_EQ(records[0].msgType, 366);
    EXPECT_EQ(records[0].len, 4u);
}

TEST_F(DispatchTest, UdpRequestsAreAnsweredOnTheControllerPort) {
    fixture.core.parsingData(received(frameOf(366, u32(5)), ChannelType::Udp, "127.0.0.5", 50000));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].host, "127.0.0.5");
    EXPECT_EQ(records[0].port, kControllerUdpPort);
}

TEST_F(DispatchTest, MemberHandlersOfSharedAndPlainObjects) {
    struct Target {
        void onRaw(const uint8_t* payload, RecvMsgStru) { raw.push_back(readU32(payload)); }
        void onText(const std::string& text, RecvMsgStru) { texts.push_back(text); }
        std::vector<uint32_t> raw;
        std::vector<std::string> texts;
    };
    auto shared = std::make_shared<Target>();
    Target plain;
    fixture.core.handlers.addRaw(367, shared, &Target::onRaw);
    fixture.core.handlers.addText(275, &plain, &Target::onText);

    dispatch(frameOf(367, u32(42)) + frameOf(275, "layers"));

    EXPECT_EQ(shared->raw, std::vector<uint32_t>{42});
    EXPECT_EQ(plain.texts, std::vector<std::string>{"layers"});
}

}  // namespace
}  // namespace orla::centralcontrol
