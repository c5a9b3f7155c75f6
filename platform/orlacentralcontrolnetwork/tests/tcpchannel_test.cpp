/*
 * Tests DataExchangeChannelTCP through real loopback clients. The fixture's channel publishes each
 * received chunk to the fixture's collector, keyed by the client's local port. Tests send framed
 * streams cut in various ways and check that each chunk holds only whole units with a
 * per-connection tag. They also check which clients addressed sends and broadcasts reach, and what
 * happens with concurrent senders, a slot that answers from the receive thread, clients that leave
 * mid-frame or never read, and stop/init restarts. Most waits poll with waitFor, and reads from a
 * client have a deadline.
 */
#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <tkspdlog/testing/logcapture.h>

#include "orlacentralcontrolnetwork/dataexchangechanneltcp.h"
#include "testsupport.h"

namespace {

using namespace ocn_test;
using orla::centralcontrolnetwork::ChannelType;
using orla::centralcontrolnetwork::DataExchangeChannelTCP;
using orla::centralcontrolnetwork::ProtocolAddress;

class TcpChannelTest : public StartedChannelTest<DataExchangeChannelTCP> {
protected:
    // EXPECT rather than ASSERT, because ASSERT cannot return a value from this helper. A failed
    // connect still returns the unconnected client.
    std::unique_ptr<TcpClient> connectClient() {
        auto client = std::make_unique<TcpClient>();
        EXPECT_TRUE(client->connect(channel.port()));
        return client;
    }

    // Has the client send one frame and returns what the channel made of it: its address.
    RecvMsg introduce(TcpClient& client) {
        const std::string hello = frame(0x10, "hello");
        const uint16_t port = client.localPort();
        // Counting from the bytes already seen makes this work when the client has sent before.
        const std::size_t before = collector.bytesFrom(port);
        EXPECT_TRUE(client.write(hello));
        EXPECT_TRUE(waitFor([&] { return collector.bytesFrom(port) >= before + hello.size(); }));
        const auto messages = collector.messagesFrom(port);
        // The last chunk from this port carries the channel's address for the client. A default
        // RecvMsg comes back if nothing arrived in time.
        return messages.empty() ? RecvMsg{} : messages.back();
    }

