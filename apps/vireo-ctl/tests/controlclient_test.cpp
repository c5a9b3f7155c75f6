// ControlClient against loopback fakes of the server. Tests named *Port18961* bind the fixed
// controller port and run as their own ctest entry under a resource lock.

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "testsupport.h"
#include "vireoctl/controlclient.h"
#include "vireoctl/requests.h"

namespace vireo::ctl::test {
namespace {

// Gives an absolute deadline d after now, because receive and collect take time points, not
// durations.
Clock::time_point in(Clock::duration d) {
    return Clock::now() + d;
}

// The stage answer payload is one byte followed by two little-endian 32-bit values, 9 bytes in
// all.
const Bytes kStageAnswer = Bytes{1} + le32(2) + le32(0);

// In the program frame payload a zero word comes first and the number sits in the next two words,
// so payload byte 8 is the low byte of the second copy.
Bytes programFrame(std::int32_t number, const std::string& name) {
    return frameBytes(129, le32(0) + le32(number) + le32(number) + padded(name, 128) + Bytes{1});
}

// The client has to rebuild one frame from three TCP writes: the first byte, then bytes 1 to 5,
// then the rest.
TEST(ControlClientTcp, AnswerSplitAcrossWritesIsReassembled) {
    const Bytes answer = frameBytes(29, kStageAnswer);
    FakeTcpServer server([&](const Frame&) -> std::optional<Chunks> {
        // Header split in two, the payload in a third write.
        return Chunks{Bytes(answer.begin(), answer.begin() + 1),
                      Bytes(answer.begin() + 1, answer.begin() + 6),
                      Bytes(answer.begin() + 6, answer.end())};
    });
    ControlClient client;
    ASSERT_TRUE(client.connectTcp("127.0.0.1", server.port(), 2000)) << client.lastError();
    // Request type 294 with an empty payload; the server side checks both below.
    ASSERT_TRUE(client.send(294, {}));
    const auto frame = client.receive(in(kDeadline));
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->type, 29);
    EXPECT_EQ(frame->payload, kStageAnswer);
    EXPECT_EQ(frame->via, Transport::Tcp);
    // waitForRequests lets the server thread catch up before its request list is read.
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_EQ(server.requests()[0].type, 294);
    EXPECT_TRUE(server.requests()[0].payload.empty());
}

TEST(ControlClientTcp, CollectTakesCoalescedFramesAndStopsWhenQuiet) {
    TcpListener listener;
    ControlClient client;
    ASSERT_TRUE(client.connectTcp("127.0.0.1", listener.port(), 2000));
    // A raw accepted socket lets the test write three frames in one write, so the client must
    // split coalesced bytes itself.
    const int peer = listener.accept();
    ASSERT_GE(peer, 0);
    ASSERT_TRUE(writeAll(peer, programFrame(0, "A") + programFrame(1, "B") + programFrame(2, "C")));
    // The quiet period, not the far deadline, has to end the collection. Should collect keep
    // waiting, a late frame arrives and shows up in the result.
    std::mutex mutex;
    std::condition_variable changed;
    bool returned = false;
    // The helper waits up to kDeadline for collect to return; only if it has not returned by then
    // does it write a fourth frame, which makes the size check fail.
    std::thread late([&] {
        std::unique_lock<std::mutex> lock(mutex);
        if (!changed.wait_for(lock, kDeadline, [&] { return returned; })) {
            writeAll(peer, programFrame(3, "late"));
        }
    });
    // The far deadline of 60 s would hold the test for a minute, so only the quiet period of 100
    // can end this collection in time.
    const auto frames = client.collect(100, in(60s));
    {
        // returned is set under the mutex before notifying, so the waiting thread sees it and
        // skips the late write.
        std::lock_guard<std::mutex> lock(mutex);
        returned = true;
    }
    changed.notify_all();
    late.join();
    ::close(peer);
    ASSERT_EQ(frames.size(), 3u);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].type, 129);
        // Frame i was built with number i, so its payload byte 8 equals i.
        EXPECT_EQ(frames[i].payload[8], i);
    }
    EXPECT_FALSE(client.failed());
}

