#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <QElapsedTimer>

#include <tkspdlog/testing/logcapture.h>
#include <vireohost/qtruntime.h>

#include "testsupport.h"

namespace {

using vireo::host::QtRuntime;
using vireo::host::RemoteCallOptions;
using vireo::host::testing::waitUntil;

constexpr int32_t kHelloMs = 50;

// One media server's runtime with a remote function "sync" that records its payloads. The
// record outlives the runtime, whose workers run the function.
class Node {
public:
    explicit Node(bool primary) : _primary(primary) {}
    ~Node() { stop(); }

    // A primary listens on `port`; a secondary also names its primary's port.
    bool start(uint16_t port, uint16_t primaryPort = 0) {
        _runtime = std::make_unique<QtRuntime>(_primary);
        _runtime->registerRemoteFunction(
            "sync", [this](const std::string&, const uint8_t* payload, std::size_t length) {
                const std::lock_guard lock(_mutex);
                _received.emplace_back(payload, payload + length);
            });
        RemoteCallOptions options;
        options.port = port;
        options.helloIntervalMs = kHelloMs;
        if (!_primary) {
            options.primaryHost = "127.0.0.1";
            options.primaryPort = primaryPort;
        }
        return _runtime->startRemoteCalls(options);
    }
    // As the process going away: its sockets close, its workers finish.
    void stop() { _runtime.reset(); }

    bool call(const std::string& payload) { return _runtime->callRemoteFunction("sync", payload); }
    // Calls until one is taken; the calls refused before are lost, as the result says.
    bool callUntilTaken(const std::string& payload) {
        return waitUntil([&] { return call(payload); });
    }
    std::vector<std::string> received() const {
        const std::lock_guard lock(_mutex);
        return _received;
    }
    bool waitForReceived(std::size_t count) {
        return waitUntil([&] { return received().size() >= count; });
    }
    QtRuntime& runtime() { return *_runtime; }
    uint16_t port() const { return _runtime->remoteCallPort(); }

private:
    const bool _primary;
    mutable std::mutex _mutex;
    std::vector<std::string> _received;
    std::unique_ptr<QtRuntime> _runtime;
};

// A peer that just stopped is noticed by the caller's side of the connection a moment later;
// until then a call may still be handed to the closing connection and be lost with it.
bool noticesAway(Node& caller) {
    return waitUntil([&] { return !caller.call("anyone?"); });
}

// A loopback port that was free a moment ago: bound by a runtime and given back.
uint16_t freePort() {
    QtRuntime probe;
    RemoteCallOptions options;
    if (!probe.startRemoteCalls(options)) {
        return 0;
    }
    return probe.remoteCallPort();
}

// A primary and one secondary that have found each other both ways.
class RemoteCallsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(primary.start(0));
        ASSERT_TRUE(secondary.start(0, primary.port()));
    }
    void connectBothWays() {
        ASSERT_TRUE(secondary.callUntilTaken("hello primary"));
        ASSERT_TRUE(primary.waitForReceived(1));
        ASSERT_TRUE(waitUntil([&] { return primary.runtime().remotePeerCount() >= 1; }));
        ASSERT_TRUE(primary.callUntilTaken("hello secondary"));
        ASSERT_TRUE(secondary.waitForReceived(1));
    }

    TK::testing::LogCapture log;
    Node primary{true};
    Node secondary{false};
};

TEST_F(RemoteCallsTest, ANamedCallReachesThePeerWithItsPayload) {
    connectBothWays();
    const std::string binary("\x00\xCC\xFF", 3);
    EXPECT_TRUE(primary.call(binary));
    EXPECT_TRUE(secondary.call(""));
    ASSERT_TRUE(secondary.waitForReceived(2));
    ASSERT_TRUE(primary.waitForReceived(2));
    EXPECT_EQ(secondary.received(), (std::vector<std::string>{"hello secondary", binary}));
    EXPECT_EQ(primary.received(), (std::vector<std::string>{"hello primary", ""}));
    // A name nobody registered is dropped by the receiver, which keeps going.
    EXPECT_TRUE(primary.runtime().callRemoteFunction("unknown", "x"));
    EXPECT_TRUE(primary.call("after"));
    ASSERT_TRUE(secondary.waitForReceived(3));
    EXPECT_EQ(secondary.received().back(), "after");
}

TEST_F(RemoteCallsTest, EverySecondaryIsReached) {
    Node second{false};
    ASSERT_TRUE(second.start(0, primary.port()));
    // A call to all is taken as soon as one peer takes it, so a greeting from the primary
    // would prove nothing about either secondary: learn both from their hellos instead.
    ASSERT_TRUE(waitUntil([&] { return primary.runtime().remotePeerCount() == 2; }));
    // Known is not yet connected: call until both have had one.
    const auto got = [](const Node& node) {
        const auto received = node.received();
        return std::count(received.begin(), received.end(), "to all") > 0;
    };
    EXPECT_TRUE(waitUntil([&] {
        primary.call("to all");
        return got(secondary) && got(second);
    }));
}

