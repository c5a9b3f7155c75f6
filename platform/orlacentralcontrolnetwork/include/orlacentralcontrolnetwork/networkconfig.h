#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "orlacentralcontrolnetwork/orlacentralcontrolnetwork_export.h"
#include "orlacentralcontrolnetwork/protocoladdress.h"

namespace orla::centralcontrolnetwork {

// How one start of the TCP or UDP channel went (one init() call).
struct ChannelStart {
    ChannelType channel = ChannelType::None;  // Tcp or Udp
    std::string address;                      // the listen address it tried
    uint16_t port = 0;                        // the port asked for; 0: any free port
    uint16_t boundPort = 0;                   // the port it got; 0 when it did not start
    bool started = false;
    std::string error;  // why it did not start, e.g. "Address already in use"; empty if started
};

using ChannelStartObserver = std::function<void(const ChannelStart&)>;

// Process-wide settings of the network channels, set by the host before it starts the control
// service. Channels read them when they start.
class ORLACENTRALCONTROLNETWORK_EXPORT NetworkConfig {
public:
    // Address TCP and UDP channels listen on; "127.0.0.1" until set.
    static void setListenAddress(const std::string& address);
    static std::string listenAddress();
    // Address UDP broadcasts go to, e.g. "192.168.1.255". Empty until set:
    // broadcasting then fails with a log line instead of guessing.
    static void setBroadcastAddress(const std::string& address);
    static std::string broadcastAddress();
    // Called once for every init() of a TCP or UDP channel, on the thread that called init(),
    // after the attempt (no channel lock is held). The control service only logs a channel
    // that cannot bind and goes on; a host that must not run without its ports learns it
    // here. An empty function removes the observer. Exceptions it throws are logged and
    // dropped.
    static void setChannelStartObserver(ChannelStartObserver observer);
};

}  // namespace orla::centralcontrolnetwork
