#include "orlacentralcontrolnetwork/dataexchangechanneltcp.h"

#include <array>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include <tkspdlog/tklog.h>
#include <asio/buffer.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <asio/write.hpp>

#include "addresstext.h"
#include "boundary.h"
#include "frameassembler.h"
#include "iothread.h"
#include "orlacentralcontrolnetwork/networkconfig.h"
#include "outboundqueue.h"

namespace orla::centralcontrolnetwork {

namespace {

using asio::ip::tcp;

constexpr std::size_t kReadChunkSize = 16 * 1024;
// Accept errors such as running out of descriptors persist for a while; retrying at once
// would spin.
constexpr auto kAcceptRetryDelay = std::chrono::milliseconds(200);

struct Client {
    Client(tcp::socket s, uint16_t t, std::string h, uint16_t p, std::string local)
        : socket(std::move(s)), tag(t), host(std::move(h)), port(p), localHost(std::move(local)) {}

    std::string name() const { return host + ":" + std::to_string(port); }

    tcp::socket socket;
    const uint16_t tag;
    const std::string host;
    const uint16_t port;
    const std::string localHost;
    detail::OutboundQueue outbound{DataExchangeChannelTCP::kMaxPendingBytes};
    // Used on the I/O thread only.
    bool open = true;
    detail::FrameAssembler inbound;
    std::array<char, kReadChunkSize> chunk{};
    std::vector<std::string> inFlight;
};

using ClientPtr = std::shared_ptr<Client>;

}  // namespace

struct DataExchangeChannelTCP::Impl {
    explicit Impl(sigslot::signal<const RecvMsg&>& receivedSignal) : received(receivedSignal) {}

    bool start(uint16_t requestedPort);
    void stopRunning();
    void accept();
    void onAccepted(tcp::socket socket);
    uint16_t allocateTagLocked();
    void read(const ClientPtr& client);
    void deliver(const Client& client, std::string units);
    void write(const ClientPtr& client);
    void closeClient(const ClientPtr& client, const std::string& why);
    bool enqueue(const ClientPtr& client, const std::string& bytes);
    ClientPtr findClient(uint16_t tag) const;
    std::vector<ClientPtr> allClients() const;
    bool refuseOnIoThread(const char* operation) const;

    sigslot::signal<const RecvMsg&>& received;
    // Declared first so that it is destroyed last: the sockets below belong to its context.
    detail::IoThread io{"ocn-tcp"};
    tcp::acceptor acceptor{io.context()};
    asio::steady_timer acceptRetry{io.context()};
    std::mutex lifecycle;  // serialises init and stop
    std::atomic<uint16_t> boundPort{0};