// The bytes received must equal the built payloads: u32Payload(5) as one little-endian word, and
// identify text padded to 64 bytes.
TEST(ControlClientTcp, RequestBytesArriveExactly) {
    FakeTcpServer server([](const Frame&) -> std::optional<Chunks> { return Chunks{}; });
    ControlClient client;
    ASSERT_TRUE(client.connectTcp("127.0.0.1", server.port(), 2000));
    ASSERT_TRUE(client.send(366, u32Payload(5)));
    ASSERT_TRUE(client.send(128, identifyPayload("Talor")));
    ASSERT_TRUE(server.waitForRequests(2));
    const auto requests = server.requests();
    EXPECT_EQ(requests[0].type, 366);
    EXPECT_EQ(requests[0].payload, le32(5));
    EXPECT_EQ(requests[1].type, 128);
    EXPECT_EQ(requests[1].payload, padded("Talor", 64));
}

// A deadline with no answer returns nothing but is not a failure, which lets callers tell silence
// apart from a broken connection.
TEST(ControlClientTcp, SilenceEndsAtTheDeadlineWithoutFailure) {
    TcpListener listener;
    ControlClient client;
    ASSERT_TRUE(client.connectTcp("127.0.0.1", listener.port(), 2000));
    ASSERT_TRUE(client.send(370, {}));
    EXPECT_FALSE(client.receive(in(50ms)));
    EXPECT_FALSE(client.failed());
    EXPECT_TRUE(client.collect(10, in(50ms)).empty());
    EXPECT_FALSE(client.failed());
}

// A handler returning nullopt makes the fake server close the connection; receive then returns
// nothing, failed() turns true, and the error names the address and port.
TEST(ControlClientTcp, ServerClosingIsAFailure) {
    FakeTcpServer server([](const Frame&) -> std::optional<Chunks> { return std::nullopt; });
    ControlClient client;
    ASSERT_TRUE(client.connectTcp("127.0.0.1", server.port(), 2000));
    ASSERT_TRUE(client.send(370, {}));
    EXPECT_FALSE(client.receive(in(kDeadline)));
    EXPECT_TRUE(client.failed());
    EXPECT_EQ(client.lastError(),
              "connection to 127.0.0.1:" + std::to_string(server.port()) + " closed by the server");
}

TEST(ControlClientTcp, FramesBeforeTheCloseAreStillDelivered) {
    // The second argument holds frames the server sends before closing.
    FakeTcpServer server([](const Frame&) -> std::optional<Chunks> { return std::nullopt; },
                         Chunks{frameBytes(260, {}) + frameBytes(261, {})});
    ControlClient client;
    ASSERT_TRUE(client.connectTcp("127.0.0.1", server.port(), 2000));
    ASSERT_TRUE(client.send(370, {}));
    // A quiet period of 60000 keeps collect waiting, so the close must end it, while the frames
    // read before the close are still returned.
    const auto frames = client.collect(60000, in(kDeadline));
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].type, 260);
    EXPECT_EQ(frames[1].type, 261);
    EXPECT_TRUE(client.failed());
}

TEST(ControlClientTcp, ConnectionRefusedIsReported) {
    // closedTcpPort gives a port with no listener, so connecting is refused and lastError carries
    // the system's reason.
    const std::uint16_t port = closedTcpPort();
    ControlClient client;
    EXPECT_FALSE(client.connectTcp("127.0.0.1", port, 2000));
    EXPECT_EQ(client.lastError(),
              "cannot connect to 127.0.0.1:" + std::to_string(port) + ": Connection refused");
}

TEST(ControlClientTcp, SendWithoutAConnectionFails) {
    ControlClient client;
    EXPECT_FALSE(client.send(370, {}));
    EXPECT_EQ(client.lastError(), "not connected");
    // A payload one byte over wire::kMaxPayloadSize is rejected as well.
    EXPECT_FALSE(client.send(1, Bytes(wire::kMaxPayloadSize + 1, 0)));
}

