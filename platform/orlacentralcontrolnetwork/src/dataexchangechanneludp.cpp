/*
 * Runs one bound UDP socket that receives datagrams asynchronously on the I/O thread and delivers
 * each one as a RecvMsg. Sending happens on the caller's thread through the raw descriptor sendFd,
 * guarded by sendMutex against closeAll clearing it. Unicast send and broadcastSendData both go
 * through sendTo. The broadcast variant turns SO_BROADCAST on for a single datagram, aimed at the
 * configured broadcast address. The TCP-only operations log and return false.
 */
#include "orlacentralcontrolnetwork/dataexchangechanneludp.h"

#include <array>
#include <cerrno>
#include <memory>
#include <mutex>
#include <system_error>

#include <poll.h>
#include <sys/socket.h>

#include <tkspdlog/tklog.h>
#include <asio/buffer.hpp>
#include <asio/ip/udp.hpp>

#include "addresstext.h"
#include "boundary.h"
#include "orlacentralcontrolnetwork/networkconfig.h"
#include "socketendpoint.h"

namespace orla::centralcontrolnetwork {

namespace {

using asio::ip::udp;

// Largest UDP payload over IPv4.
constexpr std::size_t kMaxDatagramSize = 65507;
// A full socket send buffer drains quickly; give up after this long.
constexpr int kSendBufferWaitMs = 100;
// Together with kSendBufferWaitMs this bounds a send on a full buffer to about 10 × 100 ms of
// waiting. EINTR retries also use up attempts.
constexpr int kSendAttempts = 10;

// Turns an errno value into its message text.
std::string errorText(int error) {
    return std::error_code(error, std::generic_category()).message();
}

}  // namespace

struct DataExchangeChannelUDP::Impl : detail::SocketEndpoint {
    Impl() : SocketEndpoint(ChannelType::Udp, "UDP channel", "ocn-udp") {}

    uint16_t open(const asio::ip::address& address, uint16_t port, asio::error_code& ec) override;
    void closeAll() override;
    void receive();
    bool sendTo(const std::string& bytes, const std::string& host, uint16_t port, bool toBroadcast);

    udp::socket socket{io.context()};
    // Used on the I/O thread only.
    std::array<char, kMaxDatagramSize + 1> buffer{};
    // Filled by async_receive_from with the source of the current datagram.
    udp::endpoint sender;
    std::string localHost;  // written by open() before receiving begins

