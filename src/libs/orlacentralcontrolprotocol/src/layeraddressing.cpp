/*
 * Resolves a controller's program number and layer index to an output patch, then to the program
 * media it shows. The first missing link is logged and yields null. findProgramMedia builds on
 * findOutputPatch, and controllerLevel converts a host stacking level into the level controllers
 * use.
 */
#include <tkspdlog/tklog.h>

#include "commonimpl.h"
#include "layeraddressing.h"
#include "proxyimpl.h"

namespace orla::centralcontrol {

std::shared_ptr<IOutputPatch> CentralControlProtocolProxy::Impl::findOutputPatch(
    int32_t programNumber, uint64_t& programId, uint16_t layerIndex) const {
    // A negative number names the stage program. A non-negative one is looked up under
    // numbersMutex, and an unknown number returns null without a log line and leaves programId
    // untouched.
    if (programNumber < 0) {
        programId = getProgramId(-1);
    } else {
        std::lock_guard lock(numbersMutex);
        const auto entry = programNumbers.find(programNumber);
        if (entry == programNumbers.end()) {
            return nullptr;
        }
        programId = entry->second;
    }
    const auto& layoutMgr = common->outputLayoutMgr;
    if (!layoutMgr) {
        TK_WARN("outputLayoutMgr is null");
        return nullptr;
    }
    const auto layout = layoutMgr->layout(programId);
    if (!layout) {
        TK_WARN("layoutShared is null");
        return nullptr;
    }
    const auto patches = layout->patchManager();
    if (!patches) {
        TK_WARN("outputPatchMgrShared is null");
        return nullptr;
    }
    return patches->patchAt(layerIndex);
}

std::shared_ptr<IProgramMedia> CentralControlProtocolProxy::Impl::findProgramMedia(
    int32_t programNumber, uint64_t& programId, uint16_t layerIndex) const {
    const auto patch = findOutputPatch(programNumber, programId, layerIndex);
    if (!patch) {
        TK_WARN("outputPatch is null");
        return nullptr;
    }
    const auto dispatch = programDispatch.lock();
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

int32_t controllerLevel(int32_t patchCount, int32_t hostLevel) {
    // Example: 5 patches and host level 2 give 3, while 2 patches and host level 5 give 5.
    return patchCount >= hostLevel ? patchCount - hostLevel : hostLevel;
}

}  // namespace orla::centralcontrol
