#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <orla/mediadispatch/iprogram.h>

#include "engine/enginecore.h"

namespace vireo::host::detail {

// A layer index of one program, as ProgramDispatch::layerAt found it: each editing mode's copy
// of the program has its own program media there.
class EngineLayer final : public orla::mediadispatch::ILayer {
public:
    EngineLayer(std::shared_ptr<EngineCore> core, uint64_t programId, int32_t index)
        : _core(std::move(core)), _programId(programId), _index(index) {}

    // Replaces the contents of out: the copy's program media at the index, if it has one.
    void programMedias(std::vector<std::shared_ptr<orla::mediadispatch::IProgramMedia>>& out,
                       int32_t editingMode) const override {
        out.clear();
        if (!isEditingMode(editingMode)) {
            return;
        }
        if (auto programMedia = _core->programMediaAt(_programId, _index, editingMode)) {
            out.push_back(std::move(programMedia));
        }
    }

private:
    const std::shared_ptr<EngineCore> _core;
    const uint64_t _programId;
    const int32_t _index;
};

}  // namespace vireo::host::detail
