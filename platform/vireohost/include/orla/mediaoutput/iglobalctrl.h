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

// Global output of the engine. Signals are emitted on the host thread.
class IGlobalCtrl {
public:
    virtual ~IGlobalCtrl() = default;

    sigslot::signal<GlobalCommonInfo> generalCommand;
    // (block screen on, fade seconds)
    sigslot::signal<bool, float> blockScreenChanged;
    sigslot::signal<> volumeChanged;
};

}  // namespace orla::mediaoutput
