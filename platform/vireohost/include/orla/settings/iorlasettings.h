#pragma once

#include <cstdint>

#include <sigslot/signal.hpp>

namespace orla::settings {

// A network channel's setting as the host's settings component keeps it.
// Word-aligned so a std::atomic of it is lock-free on every compiler.
struct alignas(4) STPortInfo {
    uint16_t port = 0;
    bool open = false;

    friend bool operator==(const STPortInfo& a, const STPortInfo& b) {
        return a.port == b.port && a.open == b.open;
    }
    friend bool operator!=(const STPortInfo& a, const STPortInfo& b) { return !(a == b); }
};

class IOrlaSettings {
public:
    virtual ~IOrlaSettings() = default;

    virtual STPortInfo tcpPortInfo() const = 0;
    virtual STPortInfo udpPortInfo() const = 0;

    // Emitted on the host thread when the user changes a channel's setting.
    sigslot::signal<STPortInfo> tcpPortInfoChanged;
    sigslot::signal<STPortInfo> udpPortInfoChanged;
};

}  // namespace orla::settings
