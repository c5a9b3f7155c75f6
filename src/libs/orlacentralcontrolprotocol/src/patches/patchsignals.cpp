/*
 * Connects the layout manager's patch signals to controller notices. follow drops any earlier
 * connections and then connects the four list signals, the lock signal and the property signal to
 * their handlers. The scoped connections disconnect when cleared or destroyed. Every handler does
 * nothing unless `ternSwitchMode` is set. List and lock changes are posted to the host thread,
 * while geometry and aspect-ratio changes are sent straight from the signalling thread.
 */
#include "patches/patchsignals.h"

namespace orla::centralcontrol {

namespace {

using orla::mediaoutput::IMediaOutputLayoutMgr;
using orla::mediaoutput::PatchPropertyInfo;

// The signals that say a program's patch list changed: (program id).
constexpr sigslot::signal<uint64_t> IMediaOutputLayoutMgr::*kPatchListSignals[] = {
    &IMediaOutputLayoutMgr::outputPatchsAdded,
    &IMediaOutputLayoutMgr::outputPatchDeleted,
    &IMediaOutputLayoutMgr::outputPatchLevelChanged,
    &IMediaOutputLayoutMgr::outputPatchSourceChanged,
};

}  // namespace

void PatchSignals::follow(const std::shared_ptr<IMediaOutputLayoutMgr>& layoutMgr) {
    // Clearing first disconnects the previous manager, so a null manager leaves nothing connected.
    _connections.clear();
    if (!layoutMgr) {
        return;
    }
    for (const auto signal : kPatchListSignals) {
        // Each entry is a pointer to a signal member, applied to this manager; all four feed the
        // same handler.
        _connections.emplace_back(((*layoutMgr).*signal).connect([this](uint64_t programId) {
            patchListChanged(programId);
        }));
    }
    _connections.emplace_back(layoutMgr->outputPatchLockedChanged.connect(
        [this](uint64_t programId, uint64_t patchId, bool locked) {
            patchLockChanged(programId, patchId, locked);
        }));
    _connections.emplace_back(layoutMgr->patchPropertyChanged.connect(
        [this](const PatchPropertyInfo& changed) { patchPropertyChanged(changed); }));
}

void PatchSignals::patchListChanged(uint64_t programId) const {
    if (!_context.state().ternSwitchMode) {
        return;
    }
    // `substitute` is true, so a program whose output follows the stage is reported as the program
    // on stage.
    POST_TO_HOST(_context, "outPatchmgrToZk",
                 [this, programId] { _notices.outPatchmgrToZk(programId, true); });
}

void PatchSignals::patchLockChanged(uint64_t programId, uint64_t patchId, bool locked) const {
    if (!_context.state().ternSwitchMode) {
        return;
    }
    // The lock state rides in `ratioLocked`, the field the Lock case of geometryPropertyToZk
    // encodes.
    PatchGeometryPropertyInfo info;
    info.kind = PatchGeometryPropertyInfo::Lock;
    info.patchId = patchId;
    info.programId = programId;
    info.ratioLocked = locked;
    POST_TO_HOST(_context, "geometryPropertyToZk",
                 [this, info] { _notices.geometryPropertyToZk(info, RecvMsgStru()); });
}

void PatchSignals::patchPropertyChanged(const PatchPropertyInfo& changed) const {
    // Changes of any other property kind produce no notice.
    const bool reported = changed.kind == PatchPropertyInfo::Geometry ||
                          changed.kind == PatchPropertyInfo::AspectRatio;
    if (!reported || !_context.state().ternSwitchMode) {
        return;
    }
    if (changed.kind == PatchPropertyInfo::AspectRatio) {
        _notices.geometryPropertyToZk(
            aspectRatioInfo(changed.programId, changed.patchId, changed.geometry), RecvMsgStru());
        return;
    }
    // Levels reach controllers counted from the top of the patch's manager.
    const auto site = _layers.outputSiteOf(changed.programId);
    if (!site) {
        return;
    }
    const int32_t level = controllerLevel(site->patches->patchCount(), changed.level);
    _notices.geometryPropertyToZk(
        geometryInfo(changed.programId, changed.patchId, changed.geometry, level), RecvMsgStru());
}

}  // namespace orla::centralcontrol
