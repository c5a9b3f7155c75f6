#include "layers/layeraddressing.h"

#include <tkspdlog/tklog.h>

#include "programs/programlookups.h"

namespace orla::centralcontrol {

int32_t controllerLevel(int32_t patchCount, int32_t hostLevel) {
    return patchCount >= hostLevel ? patchCount - hostLevel : hostLevel;
}

LayerAddressing::PatchLookup LayerAddressing::lookup(
    int32_t programNumber, uint64_t& programId, uint16_t layerIndex,
    std::shared_ptr<orla::mediaoutput::IOutputPatch>& patch) const {
    if (programNumber < 0) {
        programId = ProgramLookups(_context).getProgramId(-1);
    } else if (const auto numbered = _context.programNumbers().programIdOf(programNumber)) {
        programId = *numbered;
    } else {
        return PatchLookup::Unnumbered;
    }
    const auto layoutMgr = _context.outputLayoutMgr();
    if (!layoutMgr) {
        TK_WARN("outputLayoutMgr is null");
        return PatchLookup::Reported;
    }
    const auto layout = layoutMgr->layout(programId);
    if (!layout) {
        TK_WARN("layoutShared is null");
        return PatchLookup::Reported;
    }
    const auto patches = layout->patchManager();
    if (!patches) {
        TK_WARN("outputPatchMgrShared is null");
        return PatchLookup::Reported;
    }
    patch = patches->patchAt(layerIndex);
    return patch ? PatchLookup::Found : PatchLookup::NoPatch;
}

std::shared_ptr<orla::mediaoutput::IOutputPatch> LayerAddressing::findOutputPatch(
    int32_t programNumber, uint64_t& programId, uint16_t layerIndex) const {
    std::shared_ptr<orla::mediaoutput::IOutputPatch> patch;
    lookup(programNumber, programId, layerIndex, patch);
    return patch;
}

std::shared_ptr<orla::mediadispatch::IProgramMedia> LayerAddressing::findProgramMedia(
    int32_t programNumber, uint64_t& programId, uint16_t layerIndex) const {
    std::shared_ptr<orla::mediaoutput::IOutputPatch> patch;
    switch (lookup(programNumber, programId, layerIndex, patch)) {
        case PatchLookup::Found:
            break;
        case PatchLookup::NoPatch:
            TK_WARN("outputPatch is null");
            return nullptr;
        case PatchLookup::Unnumbered:
        case PatchLookup::Reported:
            return nullptr;
    }
    const auto dispatch = _context.programDispatch();
    if (!dispatch) {
        TK_WARN("programDispatch is null");
        return nullptr;
    }
    auto media = dispatch->programMedia(patch->programMediaId(), dispatch->editingMode());
    if (!media) {
        TK_WARN("programMedia is null");
    }
    return media;
}

}  // namespace orla::centralcontrol
