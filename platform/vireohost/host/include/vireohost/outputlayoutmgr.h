#pragma once

#include <cstdint>
#include <memory>

#include <orla/mediaoutput/imediaoutputlayoutmgr.h>
#include <vireohost/enginetypes.h>

namespace vireo::host {

// IMediaOutputLayoutMgr of the in-memory engine: one output layout per program, and the
// engine-wide editing mode. Made by MediaEngine; host thread only.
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
    std::shared_ptr<orla::mediaoutput::IOutputLayout> layout(uint64_t programId) const override;
    bool followsCurrentProgram(uint64_t programId) const override;

private:
    std::shared_ptr<detail::EngineCore> _core;
};

}  // namespace vireo::host
