/*
 * Loads the TCP and UDP channel settings from the CentralInfo section of an INI file. When no path
 * is given, both channels are open on their default ports. Each setting is kept as an atomic
 * value. The setters swap in the new value, and only when it differs from the old one do they log
 * and emit that channel's changed signal.
 */
#include <vireohost/orlasettings.h>

#include <atomic>

#include <tkspdlog/tklog.h>
#include <vxcutils/iniconfig.h>

namespace vireo::host {

using orla::settings::STPortInfo;

namespace {

constexpr const char* kSection = "CentralInfo";

// A missing open key reads as 1, so a channel is open unless set to 0. A missing port key reads as
// the default. A port outside 1..65535, such as 0 or 70000, falls back to the default with a
// warning.
STPortInfo readChannel(const vxctuils::INIConfig& ini, const char* openKey, const char* portKey,
                       uint16_t defaultPort) {
    STPortInfo info;
    info.open = ini.readInt(kSection, openKey, 1) != 0;
    const int port = ini.readInt(kSection, portKey, defaultPort);
    if (port < 1 || port > 65535) {
        TK_WARN("settings: {} {} is not a port, using {}", portKey, port, defaultPort);
        info.port = defaultPort;
    } else {
        info.port = static_cast<uint16_t>(port);
    }
    return info;
}

}  // namespace

struct OrlaSettings::Impl {
    // Atomic so the getters may be called from the channels' threads.
    std::atomic<STPortInfo> tcp;
    std::atomic<STPortInfo> udp;
};

OrlaSettings::OrlaSettings(const std::string& iniPath) : _impl(std::make_unique<Impl>()) {
    STPortInfo tcp{kDefaultTcpPort, true};
    STPortInfo udp{kDefaultUdpPort, true};
    if (!iniPath.empty()) {
        const vxctuils::INIConfig ini(iniPath);
        tcp = readChannel(ini, "TcpOpen", "TcpPort", kDefaultTcpPort);
        udp = readChannel(ini, "UdpOpen", "UdpPort", kDefaultUdpPort);
    }
    _impl->tcp = tcp;
    _impl->udp = udp;
    // The " from " and the path are logged only when a file was read.
    TK_INFO("settings: TCP {} on {}, UDP {} on {}{}{}", tcp.open ? "open" : "closed", tcp.port,
            udp.open ? "open" : "closed", udp.port, iniPath.empty() ? "" : " from ", iniPath);
}

OrlaSettings::~OrlaSettings() = default;

STPortInfo OrlaSettings::tcpPortInfo() const {
    return _impl->tcp;
}

STPortInfo OrlaSettings::udpPortInfo() const {
    return _impl->udp;
}

void OrlaSettings::setTcpPortInfo(STPortInfo info) {
    // exchange reads the old value and stores the new one in one atomic step. Of two concurrent
    // calls with the same new value, only the first sees a change and emits.
    if (_impl->tcp.exchange(info) == info) {
        return;
    }
    TK_INFO("settings: TCP {} on {}", info.open ? "open" : "closed", info.port);
    tcpPortInfoChanged(info);
}

void OrlaSettings::setUdpPortInfo(STPortInfo info) {
    if (_impl->udp.exchange(info) == info) {
        return;
    }
    TK_INFO("settings: UDP {} on {}", info.open ? "open" : "closed", info.port);
    udpPortInfoChanged(info);
}

}  // namespace vireo::host
