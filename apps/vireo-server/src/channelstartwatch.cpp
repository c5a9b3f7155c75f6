/*
 * Keeps, per channel, the last start reported through the network configuration's observer while
 * the watch lives. The destructor sets an empty observer so the callback, which captures this, is
 * not called after the watch is gone.
 */
#include "channelstartwatch.h"

#include <fmt/format.h>

namespace vireo::server {

using orla::centralcontrolnetwork::ChannelStart;
using orla::centralcontrolnetwork::ChannelType;
using orla::centralcontrolnetwork::NetworkConfig;

ChannelStartWatch::ChannelStartWatch() {
    NetworkConfig::setChannelStartObserver([this](const ChannelStart& start) {
        std::lock_guard lock(_mutex);
        _last[start.channel] = start;
    });
}

ChannelStartWatch::~ChannelStartWatch() {
    NetworkConfig::setChannelStartObserver({});
}

std::optional<std::string> ChannelStartWatch::failure(ChannelType channel) const {
    std::lock_guard lock(_mutex);
    const auto last = _last.find(channel);
    // A channel never reported, or whose last start succeeded, yields no failure.
    if (last == _last.end() || last->second.started) {
        return std::nullopt;
    }
    const ChannelStart& start = last->second;
    return fmt::format("{} {}:{}: {}", channel == ChannelType::Tcp ? "TCP" : "UDP", start.address,
                       start.port, start.error);
}

}  // namespace vireo::server
