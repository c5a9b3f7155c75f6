#pragma once

#include <memory>

#include <orla/mediaoutput/iglobalctrl.h>
#include <vireohost/globalctrl.h>

#include "engine/enginecore.h"

namespace vireo::host::detail {

// How GlobalCtrl carries out the general commands (see there), one operation per kind.
class GeneralCommands {
public:
    static constexpr float kBaseStageScale = GlobalCtrl::kBaseStageScale;
    // The scale moves in whole percents of the base, so steps add up without drifting.
    static constexpr int32_t kMinStagePercent = 10;
    static constexpr int32_t kMaxStagePercent = 400;

    GeneralCommands(orla::mediaoutput::IGlobalCtrl& answers, std::shared_ptr<EngineCore> core);

    void carryOut(const orla::mediaoutput::GlobalCommonInfo& command);
    // Emits kind 2 with the base scale, then kind 1 with the scale when it differs.
    void announceStageScale();
    float stageScale() const;

private:
    void fullScreen(const orla::mediaoutput::GlobalCommonInfo& command);
    void replaceMedia(const orla::mediaoutput::GlobalCommonInfo& command);
    void scaleUp(const orla::mediaoutput::GlobalCommonInfo& command);
    void scaleDown(const orla::mediaoutput::GlobalCommonInfo& command);
    void stepStageScale(int64_t percent);
    void answer(int32_t kind, float value);

    orla::mediaoutput::IGlobalCtrl& _answers;
    const std::shared_ptr<EngineCore> _core;
    // Guarded by the engine's lock.
    int32_t _scalePercent = 100;
};

}  // namespace vireo::host::detail
