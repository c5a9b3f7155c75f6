/*
 * Runs a TCP listening server whose accepted connections each become a Client and are stored under
 * a 16-bit tag. Received bytes are cut into whole frame units by readUnits and handed on by
 * deliver() with the client's address and tag. Outgoing data goes through enqueue() into each
 * client's bounded outbound queue. clientsMutex guards the tag map, because send, broadcast and
 * connectionCount run on other threads while accept and close run on the I/O thread. A read error,
 * a write error, an overfull queue and closeAll all end in closeClient, which removes the client
 * from the map.
 */
#include "orlacentralcontrolnetwork/dataexchangechanneltcp.h"

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include <tkspdlog/tklog.h>
#include <asio/ip/tcp.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>

#include "addresstext.h"
#include "boundary.h"
#include "socketendpoint.h"
#include "streampeer.h"

namespace orla::centralcontrolnetwork {

namespace {

using asio::ip::tcp;

constexpr const char* kTcpName = "TCP channel";
// Size of each read from a client socket, passed to StreamPeer as its read chunk size.
constexpr std::size_t kTcpReadChunkSize = 16 * 1024;
// Accept errors such as running out of descriptors persist for a while; retrying at once
// would spin.
constexpr auto kAcceptRetryDelay = std::chrono::milliseconds(200);

// Peer state for one accepted connection. The identity fields are fixed at accept time, so they
// can be read from other threads without the clients mutex.
struct Client : detail::StreamPeer<tcp::socket, kTcpReadChunkSize> {
    // A full outbound queue closes the connection rather than blocking the sender. The limit is
    // kMaxPendingBytes.
    Client(tcp::socket s, uint16_t t, std::string h, uint16_t p, std::string local)
        : StreamPeer(DataExchangeChannelTCP::kMaxPendingBytes,
                     detail::OutboundQueue::WhenFull::Close, std::move(s)),
          tag(t),
          host(std::move(h)),
          port(p),
          localHost(std::move(local)) {}

    // Formats as host:port. It is used in log lines and does not include the tag.
    std::string name() const { return host + ":" + std::to_string(port); }

    // Key in the clients map and the connectionTag that send() must match. Its value is never 0.
    const uint16_t tag;
    const std::string host;
    const uint16_t port;
    // Text of the local address the connection arrived on. It is copied into every RecvMsg as
    // localHost.
    const std::string localHost;
};

using ClientPtr = std::shared_ptr<Client>;

}  // namespace

struct DataExchangeChannelTCP::Impl : detail::SocketEndpoint {
    Impl() : SocketEndpoint(ChannelType::Tcp, kTcpName, "ocn-tcp") {}

    uint16_t open(const asio::ip::address& address, uint16_t port, asio::error_code& ec) override;
    void closeAll() override;
    void accept();
    void onAccepted(tcp::socket socket);
    uint16_t allocateTagLocked();
    void deliverFrom(const Client& client, std::string units) const;
    void closeClient(const ClientPtr& client, const std::string& why);
    bool enqueue(const ClientPtr& client, const std::string& bytes);
    ClientPtr findClient(uint16_t tag) const;
    std::vector<ClientPtr> allClients() const;

    tcp::acceptor acceptor{io.context()};
    asio::steady_timer acceptRetry{io.context()};

