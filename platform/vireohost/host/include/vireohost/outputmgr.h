#pragma once

#include <cstdint>
#include <memory>

#include <orla/mediaoutput/ioutputmgr.h>
#include <vireohost/enginetypes.h>

namespace vireo::host {

// IOutputMgr of the in-memory engine: the machine's physical outputs, each keeping the angle it
// was last given (in degrees, 0 to 360). Made by MediaEngine, with no outputs; the show adds
// them. Operations may be called from any thread.
class OutputMgr final : public orla::mediaoutput::IOutputMgr {
public:
    // Only the engine has a core to give.
    explicit OutputMgr(std::shared_ptr<detail::EngineCore> core);
    ~OutputMgr() override;
    OutputMgr(const OutputMgr&) = delete;
    OutputMgr& operator=(const OutputMgr&) = delete;

    // nullptr while there are no outputs. Its setOutputInfo applies every angle written, from 0
    // to 360 (logged at info when it changes); other angles and unknown outputs are refused with
    // a warning.
    std::shared_ptr<orla::mediaoutput::ISubOutputMgr> subOutputMgr() const override;
    // False, with a warning, for id 0, an id taken or an angle outside 0..360.
    bool addOutput(uint64_t outputId, float angle);

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace vireo::host
