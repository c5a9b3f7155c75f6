/*
 * Starts and stops a channel's socket endpoint and reports every start attempt. init runs under
 * the endpoint's lifecycle: it first tears down whatever is running, then resolves the configured
 * listen address, has the transport open and bind, and starts the I/O thread. The filled-in
 * ChannelStart goes to the observer whether or not the start succeeded. stop runs the same
 * teardown under the lifecycle, and the destructor calls stop. boundPort is the shared state: it
 * is set only after a full start and cleared by stopRunning.
 */
#include "orlacentralcontrolnetwork/networkchannel.h"

#include <tkspdlog/tklog.h>

#include "channelstartreport.h"
#include "orlacentralcontrolnetwork/networkconfig.h"
#include "socketendpoint.h"

namespace orla::centralcontrolnetwork {

namespace {

// Each failure returns early with started false and boundPort untouched; the port is published
// only after the I/O thread has started.
ChannelStart start(detail::SocketEndpoint& endpoint, uint16_t port) {
    ChannelStart result;
    result.channel = endpoint.kind;
    result.address = NetworkConfig::listenAddress();
    result.port = port;
    asio::error_code ec;
    const auto address = asio::ip::make_address(result.address, ec);
    if (ec) {
        result.error = "invalid listen address: " + ec.message();
        TK_ERROR("{}: invalid listen address '{}': {}", endpoint.name, result.address,
                 ec.message());
        return result;
    }
    // With port 0 the system picks a free port, so `bound` is the port actually taken, and that
    // value is what gets published.
    const uint16_t bound = endpoint.open(address, port, ec);
    if (ec) {
        result.error = ec.message();
        TK_ERROR("{}: cannot listen on {}:{}: {}", endpoint.name, result.address, port,
                 result.error);
        return result;
    }
    // The socket is already open here, so it must be closed before returning or it would stay
    // bound with no thread to serve it.
    if (!endpoint.io.start()) {
        endpoint.closeAll();
        result.error = "cannot start the I/O thread";
        return result;
    }
    endpoint.boundPort = bound;
    result.boundPort = bound;
    result.started = true;
    TK_INFO("{}: listening on {}:{}", endpoint.name, result.address, bound);
    return result;
}

void stopRunning(detail::SocketEndpoint& endpoint) {
    // exchange clears the port before closing, so port() reads 0 from then on. Only the call that
    // saw a non-zero port logs the stop, so a second stop stays silent.
    const uint16_t wasPort = endpoint.boundPort.exchange(0);
    endpoint.io.stop([&endpoint] { endpoint.closeAll(); });
    if (wasPort != 0) {
        TK_INFO("{}: stopped listening on port {}", endpoint.name, wasPort);
    }
}

}  // namespace

NetworkChannel::NetworkChannel(std::unique_ptr<detail::SocketEndpoint> endpoint)
    : _endpoint(std::move(endpoint)) {
    // Binding the signal pointer in the constructor, before any init, means deliver never meets
    // its null initial value.
    _endpoint->received = &receivedData;
}

NetworkChannel::~NetworkChannel() {
    stop();
}

bool NetworkChannel::init(uint16_t port) {
    auto& endpoint = *_endpoint;
    // Stays as it is when the attempt is refused or interrupted; the log says which.
    ChannelStart result;
    result.channel = endpoint.kind;
    result.port = port;
    result.error = "init() refused or interrupted";
    endpoint.lifecycle.run("init", [&] {
        // Stopping first turns an init on a running channel into a restart rather than a second
        // bind on the same endpoint.
        stopRunning(endpoint);
        result = start(endpoint, port);
        return result.started;
    });
    // The report is made after run returns, on the thread that called init, and it covers failed
    // attempts too.
    detail::reportChannelStart(result);
    return result.started;
}

uint16_t NetworkChannel::port() const {
    return _endpoint->boundPort.load();
}

bool NetworkChannel::stop() {
    auto& endpoint = *_endpoint;
    return endpoint.lifecycle.run("stop", [&] {
        stopRunning(endpoint);
        return true;
    });
}

}  // namespace orla::centralcontrolnetwork