    mutable std::mutex clientsMutex;
    std::map<uint16_t, ClientPtr> clients;
    uint16_t lastTag = 0;
};

bool DataExchangeChannelTCP::Impl::start(uint16_t requestedPort) {
    const std::string listenAddress = NetworkConfig::listenAddress();
    asio::error_code ec;
    const auto address = asio::ip::make_address(listenAddress, ec);
    if (ec) {
        TK_ERROR("TCP channel: invalid listen address '{}': {}", listenAddress, ec.message());
        return false;
    }
    const tcp::endpoint endpoint(address, requestedPort);
    acceptor.open(endpoint.protocol(), ec);
    if (!ec) {
        // Lets a restarted service bind while old connections linger in TIME_WAIT.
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
    if (ec) {
        TK_ERROR("TCP channel: cannot listen on {}:{}: {}", listenAddress, requestedPort,
                 ec.message());
        asio::error_code ignored;
        acceptor.close(ignored);
        return false;
    }
    accept();
    if (!io.start()) {
        asio::error_code ignored;
        acceptor.close(ignored);
        return false;
    }
    boundPort = local.port();
    TK_INFO("TCP channel: listening on {}:{}", listenAddress, local.port());
    return true;
}

void DataExchangeChannelTCP::Impl::stopRunning() {
    const uint16_t wasPort = boundPort.exchange(0);
    io.stop([this] {
        asio::error_code ignored;
        acceptor.close(ignored);
        acceptRetry.cancel();
        for (const auto& client : allClients()) {
            closeClient(client, "disconnected: channel stopped");
        }
    });
    if (wasPort != 0) {
        TK_INFO("TCP channel: stopped listening on port {}", wasPort);
    }
}

void DataExchangeChannelTCP::Impl::accept() {
    acceptor.async_accept([this](const asio::error_code& ec, tcp::socket socket) {
        if (!acceptor.is_open() || ec == asio::error::operation_aborted) {
            return;
        }
        if (ec) {
            TK_WARN("TCP channel: accepting a client failed: {}", ec.message());
            acceptRetry.expires_after(kAcceptRetryDelay);
            acceptRetry.async_wait([this](const asio::error_code& waitEc) {
                if (!waitEc && acceptor.is_open()) {
                    accept();
                }
            });
            return;
        }
        onAccepted(std::move(socket));
        accept();
    });
}

void DataExchangeChannelTCP::Impl::onAccepted(tcp::socket socket) {
    asio::error_code ec;
    const auto peer = socket.remote_endpoint(ec);
    const auto local = socket.local_endpoint(ec);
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
    read(client);
}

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
    return 0;
}

void DataExchangeChannelTCP::Impl::read(const ClientPtr& client) {
    client->socket.async_read_some(
        asio::buffer(client->chunk), [this, client](const asio::error_code& ec, std::size_t n) {
            if (!client->open) {
                return;
            }
            if (ec) {
                closeClient(client, ec == asio::error::eof ? std::string("disconnected")
                                                           : "disconnected: " + ec.message());
                return;
            }
            std::string units = client->inbound.push({client->chunk.data(), n});
            if (!units.empty()) {
                deliver(*client, std::move(units));
            }
            if (client->open) {
                read(client);
            }
        });
}

void DataExchangeChannelTCP::Impl::deliver(const Client& client, std::string units) {
    RecvMsg message;
    message.data = std::move(units);
    message.connectionTag = client.tag;
    message.address.host = client.host;
    message.address.port = client.port;
    message.address.channelType = static_cast<int32_t>(ChannelType::Tcp);
    message.address.connectionTag = client.tag;
    message.address.localHost = client.localHost;
    detail::emitGuarded("TCP channel receivedData slot", received, message);
}

void DataExchangeChannelTCP::Impl::write(const ClientPtr& client) {
    client->inFlight = client->outbound.takeBatch();
    if (client->inFlight.empty()) {
        return;
    }
    std::vector<asio::const_buffer> buffers;
    buffers.reserve(client->inFlight.size());
    for (const auto& bytes : client->inFlight) {
        buffers.push_back(asio::buffer(bytes));
    }
    asio::async_write(client->socket, buffers,
                      [this, client](const asio::error_code& ec, std::size_t n) {
                          client->inFlight.clear();
                          if (ec) {
                              closeClient(client, "dropped: writing failed: " + ec.message());
                              return;
                          }
                          if (client->outbound.finishBatch(n)) {
                              write(client);
                          }
                      });
}

void DataExchangeChannelTCP::Impl::closeClient(const ClientPtr& client, const std::string& why) {
    if (!client->open) {
        return;
    }
    client->open = false;
    client->outbound.close();
    asio::error_code ignored;
    client->socket.close(ignored);
    {
        std::lock_guard lock(clientsMutex);
        const auto it = clients.find(client->tag);
        if (it != clients.end() && it->second == client) {
            clients.erase(it);
        }
    }
    if (client->inbound.pendingBytes() > 0) {
        TK_DEBUG("TCP channel: discarding {} bytes of an incomplete frame from {}",
                 client->inbound.pendingBytes(), client->name());
    }
    client->inbound.clear();
    TK_INFO("TCP channel: client {} (tag {}) {}", client->name(), client->tag, why);
}

bool DataExchangeChannelTCP::Impl::enqueue(const ClientPtr& client, const std::string& bytes) {
    switch (client->outbound.push(bytes)) {
        case detail::OutboundQueue::Push::Queued:
            return true;
        case detail::OutboundQueue::Push::StartWrite:
            asio::post(io.context(), [this, client] { write(client); });
            return true;
        case detail::OutboundQueue::Push::OverCap:
            TK_WARN(
                "TCP channel: client {} is not reading: more than {} bytes would be pending; "
                "disconnecting it",
                client->name(), kMaxPendingBytes);
            asio::post(io.context(),
                       [this, client] { closeClient(client, "dropped: too much unsent data"); });
            return false;
        case detail::OutboundQueue::Push::Closed:
            break;
    }
    return false;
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

bool DataExchangeChannelTCP::Impl::refuseOnIoThread(const char* operation) const {
    // Waiting for the I/O thread from the I/O thread would never end.
    if (io.inThisThread()) {
        TK_ERROR("TCP channel: {}() called from a receivedData slot; ignored", operation);
        return true;
    }
    return false;
}

DataExchangeChannelTCP::DataExchangeChannelTCP() : _impl(std::make_unique<Impl>(receivedData)) {}

DataExchangeChannelTCP::~DataExchangeChannelTCP() {
    stop();
}

bool DataExchangeChannelTCP::init(uint16_t port) {
    return detail::callGuarded("TCP channel init", false, [&] {
        if (_impl->refuseOnIoThread("init")) {
            return false;
        }
        std::lock_guard lock(_impl->lifecycle);
        _impl->stopRunning();
        return _impl->start(port);
    });
}

uint16_t DataExchangeChannelTCP::port() const {
    return _impl->boundPort.load();
}

bool DataExchangeChannelTCP::send(const std::string& bytes, const ProtocolAddress& address) {
    return detail::callGuarded("TCP channel send", false, [&] {
        const auto client = _impl->findClient(address.connectionTag);
        if (!client || client->host != address.host ||
            client->port != static_cast<uint16_t>(address.port)) {
            TK_DEBUG("TCP channel: no client {}:{} with tag {}; {} bytes not sent", address.host,
                     static_cast<uint16_t>(address.port), address.connectionTag, bytes.size());
            return false;
        }
        return _impl->enqueue(client, bytes);
    });
}

bool DataExchangeChannelTCP::send(const std::string& bytes, uint16_t /*port*/) {
    return broadcastDirectly(bytes);
}

bool DataExchangeChannelTCP::stop() {
    return detail::callGuarded("TCP channel stop", false, [&] {
        if (_impl->refuseOnIoThread("stop")) {
            return false;
        }
        std::lock_guard lock(_impl->lifecycle);
        _impl->stopRunning();
        return true;
    });
}

bool DataExchangeChannelTCP::broadcastSendData(const std::string& bytes, uint16_t port) {
    TK_DEBUG("TCP channel: broadcastSendData ({} bytes, port {}) is a UDP operation", bytes.size(),
             port);
    return false;
}

bool DataExchangeChannelTCP::broadcast(const std::string& bytes, const std::string& host,
                                       uint16_t port) {
    return detail::callGuarded("TCP channel broadcast", false, [&] {
        bool all = true;
        for (const auto& client : _impl->allClients()) {
            if (!host.empty() && client->host == host && client->port == port) {
                continue;
            }
            all = _impl->enqueue(client, bytes) && all;
        }
        return all;
    });
}

bool DataExchangeChannelTCP::broadcastDirectly(const std::string& bytes) {
    return broadcast(bytes, std::string(), 0);
}

std::size_t DataExchangeChannelTCP::connectionCount() const {
    return detail::callGuarded("TCP channel connectionCount", std::size_t{0}, [&] {
        std::lock_guard lock(_impl->clientsMutex);
        return _impl->clients.size();
    });
}

}  // namespace orla::centralcontrolnetwork
