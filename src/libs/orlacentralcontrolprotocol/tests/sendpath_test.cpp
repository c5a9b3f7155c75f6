/*
 * Tests sendReply and sendData on a CoreFixture, whose recording TCP, UDP and serial channels log
 * every call. The fixture's primary flag and openNetwork() decide which networks are open.
 * requester() builds the incoming-message record that a reply answers. The answer's header type is
 * taken from that record's msgType. The table test covers routing by channel and send options, and
 * the other tests cover framing, 16-bit length limits, and the cases where nothing is sent.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <tkspdlog/testing/logcapture.h>

#include "doubles/corefixture.h"

namespace orla::centralcontrol {
namespace {

using testing::bytesOf;
using testing::ChannelCall;
using testing::CoreFixture;

// A serial requester gets a device path, and the others get a loopback address. A UDP requester
// uses the controller port and the others port 41000. The default message type is 366.
RecvMsgStru requester(ChannelType channel, uint16_t msgType = 366) {
    RecvMsgStru msgS;
    msgS.host = channel == ChannelType::Com ? "/dev/ttyUSB0" : "127.0.0.7";
    msgS.port = channel == ChannelType::Udp ? wire::kControllerUdpPort : 41000;
    msgS.channelType = static_cast<int32_t>(channel);
    msgS.msgType = msgType;
    return msgS;
}

TEST(SendPath, RoutesByChannelAndOptions) {
    // The header is type 366 (6E 01) with length 1, then the single byte 1 that each case passes
    // to sendReply.
    const std::string answer = bytesOf({0x6E, 0x01, 0x01, 0x00, 0x01});
    const ChannelCall toTcpRequester{"send", answer, "127.0.0.7", 41000};
    const ChannelCall toUdpRequester{"send", answer, "127.0.0.7", wire::kControllerUdpPort};
    const ChannelCall mirrored{"broadcastSendData", answer, "", wire::kControllerUdpPort};

    struct Case {
        const char* name;
        ChannelType channel;
        SendOptions options;
        bool tcpOpen, udpOpen, primary;
        std::vector<ChannelCall> tcp, udp, com;
        std::vector<std::string> warnings;
    };
    // Per case: the first option flag mirrors the answer as a UDP broadcast to the controller port
    // while UDP is open. The third flag broadcasts on TCP, and adding the second flag puts the
    // requester's address on that broadcast. Setting all of the last three gives a direct
    // broadcast. A secondary core sends nothing unless the fourth flag is set. A closed network
    // drops answers for its channel, and with both closed one warning is logged. An unknown
    // channel value is logged by number.
    const Case cases[] = {
        {"tcp reply", ChannelType::Tcp, {}, true, true, true, {toTcpRequester}, {}, {}, {}},
        {"udp reply", ChannelType::Udp, {}, true, true, true, {}, {toUdpRequester}, {}, {}},
        {"serial reply",
         ChannelType::Com,
         {},
         true,
         false,
         true,
         {},
         {},
         {{"send", answer, "/dev/ttyUSB0", 0}},
         {}},
        {"tcp broadcast to all",
         ChannelType::Tcp,
         {false, false, true, false},
         true,
         true,
         true,
         {{"broadcast", answer, "", 0}},
         {},
         {},
         {}},
        {"tcp broadcast naming the sender",
         ChannelType::Tcp,
         {false, true, true, false},
         true,
         true,
         true,
         {{"broadcast", answer, "127.0.0.7", 41000}},
         {},
         {},
         {}},
        {"direct tcp broadcast",
         ChannelType::Tcp,
         {false, true, true, true},
         true,
         true,
         true,
         {{"broadcastDirectly", answer, "", 0}},
         {},
         {},
         {}},
        {"mirror goes out on udp first",
         ChannelType::Tcp,
         {true, false, false, false},
         true,
         true,
         true,
         {toTcpRequester},
         {mirrored},
         {},
         {}},
        {"no mirror while udp is closed",
         ChannelType::Tcp,
         {true, false, false, false},
         true,
         false,
         true,
         {toTcpRequester},
         {},
         {},
         {}},
        {"tcp closed drops tcp replies", ChannelType::Tcp, {}, false, true, true, {}, {}, {}, {}},
        {"udp closed drops udp replies", ChannelType::Udp, {}, true, false, true, {}, {}, {}, {}},
        {"both closed",
         ChannelType::Com,
         {},
         false,
         false,
         true,
         {},
         {},
         {},
         {"Both TCP and UDP are turned off!"}},
        {"secondary sends nothing", ChannelType::Tcp, {}, true, true, false, {}, {}, {}, {}},
        {"secondary sends when told to",
         ChannelType::Tcp,
         {false, false, false, true},
         true,
         true,
         false,
         {toTcpRequester},
         {},
         {},
         {}},
        {"empty record",
         ChannelType::None,
         {},
         true,
         true,
         true,
         {},
         {},
         {},
         {"Unknown protocol type: 3"}},
    };
    // A fresh fixture and log capture for each case keep calls and warnings from leaking between
    // cases.
    for (const auto& c : cases) {
        CoreFixture fixture(c.primary);
        fixture.openNetwork(c.tcpOpen, c.udpOpen);
        fixture.core.comPortName.set("/dev/ttyUSB0");
        TK::testing::LogCapture log;

        const uint8_t accepted = 1;
        fixture.core.sendReply(&accepted, 1, c.options, requester(c.channel));

        EXPECT_EQ(fixture.tcp->log.calls(), c.tcp) << c.name;
        EXPECT_EQ(fixture.udp->log.calls(), c.udp) << c.name;
        EXPECT_EQ(fixture.com->log.calls(), c.com) << c.name;
        EXPECT_EQ(log.messages(spdlog::level::warn), c.warnings) << c.name;
    }
}

TEST(SendPath, SerialReplyNeedsAnOpenedPort) {
    // This fixture never sets comPortName, so the serial answer is dropped.
    CoreFixture fixture;
    fixture.openNetwork(true, true);
    const uint8_t accepted = 1;
    fixture.core.sendReply(&accepted, 1, {}, requester(ChannelType::Com));
    EXPECT_TRUE(fixture.com->log.calls().empty());
}

TEST(SendPath, NothingIsSentWithoutARuntime) {
    CoreFixture fixture;
    fixture.openNetwork(true, true);
    // Clearing the runtime pointer is enough to stop even an ordinary TCP answer.
    fixture.impl->runtime = nullptr;
    const uint8_t accepted = 1;
    fixture.core.sendReply(&accepted, 1, {}, requester(ChannelType::Tcp));
    EXPECT_TRUE(fixture.tcp->log.calls().empty());
}

TEST(SendPath, ReplyFraming) {
    struct Case {
        const char* name;
        bool withPayload;
        int32_t length;
        std::vector<ChannelCall> expected;
    };
    const std::string payload = "abc";
    // The request type 260 (0x0104) becomes the answer type. A null payload with length 0 sends a
    // header only. A null payload with length 3 sends nothing. Three real bytes follow their
    // header.
    const Case cases[] = {
        {"header-only answer",
         false,
         0,
         {{"send", bytesOf({0x04, 0x01, 0, 0}), "127.0.0.7", 41000}}},
        {"missing payload with a length", false, 3, {}},
        {"payload", true, 3, {{"send", bytesOf({0x04, 0x01, 3, 0}) + payload, "127.0.0.7", 41000}}},
    };
    for (const auto& c : cases) {
        CoreFixture fixture;
        fixture.openNetwork(true, true);
        const auto* bytes =
            c.withPayload ? reinterpret_cast<const uint8_t*>(payload.data()) : nullptr;
        fixture.core.sendReply(bytes, c.length, {}, requester(ChannelType::Tcp, 260));
        EXPECT_EQ(fixture.tcp->log.calls(), c.expected) << c.name;
    }
}

// A frame's length field has 16 bits: an answer that does not fit is refused whole, never
// sent cut, and a negative length never reads past the payload.
TEST(SendPath, LengthsAFrameCannotCarryAreRefused) {
    CoreFixture fixture;
    fixture.openNetwork(true, true);
    TK::testing::LogCapture log;
    const std::string large(0x10000, 'x');
    const auto* bytes = reinterpret_cast<const uint8_t*>(large.data());

    // Of these three, only 0xFFFF is sent, with length bytes FF FF. 0x10000 and -1 are refused,
    // and their warnings come in call order.
    fixture.core.sendReply(bytes, 0x10000, {}, requester(ChannelType::Tcp, 50));
    fixture.core.sendReply(bytes, -1, {}, requester(ChannelType::Tcp, 50));
    fixture.core.sendReply(bytes, 0xFFFF, {}, requester(ChannelType::Tcp, 50));

    const auto sent = fixture.tcp->log.calls("send");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bytes.size(), 4u + 0xFFFF);
    EXPECT_EQ(sent[0].bytes.substr(0, 4), bytesOf({50, 0, 0xFF, 0xFF}));
    EXPECT_EQ(log.messages(spdlog::level::warn),
              (std::vector<std::string>{
                  "answer of type 50 with 65536 payload bytes does not fit a frame; not sent",
                  "answer of type 50 with -1 payload bytes does not fit a frame; not sent"}));
}

TEST(SendPath, TypedSendFramesThePayloadAndRefusesAnEmptyOne) {
    CoreFixture fixture;
    fixture.openNetwork(true, true);
    TK::testing::LogCapture log;
    const uint8_t payload[] = {9, 0, 0, 0};

    // sendData frames the payload under the given type, 36. A zero length sends nothing and logs
    // the same warning as packetProtocolTL.
    fixture.core.sendData(payload, 4, 36, requester(ChannelType::Tcp), {});
    fixture.core.sendData(payload, 0, 36, requester(ChannelType::Tcp), {});

    const std::vector<ChannelCall> expected{
        {"send", bytesOf({36, 0, 4, 0, 9, 0, 0, 0}), "127.0.0.7", 41000}};
    EXPECT_EQ(fixture.tcp->log.calls(), expected);
    EXPECT_EQ(log.messages(spdlog::level::warn),
              std::vector<std::string>{"ProtocolTL Length <= 0 !"});
}

}  // namespace
}  // namespace orla::centralcontrol
