#pragma once

// Helpers for the channel tests: condition polling, frame building, loopback peers and a
// collector for emitted signals.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <sigslot/signal.hpp>

#include "orlacentralcontrolnetwork/networkconfig.h"
#include "orlacentralcontrolnetwork/protocoladdress.h"

namespace ocn_test {

using namespace std::chrono_literals;
using orla::centralcontrolnetwork::RecvMsg;

constexpr std::chrono::milliseconds kDeadline = 5s;

// Polls `done` until it holds or `limit` has passed; returns its last value.
bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = kDeadline);

// One frame: little-endian u16 type, u16 payload length, payload.
std::string frame(uint16_t type, std::string_view payload);
// A prefix block (type 255 header plus 64 bytes) followed by one frame.
std::string prefixedFrame(char prefixFill, uint16_t type, std::string_view payload);
// Deterministic payload bytes, different for every (seed, index).
std::string pattern(std::size_t size, unsigned seed);

// A stream made of units, remembering where each unit ends.
struct UnitStream {
    void add(const std::string& unit);
    std::string bytes;
    std::vector<std::size_t> ends;
};

// True when `pieces` concatenate to `stream.bytes` and every piece ends on a unit boundary.
::testing::AssertionResult piecesAreWholeUnits(const std::vector<std::string>& pieces,
                                               const UnitStream& stream);

// Thread-safe record of everything a signal emitted. Attach it to a channel that is stopped
// before the collector goes away.
class Collector {
public:
    void attach(sigslot::signal<const RecvMsg&>& signal);
    std::vector<RecvMsg> messages() const;
    std::vector<RecvMsg> messagesFrom(uint16_t port) const;
    std::size_t bytesFrom(uint16_t port) const;
    std::size_t count() const;

private:
    mutable std::mutex _mutex;
    std::vector<RecvMsg> _messages;
    sigslot::scoped_connection _connection;
};

class StateCollector {
public:
    void attach(sigslot::signal<const std::string&, bool>& signal);
    std::vector<std::pair<std::string, bool>> states() const;
    bool waitFor(const std::string& name, bool open, std::size_t occurrence = 1) const;

private:
    mutable std::mutex _mutex;
    std::vector<std::pair<std::string, bool>> _states;
    sigslot::scoped_connection _connection;
};

// Blocking TCP client on 127.0.0.1 with deadline-bounded reads.
class TcpClient {
public:
    TcpClient() = default;
    ~TcpClient();
    TcpClient(const TcpClient&) = delete;
    TcpClient& operator=(const TcpClient&) = delete;

    bool connect(uint16_t port);
    uint16_t localPort() const;
    bool write(std::string_view bytes);
    // Writes in pieces of `pieceSize` bytes, each its own send() without Nagle delay.
    bool writeInPieces(std::string_view bytes, std::size_t pieceSize);
    std::optional<std::string> readExactly(std::size_t size,
                                           std::chrono::milliseconds limit = kDeadline);
    // True when the server closed the connection before `limit` (pending data is discarded).
    bool waitClosedByPeer(std::chrono::milliseconds limit = kDeadline);
    void close();

private:
    int _fd = -1;
};

// UDP socket bound to host:port (port 0: any).
class UdpPeer {
public:
    explicit UdpPeer(const std::string& host = "127.0.0.1", uint16_t port = 0);
    ~UdpPeer();
    UdpPeer(const UdpPeer&) = delete;
    UdpPeer& operator=(const UdpPeer&) = delete;

    bool bound() const { return _fd >= 0; }
    uint16_t port() const;
    bool sendTo(uint16_t port, std::string_view bytes);
    struct Datagram {
        std::string data;
        uint16_t fromPort;
    };
    std::optional<Datagram> receive(std::chrono::milliseconds limit = kDeadline);

private:
    int _fd = -1;
};

// A channel started on a free loopback port, with every received block collected. The
// process-wide addresses a test changes are set back afterwards.
template <typename Channel>
class StartedChannelTest : public ::testing::Test {
protected:
    void SetUp() override {
        collector.attach(channel.receivedData);
        ASSERT_TRUE(channel.init(0));
        ASSERT_NE(channel.port(), 0);
    }
    void TearDown() override {
        channel.stop();
        orla::centralcontrolnetwork::NetworkConfig::setListenAddress("127.0.0.1");
        orla::centralcontrolnetwork::NetworkConfig::setBroadcastAddress("");
    }

    Collector collector;  // declared first: outlives the channel's I/O thread
    Channel channel;
};

}  // namespace ocn_test
