#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "orlacentralcontrolnetwork/idataexchangechannel.h"
#include "orlacentralcontrolnetwork/orlacentralcontrolnetwork_export.h"

namespace orla::centralcontrolnetwork {

// UDP socket bound to NetworkConfig::listenAddress() with its own I/O thread. Every datagram
// is one receivedData emission, with the sender's address and ChannelType::Udp. Answers leave
// from the bound socket, so peers see them come from the port they wrote to.
//
// Sends may come from any thread, including a receivedData slot. init(), stop() and the
// destructor must not run in a receivedData slot: they wait for the I/O thread.
class ORLACENTRALCONTROLNETWORK_EXPORT DataExchangeChannelUDP : public IDataExchangeChannel {
public:
    DataExchangeChannelUDP();
    ~DataExchangeChannelUDP() override;
    DataExchangeChannelUDP(const DataExchangeChannelUDP&) = delete;
    DataExchangeChannelUDP& operator=(const DataExchangeChannelUDP&) = delete;

    // Binds `port` (0: any free port, see port()), allowing address reuse. While running,
    // rebinds on `port`. False, with an error logged, when the address cannot be bound.
    bool init(uint16_t port) override;
    // The bound port, 0 when not bound.
    uint16_t port() const override;
    // One datagram to address.host:address.port.
    bool send(const std::string& bytes, const ProtocolAddress& address) override;
    // Same as broadcastSendData().
    bool send(const std::string& bytes, uint16_t port) override;
    bool stop() override;
    // One datagram to NetworkConfig::broadcastAddress():port; false, with a warning, when no
    // broadcast address is configured.
    bool broadcastSendData(const std::string& bytes, uint16_t port) override;
    // Not UDP operations: always false.
    bool broadcast(const std::string& bytes, const std::string& host, uint16_t port) override;
    bool broadcastDirectly(const std::string& bytes) override;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace orla::centralcontrolnetwork
