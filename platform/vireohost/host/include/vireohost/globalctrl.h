#pragma once

#include <memory>

#include <orla/mediaoutput/iglobalctrl.h>
#include <vireohost/enginetypes.h>

namespace vireo::host {

// IGlobalCtrl of the in-memory engine: the output-wide state, the lock guard and the stage
// scale. It carries out the general commands clients emit on generalCommand:
// - 5 full screen: the patch named, or with patchId all ones the patch selected in the current
//   program, fills the output (a ratio-locked one as large as fits, centred);
// - 6 replace media: the resource of the library goes on the patch's layer, or with newLayer on
//   a new layer on top of the current program; answered with kind 7 (success, newLayer and the
//   other fields echoed, patchId of the layer's patch). Refused for an unknown resource or
//   patch, and in a locked program;
// - 3 and 4, stage scale up and down by `amount` percent of the base scale: answered with
//   kind 1 and the new scale.
// Both act on the current editing mode's copies. Answers are emitted on the same signal and
// thread from the engine's own slot, before the command's emission returns: slots connected
// after it see the answer before the command. Other kinds are left alone.
// Made by MediaEngine. Operations may be called from any thread; signals are emitted on the
// thread that made the change, after the engine's lock is released.
class GlobalCtrl final : public orla::mediaoutput::IGlobalCtrl {
public:
    // How long the output takes to fade to black or back.
    static constexpr float kBlockScreenFadeSeconds = 1.0f;

    // Only the engine has a core to give.
    explicit GlobalCtrl(std::shared_ptr<detail::EngineCore> core);
    ~GlobalCtrl() override;
    GlobalCtrl(const GlobalCtrl&) = delete;
    GlobalCtrl& operator=(const GlobalCtrl&) = delete;

    void getGlobalState(orla::mediaoutput::GlobalOutputState& out) const override;
    // Stored as written (ranges are the writer's business). Logs one info line per field that
    // changed; emits volumeChanged when volume or mute changed, then blockScreenChanged(on,
    // kBlockScreenFadeSeconds) when the block screen changed.
    void setGlobalState(const orla::mediaoutput::GlobalOutputState& state) override;
    bool isLockGuarded() const override;
    // What the operator's guard switch does; the project file may set it too. While it is on,
    // the patches' locks cannot be changed.
    void setLockGuarded(bool guarded);

    // The stage scale, kBaseStageScale at first.
    float stageScale() const;
    // Emits kind 2 with the base scale, then kind 1 with the scale when it differs: a client
    // learns both once it is connected to generalCommand (vireo-server calls it after wiring).
    void announceStageScale();
    static constexpr float kBaseStageScale = 1.0f;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace vireo::host
