#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <sigslot/signal.hpp>

#include "orlacentralcontrolnetwork/protocoladdress.h"

namespace orla::centralcontrolnetwork {

// A network channel (TCP server or UDP socket). Every operation is thread-safe;
// sends may run while the channel's own thread delivers received data.
class IDataExchangeChannel {
public:
    virtual ~IDataExchangeChannel() = default;

    // Starts listening (TCP) or binds (UDP) on the configured listen address.
    // Calling it again after stop() restarts on the new port.
    virtual bool init(uint16_t port) = 0;
    virtual uint16_t port() const = 0;
    // Sends to the peer a received message came from.
    virtual bool send(const std::string& bytes, const ProtocolAddress& address) = 0;
    // UDP: to the given port of the configured broadcast address; TCP: to every client.
    virtual bool send(const std::string& bytes, uint16_t port) = 0;
    virtual bool stop() = 0;
    virtual bool broadcastSendData(const std::string& bytes, uint16_t port) = 0;
    // TCP: to every client except the one at host:port; an empty host means all.
    virtual bool broadcast(const std::string& bytes, const std::string& host, uint16_t port) = 0;
    // TCP: to every connected client, with no exception.
    virtual bool broadcastDirectly(const std::string& bytes) = 0;

    // Emitted on the channel's I/O thread for every received block.
    sigslot::signal<const RecvMsg&> receivedData;
};

// The serial-line channel: one channel, many possible ports.
class IComDataExchangedChannel {
public:
    virtual ~IComDataExchangedChannel() = default;

    // Prepares the channel without opening any port.
    virtual bool init() = 0;
    virtual bool send(const std::string& bytes, const std::string& portName) = 0;
    // Serial ports present on this machine, e.g. "/dev/ttyS0", "/dev/ttyUSB0".
    virtual std::vector<std::string> searchCom() = 0;
    // settings: "baud,databits,parity,stopbits", e.g. "115200,8,N,1"; empty means
    // "9600,8,N,1". The outcome is reported through portStateChanged.
    virtual void openCom(const std::string& portName, const std::string& settings) = 0;
    virtual bool closeCom(const std::string& portName) = 0;
    // Closes every port and ends the channel's thread; init() starts it again.
    virtual bool stop() = 0;

    // Emitted on the channel's I/O thread for every received block of whole frames.
    sigslot::signal<const RecvMsg&> receivedData;
    // (port name, open): a port was opened or closed, or failed to open (false).
    sigslot::signal<const std::string&, bool> portStateChanged;
};

}  // namespace orla::centralcontrolnetwork
