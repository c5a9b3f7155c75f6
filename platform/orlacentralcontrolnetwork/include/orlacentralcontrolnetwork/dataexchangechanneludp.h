#pragma once

#include <cstdint>
#include <string>

#include "orlacentralcontrolnetwork/networkchannel.h"
#include "orlacentralcontrolnetwork/orlacentralcontrolnetwork_export.h"

namespace orla::centralcontrolnetwork {

// UDP socket with its own I/O thread. Every datagram is one receivedData emission, with the
// sender's address and ChannelType::Udp. Answers leave from the bound socket, so peers see them
// come from the port they wrote to. The port is bound exclusively (no address reuse): a second
// server on the same port fails to start instead of taking some of the datagrams.
class ORLACENTRALCONTROLNETWORK_EXPORT DataExchangeChannelUDP : public NetworkChannel {
public:
    DataExchangeChannelUDP();

    // One datagram to address.host:address.port.
    bool send(const std::string& bytes, const ProtocolAddress& address) override;
    // Same as broadcastSendData().
    bool send(const std::string& bytes, uint16_t port) override;
    // One datagram to NetworkConfig::broadcastAddress():port; false, with a warning, when no
    // broadcast address is configured.
    bool broadcastSendData(const std::string& bytes, uint16_t port) override;
    // Not UDP operations: always false.
    bool broadcast(const std::string& bytes, const std::string& host, uint16_t port) override;
    bool broadcastDirectly(const std::string& bytes) override;

private:
    struct Impl;
    Impl& impl() const;
};

}  // namespace orla::centralcontrolnetwork