    // Reads exactly as many bytes as expected. Any extra or foreign bytes sent earlier would make
    // the comparison fail.
    static void expectReads(TcpClient& client, const std::string& bytes) {
        const auto got = client.readExactly(bytes.size());
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(*got, bytes);
    }
};

TEST_F(TcpChannelTest, FramesArriveWholeHoweverTheStreamIsCut) {
    struct Sender {
        std::size_t piece;  // bytes per write; 0: the whole stream in one write
        // Payload size of each round's large frame. 65535 is the most a 16-bit length field holds.
        std::size_t bigPayload;
        std::unique_ptr<TcpClient> client;
        UnitStream stream;
    };
    std::vector<Sender> senders;
    senders.push_back({1, 3000, nullptr, {}});
    senders.push_back({7, 40000, nullptr, {}});
    senders.push_back({0, 65535, nullptr, {}});
    // The seed is bumped for every patterned payload, so no two payloads of the run are built from
    // the same seed.
    unsigned seed = 1;
    for (auto& s : senders) {
        s.client = connectClient();
        for (int round = 0; round < 3; ++round) {
            s.stream.add(frame(1, ""));
            s.stream.add(frame(2, pattern(1, seed++)));
            s.stream.add(prefixedFrame('p', 3, pattern(100, seed++)));
            s.stream.add(frame(4, pattern(s.bigPayload, seed++)));
            s.stream.add(prefixedFrame('q', 5, ""));
        }
    }
    std::vector<std::thread> writers;
    for (auto& s : senders) {
        // All senders write at once, so the channel serves three connections at the same time.
        writers.emplace_back([&s] {
            EXPECT_TRUE(s.piece == 0 ? s.client->write(s.stream.bytes)
                                     : s.client->writeInPieces(s.stream.bytes, s.piece));
        });
    }
    for (auto& writer : writers) {
        writer.join();
    }

    std::set<uint16_t> tags;
    for (const auto& s : senders) {
        const uint16_t port = s.client->localPort();
        SCOPED_TRACE(port);
        // Chunks may bundle several units, so progress is measured in bytes, not messages.
        ASSERT_TRUE(waitFor([&] { return collector.bytesFrom(port) >= s.stream.bytes.size(); }));
        const auto messages = collector.messagesFrom(port);
        std::vector<std::string> pieces;
        // Every chunk must carry the loopback host, the TCP channel type, and one nonzero tag that
        // is the same for the whole connection and matches the tag in its address.
        for (const auto& message : messages) {
            pieces.push_back(message.data);
            EXPECT_EQ(message.address.host, "127.0.0.1");
            EXPECT_EQ(message.address.channelType, static_cast<int32_t>(ChannelType::Tcp));
            EXPECT_NE(message.connectionTag, 0);
            EXPECT_EQ(message.address.connectionTag, message.connectionTag);
            EXPECT_EQ(message.connectionTag, messages.front().connectionTag);
        }
        EXPECT_TRUE(piecesAreWholeUnits(pieces, s.stream));
        tags.insert(messages.front().connectionTag);
    }
    EXPECT_EQ(tags.size(), senders.size()) << "connection tags must differ";
}

TEST_F(TcpChannelTest, SendReachesOnlyTheAddressedClient) {
    auto a = connectClient();
    auto b = connectClient();
    const RecvMsg fromA = introduce(*a);
    const RecvMsg fromB = introduce(*b);
    EXPECT_EQ(fromA.address.localHost, "127.0.0.1");

    const std::string forA = frame(0x20, "for a");
    // Replies are addressed with the exact address the channel reported for client a.
    EXPECT_TRUE(channel.send(forA, fromA.address));
    expectReads(*a, forA);

    auto otherTag = fromA.address;
    // The sum plus 7 is meant to give a tag that belongs to neither client.
    otherTag.connectionTag = static_cast<uint16_t>(fromA.connectionTag + fromB.connectionTag + 7);
    auto otherPort = fromA.address;
    otherPort.port = fromB.address.port;
    auto otherHost = fromA.address;
    otherHost.host = "127.0.0.2";
    const struct {
        const char* name;
        ProtocolAddress address;
    } wrong[] = {
        {"unknown tag", otherTag},
        {"tag of a, port of b", otherPort},
        {"tag of a, other host", otherHost},
        {"default address", ProtocolAddress{}},
    };
    // Each wrong address must be refused. This shows a send needs tag, port and host to all match
    // one connection.
    for (const auto& w : wrong) {
        SCOPED_TRACE(w.name);
        EXPECT_FALSE(channel.send(frame(0x2F, "misdirected"), w.address));
    }

    // Each client's next bytes are its own marker: nothing else reached it in between.
    const std::string markerA = frame(0x21, "marker a");
    const std::string markerB = frame(0x22, "marker b");
    // Both sends must succeed after the refusals, so rejected sends leave the channel usable.
    EXPECT_TRUE(channel.send(markerA, fromA.address));
    EXPECT_TRUE(channel.send(markerB, fromB.address));
    expectReads(*a, markerA);
    expectReads(*b, markerB);
}

TEST_F(TcpChannelTest, BroadcastReachesEveryClientExceptTheExcludedOne) {
    auto a = connectClient();
    auto b = connectClient();
    auto c = connectClient();
    introduce(*a);
    const RecvMsg fromB = introduce(*b);
    introduce(*c);
    // All three connections must exist before broadcasting, or a late one would miss bytes.
    ASSERT_EQ(channel.connectionCount(), 3u);

    const std::string direct = frame(0x30, "directly");
    const std::string viaPortSend = frame(0x31, "send to port");
    const std::string noneExcluded = frame(0x32, "broadcast, empty host");
    EXPECT_TRUE(channel.broadcastDirectly(direct));
    // Port 0 addresses every connection.
    EXPECT_TRUE(channel.send(viaPortSend, uint16_t{0}));
    // An empty host with port 0 excludes no one.
    EXPECT_TRUE(channel.broadcast(noneExcluded, "", 0));
    for (auto* client : {a.get(), b.get(), c.get()}) {
        expectReads(*client, direct + viaPortSend + noneExcluded);
    }

    const std::string notForB = frame(0x33, "not for b");
    // Host and port of b exclude exactly that connection.
    EXPECT_TRUE(
        channel.broadcast(notForB, fromB.address.host, static_cast<uint16_t>(fromB.address.port)));
    const std::string marker = frame(0x34, "marker");
    EXPECT_TRUE(channel.broadcastDirectly(marker));
    // The marker right after notForB shows a got both frames in order. b reading only the marker
    // shows notForB never reached it.
    expectReads(*a, notForB + marker);
    expectReads(*b, marker);
    expectReads(*c, notForB + marker);
}

TEST_F(TcpChannelTest, ConcurrentSendsKeepEveryFrameIntactAndInOrder) {
    auto client = connectClient();
    const RecvMsg from = introduce(*client);
    constexpr int kThreads = 2;
    constexpr int kFramesPerThread = 300;
    // Payload bytes 0..2 hold the thread id and a little-endian sequence number, and then come seq
    // × 37 mod 2000 patterned bytes. For example, seq 100 gives 3700 mod 2000 = 1700 bytes. The
    // reader can rebuild any payload from those three bytes.
    const auto payload = [](int thread, int seq) {
        std::string bytes{static_cast<char>(thread), static_cast<char>(seq & 0xFF),
                          static_cast<char>(seq >> 8)};
        return bytes + pattern(static_cast<std::size_t>(seq * 37 % 2000), thread * 1000 + seq);
    };
    std::atomic<int> refused{0};
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t) {
        senders.emplace_back([&, t] {
            for (int seq = 0; seq < kFramesPerThread; ++seq) {
                // A false return counts as a refused send rather than failing at once, so the
                // reader keeps draining.
                if (!channel.send(frame(0x40, payload(t, seq)), from.address)) {
                    ++refused;
                }
            }
        });
    }
    // Next expected sequence number per thread. The two threads' frames may interleave, but each
    // thread's own frames must stay in order.
    int nextSeq[kThreads] = {};
    for (int received = 0; received < kThreads * kFramesPerThread; ++received) {
        const auto header = client->readExactly(4);
        ASSERT_TRUE(header.has_value()) << "after " << received << " frames";
        // Payload length is bytes 2 and 3 of the header, little-endian.
        const std::size_t length = static_cast<unsigned char>((*header)[2]) |
                                   static_cast<unsigned char>((*header)[3]) << 8;
        const auto body = client->readExactly(length);
        ASSERT_TRUE(body.has_value());
        ASSERT_GE(body->size(), 3u);
        const int thread = (*body)[0];
        ASSERT_TRUE(thread >= 0 && thread < kThreads);
        const int seq =
            static_cast<unsigned char>((*body)[1]) | static_cast<unsigned char>((*body)[2]) << 8;
        EXPECT_EQ(seq, nextSeq[thread]) << "frames of one sender must keep their order";
        nextSeq[thread] = seq + 1;
        // Comparing with a rebuilt payload catches frames that were torn or interleaved with
        // another frame.
        ASSERT_EQ(*body, payload(thread, seq)) << "frame " << seq << " of sender " << thread;
    }
    for (auto& sender : senders) {
        sender.join();
    }
    // The client read everything as it arrived, so no send should have hit the pending-bytes cap.
    EXPECT_EQ(refused.load(), 0);
}

