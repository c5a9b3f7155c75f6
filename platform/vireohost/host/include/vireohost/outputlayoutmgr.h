#pragma once

#include <cstdint>
#include <memory>

#include <orla/mediaoutput/imediaoutputlayoutmgr.h>
#include <vireohost/enginetypes.h>

namespace vireo::host {

// IMediaOutputLayoutMgr of the in-memory engine: one output layout per program copy, and the
// engine-wide editing mode. Made by MediaEngine. Operations may be called from any thread;
// editingModeChanged is emitted on the thread that switched the mode, after the engine's lock
// is released.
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

private:
    std::shared_ptr<detail::EngineCore> _core;
};

}  // namespace vireo::host
