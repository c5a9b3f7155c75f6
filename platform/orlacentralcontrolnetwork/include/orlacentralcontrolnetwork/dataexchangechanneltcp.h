#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "orlacentralcontrolnetwork/networkchannel.h"
#include "orlacentralcontrolnetwork/orlacentralcontrolnetwork_export.h"

namespace orla::centralcontrolnetwork {

// TCP server serving many clients from its own I/O thread.
//
// Each accepted client gets a connection tag unique among the live connections (never 0).
// receivedData carries whole frames only, one or several per emission, with the client's
// address, tag and ChannelType::Tcp. A frame is a 4-byte little-endian header (u16 type, u16
// payload length) and its payload; a header of type 255 opens a 68-byte prefix block that is
// delivered together with the frame after it.
//
// Bytes given to one send are written contiguously and in call order per client. A client that
// lets more than kMaxPendingBytes pile up unwritten is disconnected, with a warning naming it.
class ORLACENTRALCONTROLNETWORK_EXPORT DataExchangeChannelTCP : public NetworkChannel {
public:
    static constexpr std::size_t kMaxPendingBytes = 4 * 1024 * 1024;

    DataExchangeChannelTCP();

    // To the client with address.connectionTag, if it is still the one at address.host and
    // address.port; false when there is no such client or it has just been dropped.
    bool send(const std::string& bytes, const ProtocolAddress& address) override;
    // To every client, like broadcastDirectly(); `port` is not used.
    bool send(const std::string& bytes, uint16_t port) override;
    // Not a TCP operation: always false.
    bool broadcastSendData(const std::string& bytes, uint16_t port) override;
    // To every client except the one at host:port; an empty host means every client.
    // False when a targeted client could not take the bytes; true with no client at all.
    bool broadcast(const std::string& bytes, const std::string& host, uint16_t port) override;
    bool broadcastDirectly(const std::string& bytes) override;

    // Clients currently connected.
    std::size_t connectionCount() const;

private:
    struct Impl;
    Impl& impl() const;
};

}  // namespace orla::centralcontrolnetwork
