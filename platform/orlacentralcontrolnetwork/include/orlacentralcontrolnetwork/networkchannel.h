#pragma once

#include <cstdint>
#include <memory>

#include "orlacentralcontrolnetwork/idataexchangechannel.h"
#include "orlacentralcontrolnetwork/orlacentralcontrolnetwork_export.h"

namespace orla::centralcontrolnetwork {

namespace detail {
class SocketEndpoint;
}

// What the TCP and UDP channels share: a socket on NetworkConfig::listenAddress() served by
// the channel's own I/O thread.
//
// Sends may come from any thread, including a receivedData slot. init(), stop() and the
// destructor wait for the I/O thread, so they must not run in a receivedData slot (init() and
// stop() called there log an error and return false).
class ORLACENTRALCONTROLNETWORK_EXPORT NetworkChannel : public IDataExchangeChannel {
public:
    ~NetworkChannel() override;
    NetworkChannel(const NetworkChannel&) = delete;
    NetworkChannel& operator=(const NetworkChannel&) = delete;

    // Listens (TCP) or binds (UDP) on `port`, 0 for any free port (see port()). While running,
    // restarts on `port`. False, with an error logged, when the address cannot be bound. Every
    // call is reported to NetworkConfig's channel-start observer.
    bool init(uint16_t port) final;
    // The bound port, 0 when not running.
    uint16_t port() const final;
    // Closes the socket (TCP: and every client), then waits for the I/O thread to end.
    bool stop() final;

protected:
    explicit NetworkChannel(std::unique_ptr<detail::SocketEndpoint> endpoint);
    detail::SocketEndpoint& endpoint() const { return *_endpoint; }

private:
    std::unique_ptr<detail::SocketEndpoint> _endpoint;
};

}  // namespace orla::centralcontrolnetwork