TEST_F(TcpChannelTest, SlotMayAnswerThroughTheChannel) {
    std::atomic<bool> stopRefused{false};
    sigslot::scoped_connection echo =
        channel.receivedData.connect([this, &stopRefused](const RecvMsg& message) {
            // Looks for the whole stop frame inside the chunk, since a chunk may hold several
            // frames.
            if (message.data.find(frame(0x51, "try to stop")) != std::string::npos) {
                stopRefused = !channel.stop();  // would wait for its own thread
            }
            // Echoes every chunk back to its sender from inside the slot.
            channel.send(message.data, message.address);
        });
    auto client = connectClient();
    UnitStream stream;
    for (int i = 0; i < 50; ++i) {
        stream.add(frame(0x50, pattern(static_cast<std::size_t>(i * 11), i)));
    }
    stream.add(frame(0x51, "try to stop"));
    // 13-byte pieces cut most frames apart, so the echo depends on the channel reassembling them
    // first.
    ASSERT_TRUE(client->writeInPieces(stream.bytes, 13));
    // The echoed stream must equal the sent one, stop frame included, so stop() inside the slot
    // returned without stopping the channel.
    expectReads(*client, stream.bytes);
    EXPECT_TRUE(stopRefused.load());
    // A nonzero port shows the channel is still running after the refused stop.
    EXPECT_NE(channel.port(), 0);
    channel.stop();  // before the slot's captures go away
}

TEST_F(TcpChannelTest, ClientLeavingMidFrameIsDroppedWithoutItsPartialFrame) {
    const std::string whole = frame(0x40, "complete");
    const std::string prefixed = prefixedFrame('z', 0x41, "after a prefix");
    // Cut points: 2 bytes into a header, 9 bytes (header plus 5 payload bytes) into a frame, 40
    // bytes into the 68-byte prefix block, and 70 bytes, which is 2 bytes into the header after
    // the block.
    const struct {
        const char* name;
        std::string partial;
    } cases[] = {
        {"inside a header", frame(0x42, "abc").substr(0, 2)},
        {"inside a payload", frame(0x42, "never finished").substr(0, 9)},
        {"inside a prefix block", prefixed.substr(0, 40)},
        {"inside the frame after a prefix block", prefixed.substr(0, 70)},
    };
    // The bystander stays connected through every case, so the connection count drops back to 1
    // each time.
    auto bystander = connectClient();
    introduce(*bystander);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto leaving = connectClient();
        const uint16_t port = leaving->localPort();
        // One write carries the whole frame and the partial unit, so the channel sees both before
        // the close.
        ASSERT_TRUE(leaving->write(whole + c.partial));
        ASSERT_TRUE(waitFor([&] { return collector.bytesFrom(port) >= whole.size(); }));
        leaving->close();
        // Only the bystander may remain once the leaving client is dropped.
        EXPECT_TRUE(waitFor([&] { return channel.connectionCount() == 1; }));

        const std::size_t before = collector.bytesFrom(bystander->localPort());
        const std::string still = frame(0x43, "still served");
        ASSERT_TRUE(bystander->write(still));
        // The bystander's frame arriving whole shows the channel still serves other clients after
        // the drop.
        EXPECT_TRUE(waitFor(
            [&] { return collector.bytesFrom(bystander->localPort()) == before + still.size(); }));
        std::string fromLeaving;
        for (const auto& message : collector.messagesFrom(port)) {
            fromLeaving += message.data;
        }
        // Only the complete frame may have reached the collector. The partial unit is discarded
        // with the connection.
        EXPECT_EQ(fromLeaving, whole);
    }
}

