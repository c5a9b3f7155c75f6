/*
 * Loads the TCP and UDP channel settings from an INI file and holds them for the process. load
 * starts from the default port with the channel open for each, lets readChannel override either
 * from the file's section, and refuses the whole file when any value cannot be parsed; an empty
 * path yields the defaults without reading anything. The values sit in atomics inside the private
 * Impl, and each setter swaps in a new value, logging it and calling the matching change notifier
 * only when it differs from the old one.
 */
#include <vireohost/orlasettings.h>

#include <atomic>
#include <optional>

#include <orlacentralcontrolprotocol/centralinfo.h>
#include <tkspdlog/tklog.h>
#include <vxcutils/iniconfig.h>

#include "settings/settingvalues.h"

namespace vireo::host {

using orla::settings::STPortInfo;
namespace centralinfo = orla::centralcontrol::centralinfo;

namespace {

// One channel's open key, port key and fallback port, so TCP and UDP go through the same
// readChannel.
struct ChannelKeys {
    const char* open;
    const char* port;
    uint16_t defaultPort;
};

constexpr ChannelKeys kTcpKeys{centralinfo::kTcpOpen, centralinfo::kTcpPort,
                               OrlaSettings::kDefaultTcpPort};
constexpr ChannelKeys kUdpKeys{centralinfo::kUdpOpen, centralinfo::kUdpPort,
                               OrlaSettings::kDefaultUdpPort};

// Reads one channel's two keys; nullopt with *problem set when a value cannot be read.
std::optional<STPortInfo> readChannel(const vxctuils::INIConfig& ini, const std::string& path,
                                      const ChannelKeys& keys, std::string* problem) {
    // Builds "path: [section] key=value is not what" from the offending key and text, and returns
    // nullopt so every refusal also ends readChannel.
    const auto refuse = [&](const char* key, const std::string& value, const std::string& what) {
        *problem =
            path + ": [" + centralinfo::kSection + "] " + key + "=" + value + " is not " + what;
        return std::nullopt;
    };
    // A key the file lacks keeps its default: the channel's default port, open.
    STPortInfo info{keys.defaultPort, true};
    // Only a key that is present but unparsable is refused; an absent key is not an error.
    if (const auto text = ini.readString(centralinfo::kSection, keys.open)) {
        const auto open = detail::parseBoolean(*text);
        if (!open) {
            return refuse(keys.open, *text,
                          std::string("a boolean (") + detail::kBooleanSpellings + ")");
        }
        info.open = *open;
    }
    // The open key is checked first, so when both values are bad the message names only the open
    // key.
    if (const auto text = ini.readString(centralinfo::kSection, keys.port)) {
        const auto port = detail::parsePort(*text);
        if (!port) {
            return refuse(keys.port, *text, "a port (a whole number from 1 to 65535)");
        }
        info.port = *port;
    }
    return info;
}

}  // namespace

struct OrlaSettings::Impl {
    // Atomic so the getters may be called from the channels' threads.
    std::atomic<STPortInfo> tcp;
    std::atomic<STPortInfo> udp;
};

// Matches what load returns for an empty path.
OrlaSettings::OrlaSettings() : OrlaSettings({kDefaultTcpPort, true}, {kDefaultUdpPort, true}) {}

OrlaSettings::OrlaSettings(STPortInfo tcp, STPortInfo udp) : _impl(std::make_unique<Impl>()) {
    _impl->tcp = tcp;
    _impl->udp = udp;
}

OrlaSettings::~OrlaSettings() = default;

std::unique_ptr<OrlaSettings> OrlaSettings::load(const std::string& path, std::string* error) {
    // Starting from the defaults lets an empty path, which skips the file, still succeed.
    std::optional<STPortInfo> tcp = STPortInfo{kDefaultTcpPort, true};
    std::optional<STPortInfo> udp = STPortInfo{kDefaultUdpPort, true};
    std::string problem;
    if (!path.empty()) {
        const vxctuils::INIConfig ini(path);
        tcp = readChannel(ini, path, kTcpKeys, &problem);
        // UDP is read only when TCP succeeded, so problem keeps the first failure instead of being
        // overwritten by a second one.
        udp = tcp ? readChannel(ini, path, kUdpKeys, &problem) : std::nullopt;
    }
    // The caller's error is always assigned, to the empty string on success.
    if (error) {
        *error = problem;
    }
    if (!tcp || !udp) {
        // Without an error out-parameter the reason is logged as a warning so it is not lost.
        if (!error) {
            TK_WARN("{}", problem);
        }
        return nullptr;
    }
    // " from " and the path are appended only when a file was read.
    TK_INFO("settings: TCP {} on {}, UDP {} on {}{}{}", tcp->open ? "open" : "closed", tcp->port,
            udp->open ? "open" : "closed", udp->port, path.empty() ? "" : " from ", path);
    return std::unique_ptr<OrlaSettings>(new OrlaSettings(*tcp, *udp));
}

STPortInfo OrlaSettings::tcpPortInfo() const {
    return _impl->tcp;
}

STPortInfo OrlaSettings::udpPortInfo() const {
    return _impl->udp;
}

void OrlaSettings::setTcpPortInfo(STPortInfo info) {
    // exchange stores the new value and returns the old one; equal means nothing changed, so there
    // is no log and no notification.
    if (_impl->tcp.exchange(info) == info) {
        return;
    }
    TK_INFO("settings: TCP {} on {}", info.open ? "open" : "closed", info.port);
    // Called after the store, so a handler that reads tcpPortInfo already sees the new value.
    tcpPortInfoChanged(info);
}

void OrlaSettings::setUdpPortInfo(STPortInfo info) {
    // Same rule as the TCP setter: an unchanged value is stored but not announced.
    if (_impl->udp.exchange(info) == info) {
        return;
    }
    TK_INFO("settings: UDP {} on {}", info.open ? "open" : "closed", info.port);
    udpPortInfoChanged(info);
}

}  // namespace vireo::host