    mutable std::mutex clientsMutex;
    std::map<uint16_t, ClientPtr> clients;
    // Last tag handed out. allocateTagLocked carries on from here.
    uint16_t lastTag = 0;
};

// Opens, configures, binds and listens in order, stopping at the first error. It returns the bound
// port, so a request for port 0 reports the port the system picked.
uint16_t DataExchangeChannelTCP::Impl::open(const asio::ip::address& address, uint16_t port,
                                            asio::error_code& ec) {
    const tcp::endpoint endpoint(address, port);
    acceptor.open(endpoint.protocol(), ec);
    if (!ec) {
        // Lets a restarted service bind while old connections linger in TIME_WAIT; Linux still
        // refuses a second listener on the port.
        acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
    }
    if (!ec) {
        acceptor.bind(endpoint, ec);
    }
    if (!ec) {
        acceptor.listen(asio::socket_base::max_listen_connections, ec);
    }
    tcp::endpoint local;
    if (!ec) {
        local = acceptor.local_endpoint(ec);
    }
    // On failure the acceptor is closed again and 0 is returned, with the cause left in ec.
    if (ec) {
        asio::error_code ignored;
        acceptor.close(ignored);
        return 0;
    }
    // Starts the accept loop only once listening has succeeded.
    accept();
    return local.port();
}

// Closing the acceptor and cancelling the retry timer stops the accept loop. Each client is then
// shut down, so the I/O context has nothing left pending.
void DataExchangeChannelTCP::Impl::closeAll() {
    asio::error_code ignored;
    acceptor.close(ignored);
    acceptRetry.cancel();
    // Works on a copy of the clients, because closeClient takes clientsMutex and erases map
    // entries.
    for (const auto& client : allClients()) {
        closeClient(client, "disconnected: channel stopped");
    }
}

void DataExchangeChannelTCP::Impl::accept() {
    acceptor.async_accept([this](const asio::error_code& ec, tcp::socket socket) {
        // A closed acceptor or a cancelled accept means the channel is stopping, so the loop is
        // not re-armed.
        if (!acceptor.is_open() || ec == asio::error::operation_aborted) {
            return;
        }
        if (ec) {
            TK_WARN("TCP channel: accepting a client failed: {}", ec.message());
            // A failed accept re-arms after kAcceptRetryDelay on the timer instead of at once. The
            // wait also gives up when the acceptor was closed meanwhile.
            acceptRetry.expires_after(kAcceptRetryDelay);
            acceptRetry.async_wait([this](const asio::error_code& waitEc) {
                if (!waitEc && acceptor.is_open()) {
                    accept();
                }
            });
            return;
        }
        onAccepted(std::move(socket));
        // Re-arms right after handing off the socket, so only one async_accept is outstanding at a
        // time.
        accept();
    });
}

void DataExchangeChannelTCP::Impl::onAccepted(tcp::socket socket) {
    asio::error_code ec;
    const auto peer = socket.remote_endpoint(ec);
    const auto local = socket.local_endpoint(ec);
    // Only the result of the local_endpoint call is checked here.
    if (ec) {
        TK_DEBUG("TCP channel: client left before it was served: {}", ec.message());
        return;
    }
    // Control traffic is request/answer: small writes must not wait for Nagle.
    socket.set_option(tcp::no_delay(true), ec);
    ClientPtr client;
    {
        std::lock_guard lock(clientsMutex);
        const uint16_t tag = allocateTagLocked();
        // Tag 0 means all 65535 tags are in use. The socket is then dropped when this function
        // returns.
        if (tag == 0) {
            TK_WARN("TCP channel: no free connection tag; refusing {}:{}",
                    detail::hostText(peer.address()), peer.port());
            return;
        }
        client = std::make_shared<Client>(std::move(socket), tag, detail::hostText(peer.address()),
                                          peer.port(), detail::hostText(local.address()));
        clients.emplace(tag, client);
    }
    TK_INFO("TCP channel: client {} connected (tag {})", client->name(), client->tag);
    // Reads run until an error. Each batch of complete units is delivered, and end-of-file logs as
    // a plain "disconnected".
    detail::readUnits(
        client, [this, client](std::string units) { deliverFrom(*client, std::move(units)); },
        [this, client](const asio::error_code& readEc) {
            closeClient(client, readEc == asio::error::eof ? std::string("disconnected")
                                                           : "disconnected: " + readEc.message());
        });
}

// Must be called with clientsMutex held. Example: with lastTag 65535 the increment wraps to 0,
// which is skipped to 1.
uint16_t DataExchangeChannelTCP::Impl::allocateTagLocked() {
    // Tags keep counting up so that a tag is not reused right after its client left: a late
    // answer addressed to the old client must not reach a new one.
    for (unsigned attempt = 0; attempt < 0xFFFF; ++attempt) {
        ++lastTag;
        if (lastTag == 0) {
            lastTag = 1;
        }
        if (clients.count(lastTag) == 0) {
            return lastTag;
        }
    }
    // Reached only after every one of the 65535 nonzero tags was found in use.
    return 0;
}

// Builds one RecvMsg per batch of units. The tag is set both on the message and in its address, so
// an answer addressed back to it reaches this connection through send().
void DataExchangeChannelTCP::Impl::deliverFrom(const Client& client, std::string units) const {
    RecvMsg message;
    message.data = std::move(units);
    message.connectionTag = client.tag;
    message.address.host = client.host;
    message.address.port = client.port;
    message.address.channelType = static_cast<int32_t>(ChannelType::Tcp);
    message.address.connectionTag = client.tag;
    message.address.localHost = client.localHost;
    deliver(message);
}

// Only the call for which shutDown reports true goes on to unregister and log, so repeated closes
// of one client have no further effect.
void DataExchangeChannelTCP::Impl::closeClient(const ClientPtr& client, const std::string& why) {
    if (!detail::shutDown(*client, kTcpName, client->name())) {
        return;
    }
    {
        std::lock_guard lock(clientsMutex);
        const auto it = clients.find(client->tag);
        // Erases only if the entry still holds this very client, so a different client stored
        // under the same tag is left in place.
        if (it != clients.end() && it->second == client) {
            clients.erase(it);
        }
    }
    TK_INFO("TCP channel: client {} (tag {}) {}", client->name(), client->tag, why);
}

// Failures close the client. A full queue logs a warning and posts the close to the I/O context
// instead of closing inside queueWrite.
bool DataExchangeChannelTCP::Impl::enqueue(const ClientPtr& client, const std::string& bytes) {
    return detail::queueWrite(
        io.context(), client, bytes,
        [this, client](const asio::error_code& ec) {
            closeClient(client, "dropped: writing failed: " + ec.message());
        },
        [this, &client] {
            TK_WARN(
                "TCP channel: client {} is not reading: more than {} bytes would be pending; "
                "disconnecting it",
                client->name(), kMaxPendingBytes);
            asio::post(io.context(),
                       [this, client] { closeClient(client, "dropped: too much unsent data"); });
        });
}

ClientPtr DataExchangeChannelTCP::Impl::findClient(uint16_t tag) const {
    std::lock_guard lock(clientsMutex);
    const auto it = clients.find(tag);
    return it == clients.end() ? nullptr : it->second;
}

std::vector<ClientPtr> DataExchangeChannelTCP::Impl::allClients() const {
    std::lock_guard lock(clientsMutex);
    std::vector<ClientPtr> all;
    all.reserve(clients.size());
    for (const auto& entry : clients) {
        all.push_back(entry.second);
    }
    return all;
}

DataExchangeChannelTCP::DataExchangeChannelTCP() : NetworkChannel(std::make_unique<Impl>()) {}

// The cast is valid because the constructor always gives NetworkChannel an Impl.
DataExchangeChannelTCP::Impl& DataExchangeChannelTCP::impl() const {
    return static_cast<Impl&>(endpoint());
}

bool DataExchangeChannelTCP::send(const std::string& bytes, const ProtocolAddress& address) {
    return TK::callGuarded("TCP channel send", false, [&] {
        // The tag alone is not enough: host and port must also match the stored client, so a stale
        // address is refused.
        const auto client = impl().findClient(address.connectionTag);
        if (!client || client->host != address.host ||
            client->port != static_cast<uint16_t>(address.port)) {
            TK_DEBUG("TCP channel: no client {}:{} with tag {}; {} bytes not sent", address.host,
                     static_cast<uint16_t>(address.port), address.connectionTag, bytes.size());
            return false;
        }
        return impl().enqueue(client, bytes);
    });
}

// Ignores the port and sends to every connected client.
bool DataExchangeChannelTCP::send(const std::string& bytes, uint16_t /*port*/) {
    return broadcastDirectly(bytes);
}

// Always fails, because broadcasting to a port belongs to the UDP channel.
bool DataExchangeChannelTCP::broadcastSendData(const std::string& bytes, uint16_t port) {
    TK_DEBUG("TCP channel: broadcastSendData ({} bytes, port {}) is a UDP operation", bytes.size(),
             port);
    return false;
}

bool DataExchangeChannelTCP::broadcast(const std::string& bytes, const std::string& host,
                                       uint16_t port) {
    return TK::callGuarded("TCP channel broadcast", false, [&] {
        bool all = true;
        for (const auto& client : impl().allClients()) {
            // An empty host excludes nobody. Otherwise the one client with that host and port is
            // skipped.
            if (!host.empty() && client->host == host && client->port == port) {
                continue;
            }
            // enqueue is evaluated first, so every client is still tried after one fails. The
            // result is true only if all succeeded.
            all = impl().enqueue(client, bytes) && all;
        }
        return all;
    });
}

bool DataExchangeChannelTCP::broadcastDirectly(const std::string& bytes) {
    // An empty host means no client is excluded.
    return broadcast(bytes, std::string(), 0);
}

std::size_t DataExchangeChannelTCP::connectionCount() const {
    return TK::callGuarded("TCP channel connectionCount", std::size_t{0}, [&] {
        std::lock_guard lock(impl().clientsMutex);
        return impl().clients.size();
    });
}

}  // namespace orla::centralcontrolnetwork
