#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include <asio/error_code.hpp>
#include <asio/ip/address.hpp>
#include <sigslot/signal.hpp>

#include "boundary.h"
#include "channellifecycle.h"
#include "iothread.h"
#include "orlacentralcontrolnetwork/protocoladdress.h"

namespace orla::centralcontrolnetwork::detail {

// The socket side of a TCP or UDP channel. NetworkChannel starts and stops it; each transport
// says how it opens and how it closes.
class SocketEndpoint {
public:
    SocketEndpoint(ChannelType channelKind, const char* channelName, const char* threadName)
        : kind(channelKind),
          name(channelName),
          slotName(std::string(channelName) + " receivedData slot"),
          io(threadName),
          lifecycle(channelName, io) {}
    virtual ~SocketEndpoint() = default;
    SocketEndpoint(const SocketEndpoint&) = delete;
    SocketEndpoint& operator=(const SocketEndpoint&) = delete;

    // Opens and binds `address`:`port` and queues the first asynchronous operation, while the
    // I/O thread is not running. The bound port, or 0 with `ec` set and nothing left open.
    virtual uint16_t open(const asio::ip::address& address, uint16_t port,
                          asio::error_code& ec) = 0;
    // Closes everything that keeps operations pending: on the I/O thread while it runs,
    // otherwise on the calling thread.
    virtual void closeAll() = 0;

    // Emits receivedData on the I/O thread; a throwing slot does not stop the reading.
    void deliver(const RecvMsg& message) const {
        emitGuarded(slotName.c_str(), *received, message);
    }

    const ChannelType kind;
    const char* const name;  // "TCP channel": how log lines start
    const std::string slotName;
    // Declared before the transports' sockets, so that it outlives them.
    IoThread io;
    ChannelLifecycle lifecycle;
    std::atomic<uint16_t> boundPort{0};
    // The channel's signal; set by the channel as soon as it is built.
    const sigslot::signal<const RecvMsg&>* received = nullptr;
};

}  // namespace orla::centralcontrolnetwork::detail