TEST(ControlClientUdp, DatagramFramesCarryTheirSender) {
    ControlClient client;
    // Binding port 0 lets the system pick a free port, which boundUdpPort then reports as nonzero.
    ASSERT_TRUE(client.bindUdp(0)) << client.lastError();
    ASSERT_NE(client.boundUdpPort(), 0);
    // Two frames in one datagram, then a datagram whose second frame is cut short.
    ASSERT_TRUE(sendDatagram(client.boundUdpPort(), frameBytes(260, {}) + frameBytes(6, le32(4))));
    ASSERT_TRUE(sendDatagram(client.boundUdpPort(), frameBytes(261, {}) + Bytes{5, 0, 9}));
    std::vector<Frame> frames;
    // Both datagrams yield three whole frames; the loop fails through ASSERT if any of them times
    // out.
    while (frames.size() < 3) {
        auto frame = client.receive(in(kDeadline));
        ASSERT_TRUE(frame);
        frames.push_back(*frame);
    }
    EXPECT_EQ(frames[0].type, 260);
    EXPECT_EQ(frames[1].type, 6);
    EXPECT_EQ(frames[1].payload, le32(4));
    EXPECT_EQ(frames[2].type, 261);
    for (const Frame& frame : frames) {
        EXPECT_EQ(frame.via, Transport::Udp);
        EXPECT_EQ(frame.senderAddress, "127.0.0.1");
        EXPECT_NE(frame.senderPort, 0);
    }
    EXPECT_FALSE(client.receive(in(20ms)));  // the cut frame is dropped
}

TEST(ControlClientUdp, RefusedDatagramIsAFailure) {
    // Nothing listens on the port, so the host answers with a port-unreachable message.
    const std::uint16_t port = closedUdpPort();
    ControlClient client;
    // connectUdp succeeds with no listener; the refusal only shows once a datagram is sent and the
    // next receive is attempted.
    ASSERT_TRUE(client.connectUdp("127.0.0.1", port));
    ASSERT_TRUE(client.send(370, {}));
    EXPECT_FALSE(client.receive(in(kDeadline)));
    EXPECT_TRUE(client.failed());
    EXPECT_EQ(client.lastError(),
              "cannot reach 127.0.0.1:" + std::to_string(port) + " over UDP: Connection refused");
}

TEST(ControlClientPort18961, UdpAnswersArriveOnTheControllerPort) {
    // The responder answers each request with a type-95 frame and then an empty frame of the
    // request's own type, from its own port to the controller port.
    FakeUdpResponder responder(
        [](const Frame& request) {
            return std::vector<Bytes>{frameBytes(95, Bytes{1} + le32(-1)),
                                      frameBytes(request.type, {})};
        },
        wire::kControllerUdpPort);
    ControlClient client;
    // bindUdp with no argument binds wire::kControllerUdpPort, so answers sent to that port reach
    // this client.
    ASSERT_TRUE(client.bindUdp()) << client.lastError();
    EXPECT_EQ(client.boundUdpPort(), wire::kControllerUdpPort);
    ASSERT_TRUE(client.connectUdp("127.0.0.1", responder.port()));
    ASSERT_TRUE(client.send(370, {}));
    // collect gathers both answers; type-77 frames are removed because the shared port also
    // receives them.
    auto frames = client.collect(100, in(kDeadline));
    // Servers of other tests announce themselves on this port too.
    frames.erase(std::remove_if(frames.begin(), frames.end(),
                                [](const Frame& frame) { return frame.type == 77; }),
                 frames.end());
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].type, 95);
    EXPECT_EQ(frames[0].payload, Bytes{1} + le32(-1));
    EXPECT_EQ(frames[0].via, Transport::Udp);
    // The first answer's sender port is the responder's, which shows the frame came from it.
    EXPECT_EQ(frames[0].senderPort, responder.port());
    EXPECT_EQ(frames[1].type, 370);
    // The request left from an ephemeral port, not from the controller port.
    const auto requests = responder.requests();
    ASSERT_EQ(requests.size(), 1u);
    // The request was sent from an ephemeral port, so answers addressed to the controller port
    // must arrive through the bound socket.
    EXPECT_NE(requests[0].senderPort, wire::kControllerUdpPort);
}

// Two listeners sharing the port would each get some of the other's answers: the second must
// fail, and say which port.
TEST(ControlClientPort18961, ControllerPortIsExclusive) {
    ControlClient first;
    ControlClient second;
    // The first bind takes the controller port; the second must fail and leave boundUdpPort at 0.
    ASSERT_TRUE(first.bindUdp()) << first.lastError();
    EXPECT_FALSE(second.bindUdp());
    EXPECT_EQ(second.lastError(), "cannot listen on UDP port 18961: Address already in use");
    EXPECT_EQ(second.boundUdpPort(), 0);
    // Closing the first client frees the port, so the same client object can bind again after a
    // failed attempt.
    first.close();
    EXPECT_TRUE(second.bindUdp()) << "free again once the first has gone: " << second.lastError();
}

}  // namespace
}  // namespace vireo::ctl::test