TEST_F(TcpChannelTest, ClientThatNeverReadsIsDroppedAtTheCap) {
    // Captures log output so the drop warning can be checked afterwards.
    TK::testing::LogCapture logs;
    auto slow = connectClient();
    auto healthy = connectClient();
    const RecvMsg fromSlow = introduce(*slow);
    const RecvMsg fromHealthy = introduce(*healthy);

    // Far beyond the cap plus whatever the kernel buffers on both sides.
    const std::string chunk = frame(0x60, pattern(60000, 6));
    // 64 MiB / 60004 bytes per chunk gives 1118 sends as the upper bound before the test gives up.
    const std::size_t maxSends = 64 * 1024 * 1024 / chunk.size();
    std::size_t accepted = 0;
    // Keeps sending to the client that never reads until the channel refuses.
    while (accepted < maxSends && channel.send(chunk, fromSlow.address)) {
        ++accepted;
    }
    ASSERT_LT(accepted, maxSends) << "the channel kept queueing for a client that never reads";
    // The channel must take at least the cap, less one chunk, before refusing. Otherwise a small
    // kernel buffer alone could explain the refusal.
    EXPECT_GE(accepted * chunk.size(), DataExchangeChannelTCP::kMaxPendingBytes - chunk.size());

    // The refused client is dropped, leaving only the healthy one.
    EXPECT_TRUE(waitFor([&] { return channel.connectionCount() == 1; }));
    EXPECT_FALSE(channel.send(chunk, fromSlow.address));
    // The dropped client sees its connection closed once it drains what it had received.
    EXPECT_TRUE(slow->waitClosedByPeer());

    const std::string marker = frame(0x61, "healthy");
    EXPECT_TRUE(channel.send(marker, fromHealthy.address));
    expectReads(*healthy, marker);

    // The warning must name the dropped peer as host:port.
    const std::string slowName = "127.0.0.1:" + std::to_string(fromSlow.address.port);
    bool named = false;
    for (const auto& line : logs.messages(spdlog::level::warn)) {
        named = named || line.find(slowName) != std::string::npos;
    }
    EXPECT_TRUE(named) << "the drop warning must name " << slowName;
}

TEST_F(TcpChannelTest, StopThenInitServesOnTheNewPort) {
    auto first = connectClient();
    const RecvMsg fromFirst = introduce(*first);
    const uint16_t oldPort = channel.port();

    // After stop the port reads 0, no connections remain, the client sees the close, and sends
    // fail.
    EXPECT_TRUE(channel.stop());
    EXPECT_EQ(channel.port(), 0);
    EXPECT_EQ(channel.connectionCount(), 0u);
    EXPECT_TRUE(first->waitClosedByPeer());
    EXPECT_FALSE(channel.send(frame(1, "x"), fromFirst.address));
    EXPECT_TRUE(channel.stop()) << "stopping twice is harmless";

    // init(0) binds a new listening port, which must be nonzero.
    ASSERT_TRUE(channel.init(0));
    ASSERT_NE(channel.port(), 0);
    // If the new port happens to equal the old one, a connect there would succeed, so the check is
    // skipped.
    if (channel.port() != oldPort) {
        TcpClient late;
        EXPECT_FALSE(late.connect(oldPort)) << "the old port must be closed";
    }
    auto second = connectClient();
    const RecvMsg fromSecond = introduce(*second);
    // The reported address port is the client's own local port.
    EXPECT_EQ(fromSecond.address.port, second->localPort());

    // init while running restarts: clients of the old listener are dropped.
    ASSERT_TRUE(channel.init(0));
    // The restart closes the second client's connection. The third client then becomes the only
    // connection.
    EXPECT_TRUE(second->waitClosedByPeer());
    auto third = connectClient();
    introduce(*third);
    EXPECT_EQ(channel.connectionCount(), 1u);
}

}  // namespace
