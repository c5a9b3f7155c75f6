#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace orla::centralcontrol {

// A text written on one thread and read on others.
class SharedText {
public:
    void set(std::string text) {
        std::lock_guard lock(_mutex);
        _text = std::move(text);
    }
    std::string get() const {
        std::lock_guard lock(_mutex);
        return _text;
    }

private:
    mutable std::mutex _mutex;
    std::string _text;
};

// What the service has learned of its controllers and settings; handlers on the channels'
// threads read it while the host thread writes it.
struct ControllerState {
    // The last full handshake carried the peer model's identity text.
    std::atomic<bool> peerModel{true};
    // A tern controller took over; never switched off again.
    std::atomic<bool> ternSwitchMode{false};
    // Address of the service as the tern controller reached it.
    SharedText ternLocalAddress;
    std::atomic<uint16_t> stageScalePercent{100};
    // Program records swap position and number, for older controllers.
    std::atomic<bool> numberingCompatibility{false};
};

}  // namespace orla::centralcontrol
