#pragma once

#include <string>

#include "orlacentralcontrolnetwork/orlacentralcontrolnetwork_export.h"

namespace orla::centralcontrolnetwork {

// Process-wide addresses of the network channels, set by the host before it
// starts the control service. Channels read them when they start.
class ORLACENTRALCONTROLNETWORK_EXPORT NetworkConfig {
public:
    // Address TCP and UDP channels listen on; "127.0.0.1" until set.
    static void setListenAddress(const std::string& address);
    static std::string listenAddress();
    // Address UDP broadcasts go to, e.g. "192.168.1.255". Empty until set:
    // broadcasting then fails with a log line instead of guessing.
    static void setBroadcastAddress(const std::string& address);
    static std::string broadcastAddress();
};

}  // namespace orla::centralcontrolnetwork
