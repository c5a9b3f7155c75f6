/*
 * Drives the stage zoom. The two step requests forward a scale-up or scale-down command with its
 * amount to the host's global control. The resolution query answers the nominal 800 by 400 stage
 * divided by the current scale. hostReport keeps the host's reference and current scale, and
 * broadcasts a change of the current one as a resolution and as a percentage. It also stores that
 * percentage in the controller state, where the stage scale query reads it.
 */
#include "patches/stagescale.h"

#include <string_view>

#include <tkspdlog/tklog.h>

#include <orlacentralcontrolwire/codes.h>
#include <orlacentralcontrolwire/notices.h>

#include "layers/truncation.h"

namespace orla::centralcontrol {

namespace {

using orla::mediaoutput::GlobalCommonInfo;
namespace requests = wire::requests;

// The stage's nominal resolution at scale 1.
constexpr float kNominalWidth = 800.0f;
constexpr float kNominalHeight = 400.0f;
// Who the scale notices say they come from.
constexpr std::string_view kServerName = "DIRuzidi";

// Pairs a step request code with the command kind it sends to the host.
struct ScaleStep {
    uint16_t code;
    int32_t kind;
};
constexpr ScaleStep kScaleSteps[] = {
    {requests::kStageScaleUp, GlobalCommonInfo::StageScaleUp},
    {requests::kStageScaleDown, GlobalCommonInfo::StageScaleDown},
};

// trunc(numerator / denominator × factor), in float as the host computes scales; 0 for a zero
// denominator, a scale the host has not given yet.
int32_t truncatedQuotient(float numerator, float denominator, float factor = 1.0f) {
    // For example, a scale of 2 gives 800/2 = 400 and 400/2 = 200; a scale of 0 gives 0 for both.
    return denominator == 0.0f ? 0 : truncated(numerator / denominator * factor);
}

}  // namespace

void StageScale::registerRequests(RequestTable& table) {
    for (const auto& step : kScaleSteps) {
        table.add(step.code, "controlStageScaleValue",
                  [this, kind = step.kind](const Request& r) { controlStageScaleValue(r, kind); });
    }
    table.add(requests::kQueryPhysicalResolution, "queryPhysicalResoulution",
              [this](const Request& r) { queryPhysicalResoulution(r); });
}

void StageScale::controlStageScaleValue(const Request& request, int32_t kind) {
    // The step amount is decoded before posting, so the task captures only the kind and the
    // amount.
    const uint16_t step = wire::decode<wire::TargetedShort>(request.payload).value().value;
    POST_TO_HOST(_context, request.name(), [this, kind, step] {
        const auto global = _context.globalCtrl();
        if (!global) {
            TK_ERROR("globalCtrlS is null");
            return;
        }
        GlobalCommonInfo command;
        command.type = kind;
        command.amount = step;
        global->generalCommand(command);
    });
}

void StageScale::queryPhysicalResoulution(const Request& request) {
    POST_TO_HOST(_context, request.name(), [this, sender = request.sender] {
        _context.reply(sender, wire::encode(resolution()));
    });
}

wire::FlagTwoNumbers StageScale::resolution() const {
    // The leading 1 is a fixed flag; at scale 0.5 the answer is 1, 1600, 800.
    return {1, truncatedQuotient(kNominalWidth, _scale), truncatedQuotient(kNominalHeight, _scale)};
}

void StageScale::hostReport(const GlobalCommonInfo& report) {
    if (report.type == GlobalCommonInfo::StageScaleValue) {
        // A reference report sets both scales and broadcasts nothing, so a later scale report
        // equal to it is also silent.
        _baseScale = report.value;
        _scale = report.value;
        return;
    }
    // Written so that NaN, equal to nothing, counts as a change.
    if (report.value == _scale) {
        return;
    }
    _scale = report.value;
    constexpr float kPercent = 100.0f;
    // The percentage is scale over reference times 100: reference 2 and scale 3 give 150, and a
    // zero reference gives 0.
    const int32_t percent = truncatedQuotient(_scale, _baseScale, kPercent);
    _context.state().stageScalePercent = static_cast<uint16_t>(percent);
    const auto size = resolution();
    // The resolution is broadcast first, then the percentage, both under the fixed server name.
    _context.broadcastOnTcp(
        wire::answers::kStageResolution,
        wire::encode(wire::TargetedSize{std::string(kServerName), size.first, size.second}));
    _context.broadcastOnTcp(wire::answers::kStageScalePercent,
                            wire::encode(wire::TargetedShort{std::string(kServerName),
                                                             static_cast<uint16_t>(percent)}));
}

}  // namespace orla::centralcontrol
