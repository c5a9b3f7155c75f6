#pragma once

#include <cstdint>

#include <sigslot/signal.hpp>

namespace orla::mediaoutput {

// A command for the output as a whole, exchanged with the host by kind.
struct GlobalCommonInfo {
    enum Kind : int32_t {
        StageScaleSet = 1,
        StageScaleValue = 2,
        StageScaleUp = 3,
        StageScaleDown = 4,
        FullScreen = 5,
        ReplaceMedia = 6,
        ReplaceMediaResult = 7,
        TernSwitch = 8,
    };

    int32_t type = 0;
    float value = 0.0f;
    int32_t amount = 0;
    bool newLayer = false;
    uint64_t patchId = UINT64_MAX;
    uint64_t resourceId = 0;
    int32_t argA = 0;
    int32_t argB = 0;
    bool success = false;
};

// The state of the output as a whole. A client changes one field and writes the whole record
// back; fields it does not know pass through unchanged.
struct GlobalOutputState {
    bool ftb = false;  // block screen (fade to black)
    int32_t brightness = 100;
    int32_t volume = 100;
    bool mute = false;
    bool exWindowVisible = false;
    bool testScreen = false;
    // The output's own frame rate, kept for the host.
    int32_t frameRate = 60;
};

// Global output of the engine. Operations may be called from any thread; signals are emitted
// on the host thread.
class IGlobalCtrl {
public:
    virtual ~IGlobalCtrl() = default;

    virtual void getGlobalState(GlobalOutputState& out) const = 0;
    virtual void setGlobalState(const GlobalOutputState& state) = 0;
    // True while the operator has barred changes to the layers' locks.
    virtual bool isLockGuarded() const = 0;

    sigslot::signal<GlobalCommonInfo> generalCommand;
    // (block screen on, fade seconds)
    sigslot::signal<bool, float> blockScreenChanged;
    sigslot::signal<> volumeChanged;
};

}  // namespace orla::mediaoutput
