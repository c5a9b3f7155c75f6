/*
 * Carries out the general commands that GlobalCtrl forwards. Each command's type picks one handler
 * from a fixed table; other types are only logged. Full-screen and media replacement go to the
 * engine core, and a replacement's outcome is answered as a ReplaceMediaResult copy of the
 * command. Scale steps change a whole-percent stage scale kept under the engine's lock, then
 * answer with the resulting scale. All answers go out through the IGlobalCtrl given at
 * construction.
 */
#include "global/generalcommands.h"

#include <algorithm>

#include <tkspdlog/tklog.h>

namespace vireo::host::detail {

using orla::mediaoutput::GlobalCommonInfo;

GeneralCommands::GeneralCommands(orla::mediaoutput::IGlobalCtrl& answers,
                                 std::shared_ptr<EngineCore> core)
    : _answers(answers), _core(std::move(core)) {}

void GeneralCommands::carryOut(const GlobalCommonInfo& command) {
    struct Rule {
        int32_t kind;
        void (GeneralCommands::*carryOut)(const GlobalCommonInfo&);
    };
    // The table is built once, and the first rule whose kind matches the command wins.
    static constexpr Rule kRules[] = {
        {GlobalCommonInfo::FullScreen, &GeneralCommands::fullScreen},
        {GlobalCommonInfo::ReplaceMedia, &GeneralCommands::replaceMedia},
        {GlobalCommonInfo::StageScaleUp, &GeneralCommands::scaleUp},
        {GlobalCommonInfo::StageScaleDown, &GeneralCommands::scaleDown},
    };
    for (const auto& rule : kRules) {
        if (rule.kind == command.type) {
            (this->*rule.carryOut)(command);
            return;
        }
    }
    TK_DEBUG("general command kind {}: nothing for the engine to do", command.type);
}

void GeneralCommands::fullScreen(const GlobalCommonInfo& command) {
    _core->fullScreen(command.patchId);
}

void GeneralCommands::replaceMedia(const GlobalCommonInfo& command) {
    const auto done = _core->replaceMedia(command.patchId, command.resourceId, command.newLayer);
    // Starting from a copy keeps the command's other fields in the answer; only type, success and
    // patchId come from the outcome.
    GlobalCommonInfo result = command;
    result.type = GlobalCommonInfo::ReplaceMediaResult;
    result.success = done.success;
    result.patchId = done.patchId;
    _answers.generalCommand(result);
}

void GeneralCommands::scaleUp(const GlobalCommonInfo& command) {
    stepStageScale(command.amount);
}

void GeneralCommands::scaleDown(const GlobalCommonInfo& command) {
    // Negated as a 64-bit value so neither the negation nor the sum in stepStageScale can overflow
    // int32.
    stepStageScale(-int64_t{command.amount});
}

void GeneralCommands::stepStageScale(int64_t percent) {
    {
        const std::lock_guard lock(_core->mutex());
        const auto next = static_cast<int32_t>(
            std::clamp<int64_t>(_scalePercent + percent, kMinStagePercent, kMaxStagePercent));
        if (next != _scalePercent) {
            _scalePercent = next;
            TK_INFO("stage scale {}%", next);
        }
    }
    // stageScale() takes the engine's lock again, so it runs after the block has released it. The
    // answer is sent even when the clamp left the scale unchanged.
    answer(GlobalCommonInfo::StageScaleSet, stageScale());
}

void GeneralCommands::announceStageScale() {
    answer(GlobalCommonInfo::StageScaleValue, kBaseStageScale);
    const float scale = stageScale();
    if (scale != kBaseStageScale) {
        answer(GlobalCommonInfo::StageScaleSet, scale);
    }
}

float GeneralCommands::stageScale() const {
    // For example, 150 percent gives 1.5 times kBaseStageScale, and 100 gives the base itself.
    return kBaseStageScale * static_cast<float>(lockedRead(_core->mutex(), _scalePercent)) / 100;
}

void GeneralCommands::answer(int32_t kind, float value) {
    GlobalCommonInfo info;
    info.type = kind;
    info.value = value;
    _answers.generalCommand(info);
}

}  // namespace vireo::host::detail
