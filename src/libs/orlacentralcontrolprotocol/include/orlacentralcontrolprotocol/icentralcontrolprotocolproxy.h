#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <sigslot/signal.hpp>

namespace orla::centralcontrol {

// A playback mode value of the host; the service only carries it.
enum class PlaybackMode : int32_t;

// The control service as the host sees it.
class ICentralControlProtocolProxy {
public:
    virtual ~ICentralControlProtocolProxy() = default;

    // Serial ports present on this machine; empty before the service started.
    virtual std::vector<std::string> searchCom() = 0;
    // settings: "baud,databits,parity,stopbits", e.g. "115200,8,N,1"; the outcome
    // arrives through comPortStateChanged.
    virtual void openCom(const std::string& portName, const std::string& settings) = 0;
    virtual void closeCom(const std::string& portName) = 0;
    // INI file holding the service's "CentralInfo" section.
    virtual void setSettingPath(const std::string& path) = 0;
    // Another media server switched to the tern controller: follow it.
    virtual void getTernCentralControlSwitched(uint64_t value) = 0;

    // Emitted by the host for its own listeners; the service never emits them.
    sigslot::signal<PlaybackMode> playbackModeChanged;
    sigslot::signal<int32_t, int32_t, int32_t, int32_t, char> outputAreaChanged;
    sigslot::signal<> hostRefreshRequested;
    // (serial port name, open): repeats the serial channel's notice.
    sigslot::signal<std::string, bool> comPortStateChanged;
    // A tern controller took over (the value is always 0).
    sigslot::signal<uint64_t> ternCentralControlSwitched;
    // Resource list for the AI assistant: (name, identifier) pairs.
    sigslot::signal<std::vector<std::pair<std::string, std::string>>> aiResourcesChanged;
};

}  // namespace orla::centralcontrol
