/*
 * Tests the UDP channel end to end over loopback. Most tests use a fixture whose SetUp attaches a
 * Collector and starts the channel on a free port, and whose TearDown stops it and resets the
 * listen and broadcast addresses. UdpPeer sockets send datagrams to the channel and receive its
 * answers. Answers are sent from slots connected to receivedData, so each such test stops the
 * channel before the slot's captures are destroyed. The tests cover each datagram's edges and
 * sender, broadcasting, unusable destinations, restarting, and TCP and UDP refusing each other's
 * operations.
 */
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <tkspdlog/testing/logcapture.h>

#include "orlacentralcontrolnetwork/dataexchangechanneltcp.h"
#include "orlacentralcontrolnetwork/dataexchangechanneludp.h"
#include "orlacentralcontrolnetwork/networkconfig.h"
#include "testsupport.h"

namespace {

using namespace ocn_test;
using orla::centralcontrolnetwork::ChannelType;
using orla::centralcontrolnetwork::DataExchangeChannelTCP;
using orla::centralcontrolnetwork::DataExchangeChannelUDP;
using orla::centralcontrolnetwork::NetworkConfig;
using orla::centralcontrolnetwork::ProtocolAddress;

class UdpChannelTest : public StartedChannelTest<DataExchangeChannelUDP> {
protected:
    // Has the peer send one datagram and returns what the channel made of it.
    RecvMsg introduce(UdpPeer& peer) {
        // Counting first lets one peer be introduced many times: on a second call `before` is 1,
        // so the wait ends once a second message from this port arrives.
        const std::size_t before = collector.messagesFrom(peer.port()).size();
        EXPECT_TRUE(peer.sendTo(channel.port(), "hello"));
        EXPECT_TRUE(waitFor([&] { return collector.messagesFrom(peer.port()).size() > before; }));
        const auto messages = collector.messagesFrom(peer.port());
        // An empty RecvMsg is returned when nothing arrived, so the caller's check on `data` fails
        // instead of calling back() on an empty vector.
        return messages.empty() ? RecvMsg{} : messages.back();
    }
};

TEST_F(UdpChannelTest, EachDatagramArrivesAloneWithItsSender) {
    UdpPeer peer;
    ASSERT_TRUE(peer.bound());
    // Datagrams keep their edges, even when they are not whole frames.
    const std::string datagrams[] = {"abc", frame(1, "x"), std::string(1, '\0'), pattern(60000, 9)};
    for (const auto& datagram : datagrams) {
        ASSERT_TRUE(peer.sendTo(channel.port(), datagram));
    }
    // Waits for all four datagrams, so the loop below compares every one in the order sent.
    ASSERT_TRUE(waitFor([&] { return collector.count() == std::size(datagrams); }));
    const auto messages = collector.messages();
    for (std::size_t i = 0; i < messages.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(messages[i].data, datagrams[i]);
        EXPECT_EQ(messages[i].address.host, "127.0.0.1");
        EXPECT_EQ(messages[i].address.port, peer.port());
        EXPECT_EQ(messages[i].address.channelType, static_cast<int32_t>(ChannelType::Udp));
        EXPECT_EQ(messages[i].address.localHost, "127.0.0.1");
        EXPECT_EQ(messages[i].connectionTag, 0);
    }
}

TEST_F(UdpChannelTest, AnswerFromASlotReachesTheSender) {
    // The slot runs during the signal's emission and answers to the sender's address exactly as
    // received.
    sigslot::scoped_connection echo = channel.receivedData.connect(
        [this](const RecvMsg& message) { channel.send("re:" + message.data, message.address); });
    UdpPeer peer;
    ASSERT_TRUE(peer.sendTo(channel.port(), "ping"));
    const auto answer = peer.receive();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->data, "re:ping");
    EXPECT_EQ(answer->fromPort, channel.port()) << "answers leave from the bound port";
    channel.stop();  // before the slot's captures go away
}

TEST_F(UdpChannelTest, BroadcastSendDataReachesTheConfiguredBroadcastAddress) {
    // TearDown clears this address again, so later tests start with no broadcast address.
    NetworkConfig::setBroadcastAddress("127.255.255.255");
    // The listener is bound to the broadcast address itself, so datagrams sent there over loopback
    // reach it.
    UdpPeer listener("127.255.255.255");
    ASSERT_TRUE(listener.bound());
    const struct {
        const char* name;
        std::function<bool(const std::string&, uint16_t)> send;
    } ways[] = {
        {"broadcastSendData", [this](auto& b, auto p) { return channel.broadcastSendData(b, p); }},
        {"send to a port", [this](auto& b, auto p) { return channel.send(b, p); }},
    };
    // Both ways must deliver to the listener, including the plain send that is given only a port.
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        const std::string bytes = std::string("to all via ") + way.name;
        EXPECT_TRUE(way.send(bytes, listener.port()));
        const auto got = listener.receive();
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(got->data, bytes);
        EXPECT_EQ(got->fromPort, channel.port());
    }
}