    // Senders on other threads use the descriptor directly: the asio socket object belongs to
    // the I/O thread. The mutex keeps the descriptor from being closed under a sender.
    std::mutex sendMutex;
    // -1 means not bound. sendTo refuses to send while it holds this value.
    int sendFd = -1;
    // Records whether the socket is IPv6, so IPv4 destinations can be mapped before sending.
    bool ipv6 = false;
};

// Binds and returns the actual local port, so a request for port 0 reports the chosen port. On any
// error it closes the socket and returns 0.
uint16_t DataExchangeChannelUDP::Impl::open(const asio::ip::address& address, uint16_t port,
                                            asio::error_code& ec) {
    // No address reuse: with it, Linux lets a second server bind the same port and hands it
    // some of the datagrams meant for this one.
    const udp::endpoint endpoint(address, port);
    socket.open(endpoint.protocol(), ec);
    if (!ec) {
        socket.bind(endpoint, ec);
    }
    udp::endpoint local;
    if (!ec) {
        local = socket.local_endpoint(ec);
    }
    if (ec) {
        asio::error_code ignored;
        socket.close(ignored);
        return 0;
    }
    {
        std::lock_guard lock(sendMutex);
        // The descriptor is published under the lock before receive() starts, so senders only see
        // a fully bound socket.
        sendFd = socket.native_handle();
        ipv6 = address.is_v6();
    }
    localHost = detail::hostText(local.address());
    receive();
    return local.port();
}

// Clears sendFd and closes the socket under the same lock, so no sendto can run on a descriptor
// being closed.
void DataExchangeChannelUDP::Impl::closeAll() {
    std::lock_guard lock(sendMutex);
    sendFd = -1;
    asio::error_code ignored;
    socket.close(ignored);
}

void DataExchangeChannelUDP::Impl::receive() {
    socket.async_receive_from(
        asio::buffer(buffer), sender, [this](const asio::error_code& ec, std::size_t n) {
            // After close or cancellation the loop ends without re-arming.
            if (!socket.is_open() || ec == asio::error::operation_aborted) {
                return;
            }
            if (ec) {
                // Errors reported for earlier datagrams (e.g. ICMP unreachable) do not
                // concern the next one.
                TK_DEBUG("UDP channel: receiving failed: {}", ec.message());
            } else if (n > kMaxDatagramSize) {
                TK_WARN("UDP channel: datagram from {}:{} too large; dropped",
                        detail::hostText(sender.address()), sender.port());
            } else {
                RecvMsg message;
                // Copies exactly n bytes. The buffer is reused by the next receive.
                message.data.assign(buffer.data(), n);
                message.address.host = detail::hostText(sender.address());
                message.address.port = sender.port();
                message.address.channelType = static_cast<int32_t>(ChannelType::Udp);
                message.address.localHost = localHost;
                deliver(message);
            }
            // Re-arms after every outcome, error or drop included, as long as the socket is open.
            if (socket.is_open()) {
                receive();
            }
        });
}

// Parses and checks the destination before taking the lock. The send itself then runs with
// sendMutex held, so closeAll waits for it to finish.
bool DataExchangeChannelUDP::Impl::sendTo(const std::string& bytes, const std::string& host,
                                          uint16_t port, bool toBroadcast) {
    asio::error_code ec;
    auto address = asio::ip::make_address(host, ec);
    // Port 0 is refused as a destination.
    if (ec || port == 0) {
        TK_WARN("UDP channel: invalid destination '{}':{}; {} bytes not sent", host, port,
                bytes.size());
        return false;
    }
    std::lock_guard lock(sendMutex);
    if (sendFd < 0) {
        TK_WARN("UDP channel: not bound; {} bytes for {}:{} not sent", bytes.size(), host, port);
        return false;
    }
    if (ipv6 && address.is_v4()) {
        address = asio::ip::make_address_v6(asio::ip::v4_mapped, address.to_v4());
    }
    const udp::endpoint destination(address, port);
    // Broadcasting is allowed for this one datagram only, so that a plain send to a broadcast
    // address by mistake fails instead of flooding the network.
    const int broadcastOn = toBroadcast ? 1 : 0;
    if (toBroadcast &&
        ::setsockopt(sendFd, SOL_SOCKET, SO_BROADCAST, &broadcastOn, sizeof broadcastOn) != 0) {
        TK_WARN("UDP channel: cannot enable broadcasting: {}", errorText(errno));
        return false;
    }
    ssize_t sent = -1;
    int error = 0;
    // EINTR retries at once. EAGAIN or EWOULDBLOCK waits up to 100 ms for the socket to become
    // writable, then retries. Any other result ends the loop.
    for (int attempt = 0; attempt < kSendAttempts; ++attempt) {
        sent = ::sendto(sendFd, bytes.data(), bytes.size(), MSG_NOSIGNAL, destination.data(),
                        static_cast<socklen_t>(destination.size()));
        error = sent < 0 ? errno : 0;
        if (error == EINTR) {
            continue;
        }
        if (error != EAGAIN && error != EWOULDBLOCK) {
            break;
        }
        // The descriptor is non-blocking because the I/O thread reads it asynchronously.
        pollfd waitWritable{sendFd, POLLOUT, 0};
        ::poll(&waitWritable, 1, kSendBufferWaitMs);
    }
    // Broadcasting is switched back off whether or not the send succeeded.
    if (toBroadcast) {
        const int off = 0;
        ::setsockopt(sendFd, SOL_SOCKET, SO_BROADCAST, &off, sizeof off);
    }
    // A short write counts as failure. With error 0 it is reported as a partial datagram.
    if (sent < 0 || static_cast<std::size_t>(sent) != bytes.size()) {
        TK_WARN("UDP channel: sending {} bytes to {}:{} failed: {}", bytes.size(), host, port,
                error != 0 ? errorText(error) : std::string("partial datagram"));
        return false;
    }
    return true;
}

DataExchangeChannelUDP::DataExchangeChannelUDP() : NetworkChannel(std::make_unique<Impl>()) {}

DataExchangeChannelUDP::Impl& DataExchangeChannelUDP::impl() const {
    return static_cast<Impl&>(endpoint());
}

bool DataExchangeChannelUDP::send(const std::string& bytes, const ProtocolAddress& address) {
    return TK::callGuarded("UDP channel send", false, [&] {
        // Sends a plain, non-broadcast datagram. The port is narrowed to 16 bits.
        return impl().sendTo(bytes, address.host, static_cast<uint16_t>(address.port), false);
    });
}

bool DataExchangeChannelUDP::send(const std::string& bytes, uint16_t port) {
    // Sending by port alone means broadcasting to it.
    return broadcastSendData(bytes, port);
}

bool DataExchangeChannelUDP::broadcastSendData(const std::string& bytes, uint16_t port) {
    return TK::callGuarded("UDP channel broadcastSendData", false, [&] {
        // An empty configured address means broadcasting is not set up, and nothing is sent.
        const std::string address = NetworkConfig::broadcastAddress();
        if (address.empty()) {
            TK_WARN(
                "UDP channel: no UDP broadcast address configured; {} bytes for port {} not "
                "sent",
                bytes.size(), port);
            return false;
        }
        return impl().sendTo(bytes, address, port, true);
    });
}

bool DataExchangeChannelUDP::broadcast(const std::string& bytes, const std::string& host,
                                       uint16_t port) {
    TK_DEBUG("UDP channel: broadcast ({} bytes, except {}:{}) is a TCP operation", bytes.size(),
             host, port);
    return false;
}

bool DataExchangeChannelUDP::broadcastDirectly(const std::string& bytes) {
    TK_DEBUG("UDP channel: broadcastDirectly ({} bytes) is a TCP operation", bytes.size());
    return false;
}

}  // namespace orla::centralcontrolnetwork
