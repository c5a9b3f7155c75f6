#include "runtime/zmqtransport.h"

#include <array>
#include <charconv>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <QSocketNotifier>
#include <QTimer>

#include <tkspdlog/tklog.h>
#include <zmq.hpp>
#include <zmq_addon.hpp>

namespace vireo::host::detail {

namespace {

// First frame of every message: what the rest is. Versioned, so that a media server of another
// release is told apart from garbage.
constexpr std::string_view kCallKind = "vireo.call.1";
constexpr std::string_view kHelloKind = "vireo.hello.1";
// A peer that is away is retried this often at first, backing off to the maximum.
constexpr int kReconnectMs = 100;
constexpr int kReconnectMaxMs = 2000;
// Messages queued towards one connected peer before sends to it fail.
constexpr int kSendQueueLimit = 1000;
const int32_t kDefaultHelloMs = RemoteCallOptions{}.helloIntervalMs;

std::string endpointOf(const std::string& host, uint16_t port) {
    // IPv6 literals need brackets in a ZeroMQ endpoint.
    const bool v6 = host.find(':') != std::string::npos;
    return "tcp://" + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

// Port 0 asks for any free port.
std::string bindEndpointOf(const std::string& host, uint16_t port) {
    const std::string endpoint = endpointOf(host, port);
    return port != 0 ? endpoint : endpoint.substr(0, endpoint.size() - 1) + "*";
}

std::optional<uint16_t> portOf(std::string_view text) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value == 0 || value > 65535) {
        return std::nullopt;
    }
    return static_cast<uint16_t>(value);
}

// Every socket closes at once and never holds the process or a send back.
void configure(zmq::socket_t& socket) {
    socket.set(zmq::sockopt::linger, 0);
    socket.set(zmq::sockopt::sndhwm, kSendQueueLimit);
    socket.set(zmq::sockopt::reconnect_ivl, kReconnectMs);
    socket.set(zmq::sockopt::reconnect_ivl_max, kReconnectMaxMs);
}

}  // namespace

struct ZmqTransport::Impl {
    explicit Impl(Deliver d) : deliver(std::move(d)) {}

    // Under mutex. A DEALER that only queues to completed connections, so a send to a peer
    // that is away fails at once instead of waiting for it in a queue.
    zmq::socket_t connectPeer(const std::string& endpoint) {
        zmq::socket_t dealer(*context, zmq::socket_type::dealer);
        configure(dealer);
        dealer.set(zmq::sockopt::immediate, 1);
        dealer.connect(endpoint);
        return dealer;
    }

    // Under mutex.
    static bool send(zmq::socket_t& socket, std::string_view kind, std::string_view name,
                     std::string_view payload) {
        std::array<zmq::const_buffer, 3> parts{zmq::buffer(kind), zmq::buffer(name),
                                               zmq::buffer(payload)};
        try {
            return zmq::send_multipart(socket, parts, zmq::send_flags::dontwait).has_value();
        } catch (const zmq::error_t& e) {
            TK_DEBUG("remote send failed: {}", e.what());
            return false;
        }
    }

    // Host thread, from the hello timer: lets the primary learn (again) where we listen.
    void sayHello() {
        std::lock_guard lock(mutex);
        const auto it = peers.find(primaryEndpoint);
        if (it != peers.end()) {
            send(it->second, kHelloKind, {}, std::to_string(boundPort));
        }
    }

    // Host thread. ZMQ_FD only signals a change of state (edge-triggered): every
    // notification must drain the inbox until ZMQ_EVENTS says nothing is left, or the next
    // message would never be noticed.
    void drain() {
        for (;;) {
            std::vector<zmq::message_t> parts;
            {
                std::lock_guard lock(mutex);
                if (!inbox || !(inbox->get(zmq::sockopt::events) & ZMQ_POLLIN)) {
                    return;
                }
                try {
                    if (!zmq::recv_multipart(*inbox, std::back_inserter(parts),
                                             zmq::recv_flags::dontwait)) {
                        return;
                    }
                } catch (const zmq::error_t& e) {
                    TK_WARN("remote receive failed: {}", e.what());
                    return;
                }
            }
            handle(parts);
        }
    }

    // Host thread. parts: the sender's routing id, then what its DEALER sent.
    void handle(std::vector<zmq::message_t>& parts) {
        if (parts.size() != 4) {
            TK_DEBUG("remote message of {} parts ignored", parts.size());
            return;
        }
        const std::string_view kind = parts[1].to_string_view();
        if (kind == kCallKind) {
            deliver(parts[2].to_string(), parts[3].to_string());
        } else if (kind == kHelloKind) {
            learn(parts[3]);
        } else {
            TK_DEBUG("remote message of unknown kind ignored ({} bytes)", kind.size());
        }
    }

