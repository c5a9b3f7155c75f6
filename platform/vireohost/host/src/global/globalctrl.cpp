/*
 * Implements the global output control. It keeps the global output state under the engine's lock
 * and logs each field that a new state changes. It queues volume and block-screen signals on the
 * PendingSignals that changeLocked hands in. Its generalCommand signal is wired at construction to
 * a GeneralCommands instance, which answers back through this same object. Stage scale is passed
 * on to that instance, and lock guarding to the engine core.
 */
#include <vireohost/globalctrl.h>

#include <tkspdlog/tklog.h>

#include "engine/enginecore.h"
#include "global/generalcommands.h"

namespace vireo::host {

using orla::mediaoutput::GlobalOutputState;

namespace {

const char* onOff(bool on) {
    return on ? "on" : "off";
}

// One field of the state as it is logged when it changes.
struct StateField {
    bool (*differs)(const GlobalOutputState& a, const GlobalOutputState& b);
    void (*log)(const GlobalOutputState& state);
};

// Fields compared and logged by setGlobalState, in this order; a field not listed here changes
// without a log line.
constexpr StateField kStateFields[] = {
    {[](const auto& a, const auto& b) { return a.ftb != b.ftb; },
     [](const auto& s) { TK_INFO("block screen {}", onOff(s.ftb)); }},
    {[](const auto& a, const auto& b) { return a.brightness != b.brightness; },
     [](const auto& s) { TK_INFO("global brightness {}", s.brightness); }},
    {[](const auto& a, const auto& b) { return a.volume != b.volume; },
     [](const auto& s) { TK_INFO("global volume {}", s.volume); }},
    {[](const auto& a, const auto& b) { return a.mute != b.mute; },
     [](const auto& s) { TK_INFO("global mute {}", onOff(s.mute)); }},
    {[](const auto& a, const auto& b) { return a.exWindowVisible != b.exWindowVisible; },
     [](const auto& s) { TK_INFO("extension window {}", s.exWindowVisible ? "shown" : "hidden"); }},
    {[](const auto& a, const auto& b) { return a.testScreen != b.testScreen; },
     [](const auto& s) { TK_INFO("test screen {}", onOff(s.testScreen)); }},
    {[](const auto& a, const auto& b) { return a.frameRate != b.frameRate; },
     [](const auto& s) { TK_INFO("output frame rate {}", s.frameRate); }},
};

}  // namespace

struct GlobalCtrl::Impl {
    // commands answers through the owner and shares the engine. core is declared first, so it
    // copies engine before commands moves it.
    Impl(GlobalCtrl& owner, std::shared_ptr<detail::EngineCore> engine)
        : core(engine), commands(owner, std::move(engine)) {}

    const std::shared_ptr<detail::EngineCore> core;
    detail::GeneralCommands commands;
    // Guarded by the engine's lock.
    GlobalOutputState state;
};

GlobalCtrl::GlobalCtrl(std::shared_ptr<detail::EngineCore> core)
    : _impl(std::make_unique<Impl>(*this, std::move(core))) {
    // The signal is this object's own, so the connection ends with it.
    generalCommand.connect([this](const orla::mediaoutput::GlobalCommonInfo& command) {
        // Every command emitted on this signal is handed to GeneralCommands, which acts only on
        // the kinds in its table.
        _impl->commands.carryOut(command);
    });
}

GlobalCtrl::~GlobalCtrl() = default;

void GlobalCtrl::getGlobalState(GlobalOutputState& out) const {
    // Returns a copy taken under the lock, so a concurrent setGlobalState can't leave it
    // half-written.
    out = detail::lockedRead(_impl->core->mutex(), _impl->state);
}

void GlobalCtrl::setGlobalState(const GlobalOutputState& state) {
    detail::changeLocked(_impl->core->mutex(), [&](detail::PendingSignals& signals) {
        // The whole state is replaced at once; before keeps the old state for the comparisons that
        // follow.
        const GlobalOutputState before = std::exchange(_impl->state, state);
        for (const auto& field : kStateFields) {
            if (field.differs(before, state)) {
                field.log(state);
            }
        }
        // Volume and mute share one signal, queued once even when both change.
        if (before.volume != state.volume || before.mute != state.mute) {
            signals.add([this] { volumeChanged(); });
        }
        if (before.ftb != state.ftb) {
            signals.add(
                [this, on = state.ftb] { blockScreenChanged(on, kBlockScreenFadeSeconds); });
        }
    });
}

bool GlobalCtrl::isLockGuarded() const {
    return _impl->core->isLockGuarded();
}

void GlobalCtrl::setLockGuarded(bool guarded) {
    _impl->core->setLockGuarded(guarded);
}

float GlobalCtrl::stageScale() const {
    return _impl->commands.stageScale();
}

void GlobalCtrl::announceStageScale() {
    _impl->commands.announceStageScale();
}

}  // namespace vireo::host
