// Starting the TCP and UDP channels: a port that another server holds is refused (also for UDP,
// where address reuse would let both bind and share the datagrams), and the host hears of every
// start through NetworkConfig's observer.

#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "orlacentralcontrolnetwork/dataexchangechanneltcp.h"
#include "orlacentralcontrolnetwork/dataexchangechanneludp.h"
#include "orlacentralcontrolnetwork/networkconfig.h"
#include "testsupport.h"

namespace {

using namespace ocn_test;
using namespace orla::centralcontrolnetwork;

// Has a peer send one frame to the channel on `port` and waits until the collector has it.
bool reaches(const DataExchangeChannelTCP&, uint16_t port, const Collector& collector) {
    // The first argument only selects the TCP overload. Success means the collector recorded bytes
    // from this client's local port.
    TcpClient client;
    return client.connect(port) && client.write(frame(1, "ping")) &&
           waitFor([&] { return collector.bytesFrom(client.localPort()) > 0; });
}

// UDP has no connection, so success means a message arrived from the peer's own port.
bool reaches(const DataExchangeChannelUDP&, uint16_t port, const Collector& collector) {
    UdpPeer peer;
    return peer.sendTo(port, frame(1, "ping")) &&
           waitFor([&] { return !collector.messagesFrom(peer.port()).empty(); });
}

// Typed over both transports. The observer is installed before the base SetUp, so any start that
// SetUp makes is recorded too.
template <typename Channel>
class ChannelStartTest : public StartedChannelTest<Channel> {
protected:
    void SetUp() override {
        // Records each report together with the thread it ran on. The lock lets the test read both
        // lists while reports may still come in.
        NetworkConfig::setChannelStartObserver([this](const ChannelStart& start) {
            std::lock_guard lock(_mutex);
            _starts.push_back(start);
            _threads.push_back(std::this_thread::get_id());
        });
        StartedChannelTest<Channel>::SetUp();
    }
    void TearDown() override {
        // Cleared before the base TearDown so the global observer no longer refers to this fixture
        // once the test ends.
        NetworkConfig::setChannelStartObserver({});
        StartedChannelTest<Channel>::TearDown();
    }

    static ChannelType kind() {
        return std::is_same_v<Channel, DataExchangeChannelTCP> ? ChannelType::Tcp
                                                               : ChannelType::Udp;
    }
    // Copies under the lock so the caller can inspect the list without holding it.
    std::vector<ChannelStart> starts() const {
        std::lock_guard lock(_mutex);
        return _starts;
    }
    std::vector<std::thread::id> threads() const {
        std::lock_guard lock(_mutex);
        return _threads;
    }

private:
    mutable std::mutex _mutex;
    std::vector<ChannelStart> _starts;
    std::vector<std::thread::id> _threads;
};

using Channels = ::testing::Types<DataExchangeChannelTCP, DataExchangeChannelUDP>;
TYPED_TEST_SUITE(ChannelStartTest, Channels);

TYPED_TEST(ChannelStartTest, ASecondChannelOnTheSamePortFailsAndTheFirstKeepsServing) {
    const uint16_t taken = this->channel.port();
    TypeParam second;
    // The second channel is refused. Its port stays 0, and stop on a channel that never started
    // still succeeds.
    EXPECT_FALSE(second.init(taken));
    EXPECT_EQ(second.port(), 0);
    EXPECT_TRUE(second.stop());
    // The failed init must not disturb the first channel, which still answers on the taken port.
    EXPECT_TRUE(reaches(this->channel, taken, this->collector));
}

TYPED_TEST(ChannelStartTest, EveryInitIsReportedOnTheCallingThread) {
    const uint16_t taken = this->channel.port();
    struct Case {
        const char* name;
        std::string listenAddress;
        uint16_t port;
        bool started;
        std::string error;  // a part of it
    };
    // Port 0 asks for any free port. The taken port hits the bind failure in the start helper, and
    // the unparsable text hits the address failure.
    const Case cases[] = {
        {"free port", "127.0.0.1", 0, true, ""},
        {"port already in use", "127.0.0.1", taken, false, "in use"},
        {"not an address", "not-an-address", 0, false, "invalid listen address"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NetworkConfig::setListenAddress(c.listenAddress);
        TypeParam other;
        // Counted for each case: every init adds exactly one report, whatever its outcome.
        const std::size_t before = this->starts().size();
        EXPECT_EQ(other.init(c.port), c.started);
        const auto starts = this->starts();
        ASSERT_EQ(starts.size(), before + 1);
        const ChannelStart& start = starts.back();
        EXPECT_EQ(start.channel, this->kind());
        EXPECT_EQ(start.address, c.listenAddress);
        EXPECT_EQ(start.port, c.port);
        EXPECT_EQ(start.started, c.started);
        // The reported boundPort must equal port() and be non-zero exactly when the start
        // succeeded.
        EXPECT_EQ(start.boundPort, other.port());
        EXPECT_EQ(start.boundPort != 0, c.started);
        if (c.started) {
            EXPECT_EQ(start.error, "");
        } else {
            EXPECT_NE(start.error.find(c.error), std::string::npos) << start.error;
        }
        // The report runs on the thread that called init.
        EXPECT_EQ(this->threads().back(), std::this_thread::get_id());
        other.stop();
        // Restored so later cases and tests listen on loopback again.
        NetworkConfig::setListenAddress("127.0.0.1");
    }
}

TYPED_TEST(ChannelStartTest, RemovedObserverHearsNothing) {
    NetworkConfig::setChannelStartObserver({});
    const std::size_t before = this->starts().size();
    // Re-initialising the running channel still succeeds with no observer, and nothing new is
    // recorded.
    ASSERT_TRUE(this->channel.init(0));
    EXPECT_EQ(this->starts().size(), before);
}

TEST(ChannelStartObserver, AThrowingObserverDoesNotChangeTheOutcome) {
    NetworkConfig::setChannelStartObserver(
        [](const ChannelStart&) { throw std::runtime_error("observer failed"); });
    // Uses its own channel outside the fixture. The observer is removed at the end so it cannot
    // affect other tests.
    DataExchangeChannelTCP channel;
    EXPECT_TRUE(channel.init(0));
    EXPECT_NE(channel.port(), 0);
    NetworkConfig::setChannelStartObserver({});
}

}  // namespace