TEST(RemoteCalls, ASecondaryStartedBeforeItsPrimaryConnectsOnceItIsThere) {
    TK::testing::LogCapture log;
    const uint16_t primaryPort = freePort();
    ASSERT_NE(primaryPort, 0);
    Node secondary{false};
    ASSERT_TRUE(secondary.start(0, primaryPort));
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(secondary.call("nobody there"));
    }

    Node primary{true};
    ASSERT_TRUE(primary.start(primaryPort));
    ASSERT_TRUE(secondary.callUntilTaken("late primary"));
    ASSERT_TRUE(primary.waitForReceived(1));
    // Only the call that was taken arrives.
    EXPECT_EQ(primary.received(), std::vector<std::string>{"late primary"});
    // The primary has learnt the secondary from its hello and reaches it too.
    ASSERT_TRUE(primary.callUntilTaken("learnt"));
    ASSERT_TRUE(secondary.waitForReceived(1));
    EXPECT_EQ(secondary.received(), std::vector<std::string>{"learnt"});
}

TEST_F(RemoteCallsTest, ARestartedSecondaryIsReachedAgain) {
    connectBothWays();
    const uint16_t port = secondary.port();
    secondary.stop();
    ASSERT_TRUE(noticesAway(primary));
    Node restarted{false};
    ASSERT_TRUE(restarted.start(port, primary.port()));
    ASSERT_TRUE(primary.callUntilTaken("welcome back"));
    ASSERT_TRUE(restarted.waitForReceived(1));
    EXPECT_EQ(restarted.received(), std::vector<std::string>{"welcome back"});
    ASSERT_TRUE(restarted.callUntilTaken("still here"));
    ASSERT_TRUE(primary.waitForReceived(2));
}

TEST_F(RemoteCallsTest, ARestartedPrimaryIsReachedAgainAndRelearnsItsSecondary) {
    connectBothWays();
    const uint16_t port = primary.port();
    primary.stop();
    ASSERT_TRUE(noticesAway(secondary));
    Node restarted{true};
    ASSERT_TRUE(restarted.start(port));
    ASSERT_TRUE(secondary.callUntilTaken("after restart"));
    ASSERT_TRUE(restarted.waitForReceived(1));
    EXPECT_EQ(restarted.received(), std::vector<std::string>{"after restart"});
    ASSERT_TRUE(restarted.callUntilTaken("relearnt"));
    ASSERT_TRUE(secondary.waitForReceived(2));
    EXPECT_EQ(secondary.received().back(), "relearnt");
}

TEST_F(RemoteCallsTest, CallsWhileThePeerIsAwayAreNotReportedDeliveredNorKeptForLater) {
    connectBothWays();
    const uint16_t port = secondary.port();
    secondary.stop();
    ASSERT_TRUE(noticesAway(primary));

    QElapsedTimer elapsed;
    elapsed.start();
    for (int i = 0; i < 20; ++i) {
        EXPECT_FALSE(primary.call("while away"));
    }
    // A peer that is away costs the caller nothing: no send waits for it.
    EXPECT_LT(elapsed.elapsed(), 1000);

    Node restarted{false};
    ASSERT_TRUE(restarted.start(port, primary.port()));
    ASSERT_TRUE(primary.callUntilTaken("back"));
    ASSERT_TRUE(restarted.waitForReceived(1));
    // Anything from the time away would be ahead of this on the connection.
    EXPECT_TRUE(primary.call("last"));
    ASSERT_TRUE(restarted.waitForReceived(2));
    EXPECT_EQ(restarted.received(), (std::vector<std::string>{"back", "last"}));
}

TEST(RemoteCalls, RefusesWhatCannotWork) {
    TK::testing::LogCapture log;
    Node primary{true};
    ASSERT_TRUE(primary.start(0));
    // The port is taken.
    Node clash{true};
    EXPECT_FALSE(clash.start(primary.port()));
    EXPECT_EQ(clash.port(), 0);
    EXPECT_FALSE(clash.call("x"));
    // A secondary must say where its primary is.
    Node lost{false};
    EXPECT_FALSE(lost.start(0, 0));
    // A primary alone reaches nobody, and says so.
    EXPECT_FALSE(primary.call("alone"));
    EXPECT_EQ(primary.runtime().remotePeerCount(), 0u);
    // After shutdown nothing leaves.
    primary.runtime().beginShutdown();
    EXPECT_FALSE(primary.call("late"));
}

}  // namespace
