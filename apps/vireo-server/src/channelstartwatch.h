#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include <orlacentralcontrolnetwork/networkconfig.h>

namespace vireo::server {

// Watches the network channels start while it lives, so the server can refuse to run without
// the ports it was told to serve: the control service itself only logs a port it cannot bind.
class ChannelStartWatch {
public:
    ChannelStartWatch();
    ~ChannelStartWatch();
    ChannelStartWatch(const ChannelStartWatch&) = delete;
    ChannelStartWatch& operator=(const ChannelStartWatch&) = delete;

    // Why the channel's last start failed, e.g. "TCP 127.0.0.1:17613: Address already in use";
    // nothing when it started, or never tried.
    std::optional<std::string> failure(orla::centralcontrolnetwork::ChannelType channel) const;

private:
    mutable std::mutex _mutex;
    std::map<orla::centralcontrolnetwork::ChannelType, orla::centralcontrolnetwork::ChannelStart>
        _last;
};

}  // namespace vireo::server