    // Host thread: a peer told us the port of its inbox; its address is where the hello
    // came from.
    void learn(zmq::message_t& hello) {
        const auto port = portOf(hello.to_string_view());
        const char* address = nullptr;
        try {
            address = hello.gets("Peer-Address");
        } catch (const zmq::error_t&) {
            address = nullptr;
        }
        if (!port || !address) {
            TK_DEBUG("remote hello without a usable address ignored");
            return;
        }
        const std::string endpoint = endpointOf(address, *port);
        std::lock_guard lock(mutex);
        if (!context || peers.count(endpoint) != 0) {
            return;
        }
        try {
            peers.emplace(endpoint, connectPeer(endpoint));
            TK_INFO("remote calls: peer {} joined", endpoint);
        } catch (const zmq::error_t& e) {
            TK_WARN("remote calls: cannot connect to peer {}: {}", endpoint, e.what());
        }
    }

    const Deliver deliver;
    // Guards every socket: ZeroMQ sockets are not thread-safe, and calls come from any thread.
    mutable std::mutex mutex;
    std::unique_ptr<zmq::context_t> context;
    std::unique_ptr<zmq::socket_t> inbox;
    uint16_t boundPort = 0;
    std::string primaryEndpoint;
    // Outgoing sockets by the endpoint of the peer's inbox.
    std::map<std::string, zmq::socket_t> peers;
    // Host thread.
    std::unique_ptr<QSocketNotifier> notifier;
    std::unique_ptr<QTimer> helloTimer;
};

ZmqTransport::ZmqTransport(Deliver deliver) : _impl(std::make_unique<Impl>(std::move(deliver))) {}

ZmqTransport::~ZmqTransport() {
    stop();
}

bool ZmqTransport::start(const RemoteCallOptions& options) {
    stop();
    const bool secondary = !options.primaryHost.empty();
    if (secondary && options.primaryPort == 0) {
        TK_ERROR("remote calls: the primary's port is missing");
        return false;
    }
    int fd = -1;
    try {
        std::lock_guard lock(_impl->mutex);
        _impl->context = std::make_unique<zmq::context_t>(1);
        _impl->inbox = std::make_unique<zmq::socket_t>(*_impl->context, zmq::socket_type::router);
        configure(*_impl->inbox);
        _impl->inbox->bind(bindEndpointOf(options.bindHost, options.port));
        const std::string bound = _impl->inbox->get(zmq::sockopt::last_endpoint);
        const auto colon = bound.rfind(':');
        _impl->boundPort = colon == std::string::npos
                               ? 0
                               : portOf(std::string_view(bound).substr(colon + 1)).value_or(0);
        if (secondary) {
            _impl->primaryEndpoint = endpointOf(options.primaryHost, options.primaryPort);
            _impl->peers.emplace(_impl->primaryEndpoint,
                                 _impl->connectPeer(_impl->primaryEndpoint));
        }
        fd = static_cast<int>(_impl->inbox->get(zmq::sockopt::fd));
    } catch (const zmq::error_t& e) {
        TK_ERROR("remote calls: cannot listen on {}:{}: {}", options.bindHost, options.port,
                 e.what());
        stop();
        return false;
    }

    Impl* impl = _impl.get();
    _impl->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(_impl->notifier.get(), &QSocketNotifier::activated, [impl] { impl->drain(); });
    if (secondary) {
        _impl->helloTimer = std::make_unique<QTimer>();
        // A zero interval would say hello on every turn of the event loop.
        _impl->helloTimer->setInterval(options.helloIntervalMs > 0 ? options.helloIntervalMs
                                                                   : kDefaultHelloMs);
        QObject::connect(_impl->helloTimer.get(), &QTimer::timeout, [impl] { impl->sayHello(); });
        _impl->helloTimer->start();
        _impl->sayHello();
    }
    TK_INFO("remote calls: listening on {}{}", endpointOf(options.bindHost, _impl->boundPort),
            secondary ? ", primary " + _impl->primaryEndpoint : std::string());
    // Whatever arrived before the notifier existed would not signal again.
    _impl->drain();
    return true;
}

void ZmqTransport::stop() {
    _impl->helloTimer.reset();
    _impl->notifier.reset();
    std::lock_guard lock(_impl->mutex);
    _impl->peers.clear();
    _impl->inbox.reset();
    _impl->context.reset();
    _impl->primaryEndpoint.clear();
    _impl->boundPort = 0;
}

bool ZmqTransport::call(const std::string& name, const std::string& payload) {
    std::lock_guard lock(_impl->mutex);
    bool delivered = false;
    for (auto& [endpoint, socket] : _impl->peers) {
        if (Impl::send(socket, kCallKind, name, payload)) {
            delivered = true;
        } else {
            TK_DEBUG("remote call '{}' not taken by {}", name, endpoint);
        }
    }
    return delivered;
}

bool ZmqTransport::running() const {
    std::lock_guard lock(_impl->mutex);
    return _impl->inbox != nullptr;
}

uint16_t ZmqTransport::port() const {
    std::lock_guard lock(_impl->mutex);
    return _impl->boundPort;
}

std::size_t ZmqTransport::peerCount() const {
    std::lock_guard lock(_impl->mutex);
    return _impl->peers.size();
}

}  // namespace vireo::host::detail