TEST_F(UdpChannelTest, BroadcastWithoutABroadcastAddressFailsWithAWarning) {
    TK::testing::LogCapture logs;
    // No broadcast address is set in this test, so the send must fail and log a warning.
    EXPECT_FALSE(channel.broadcastSendData("x", 40000));
    bool warned = false;
    // Any single warn-level line containing the phrase is enough.
    for (const auto& line : logs.messages(spdlog::level::warn)) {
        warned = warned || line.find("no UDP broadcast address configured") != std::string::npos;
    }
    EXPECT_TRUE(warned);
}

TEST_F(UdpChannelTest, SendToAnUnusableDestinationFails) {
    UdpPeer peer;
    // Builds a UDP destination, so each case below differs from a usable one only in host or port.
    const auto address = [](std::string host, int32_t port) {
        ProtocolAddress a;
        a.host = std::move(host);
        a.port = port;
        a.channelType = static_cast<int32_t>(ChannelType::Udp);
        return a;
    };
    const struct {
        const char* name;
        ProtocolAddress to;
    } cases[] = {
        {"default address", ProtocolAddress{}},
        {"empty host", address("", peer.port())},
        {"not an address", address("not-an-address", peer.port())},
        {"port 0", address("127.0.0.1", 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(channel.send("x", c.to));
    }
    // After stop, even the usable peer address must be refused.
    channel.stop();
    EXPECT_FALSE(channel.send("x", address("127.0.0.1", peer.port()))) << "not bound any more";
}

TEST_F(UdpChannelTest, StopThenInitReceivesOnTheNewPort) {
    UdpPeer peer;
    introduce(peer);
    EXPECT_TRUE(channel.stop());
    // A stopped channel reports port 0.
    EXPECT_EQ(channel.port(), 0);
    EXPECT_TRUE(channel.stop()) << "stopping twice is harmless";
    ASSERT_TRUE(channel.init(0));
    ASSERT_NE(channel.port(), 0);
    EXPECT_EQ(introduce(peer).data, "hello");
    // A second init without a stop must still leave the channel receiving.
    ASSERT_TRUE(channel.init(0)) << "init while running rebinds";
    EXPECT_EQ(introduce(peer).data, "hello");
}

// Each transport refuses the other's operations instead of guessing.
TEST(ChannelOperations, OperationsOfTheOtherTransportReturnFalse) {
    // No fixture is used here, so the broadcast address set below is cleared by hand at the end.
    DataExchangeChannelTCP tcp;
    DataExchangeChannelUDP udp;
    ASSERT_TRUE(tcp.init(0));
    ASSERT_TRUE(udp.init(0));
    // With a broadcast address set, each failure comes from the wrong transport and not from a
    // missing address.
    NetworkConfig::setBroadcastAddress("127.255.255.255");
    const struct {
        const char* name;
        std::function<bool()> call;
    } cases[] = {
        {"TCP broadcastSendData", [&] { return tcp.broadcastSendData("x", udp.port()); }},
        {"UDP broadcast", [&] { return udp.broadcast("x", "", 0); }},
        {"UDP broadcastDirectly", [&] { return udp.broadcastDirectly("x"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.call());
    }
    NetworkConfig::setBroadcastAddress("");
}

// Binds the fixed port 18961: runs as its own ctest entry under a resource lock.
TEST(UdpChannelPort18961, AnswerReachesPort18961OfTheSender) {
    // The controller binds the fixed port, so the channel's answer is addressed to it explicitly.
    UdpPeer controller("127.0.0.1", 18961);
    ASSERT_TRUE(controller.bound()) << "port 18961 is taken";
    DataExchangeChannelUDP channel;
    Collector collector;
    collector.attach(channel.receivedData);
    sigslot::scoped_connection answer =
        channel.receivedData.connect([&channel](const RecvMsg& message) {
            ProtocolAddress to = message.address;
            // The port is overwritten, so the answer goes to 18961 whatever port the query came
            // from.
            to.port = 18961;
            channel.send("answer", to);
        });
    // The collector and slot are connected before init, so the first datagram cannot arrive
    // unobserved.
    ASSERT_TRUE(channel.init(0));
    ASSERT_TRUE(controller.sendTo(channel.port(), "query"));
    const auto got = controller.receive();
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->data, "answer");
    const auto messages = collector.messages();
    // Exactly one message means only the query was received by the channel.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages.front().address.port, 18961);
    channel.stop();
}

}  // namespace
