#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <orla/mediaoutput/imediaoutputlayoutmgr.h>
#include <vireohost/enginetypes.h>

namespace vireo::host {

// IMediaOutputLayoutMgr of the in-memory engine: one output layout per program copy, and the
// engine-wide editing mode. Made by MediaEngine. Operations may be called from any thread;
// every signal is emitted on the thread that made the change, after the engine's lock is
// released.
class OutputLayoutMgr final : public orla::mediaoutput::IMediaOutputLayoutMgr {
public:
    // Only the engine has a core to give.
    explicit OutputLayoutMgr(std::shared_ptr<detail::EngineCore> core);
    ~OutputLayoutMgr() override;
    OutputLayoutMgr(const OutputLayoutMgr&) = delete;
    OutputLayoutMgr& operator=(const OutputLayoutMgr&) = delete;

    int32_t editingMode() const override;
    // kStageMode or kPreviewMode; other values are ignored with a warning. Emits
    // editingModeChanged when the mode changes.
    void switchEditingMode(int32_t editingMode) override;
    // The layout of the program's copy in the current editing mode.
    std::shared_ptr<orla::mediaoutput::IOutputLayout> layout(uint64_t programId) const override;
    // The program's followsStage flag (ProgramSpec).
    bool followsCurrentProgram(uint64_t programId) const override;
    // Refused, with a warning, while the global control's lock guard is on. Emits
    // outputPatchLockedChanged for each patch whose lock changed; unknown ids are warned about.
    void setPatchesLocked(const std::vector<uint64_t>& patchIds, bool locked) override;

    // What the operator's selection does: marks a patch of the current editing mode's copies
    // selected or not (firstSelectedIndex of its manager). False when there is no such patch.
    bool setPatchSelected(uint64_t patchId, bool selected);

private:
    std::shared_ptr<detail::EngineCore> _core;
};

}  // namespace vireo::host
