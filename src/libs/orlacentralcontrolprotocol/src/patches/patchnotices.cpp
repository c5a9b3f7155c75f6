/*
 * Builds the geometry, aspect-ratio and lock records of output patches and sends them to
 * controllers, alongside the patch lists of a whole program. The free functions fill a
 * PatchGeometryPropertyInfo from a patch's geometry. geometryPropertyToZk turns such an info into
 * one wire record. It first finds the patch's site and its index there, then picks the record by
 * kind, and finally broadcasts it on TCP, sends it on the sender's behalf or replies to the
 * sender. outPatchmgrToZk and updateProgDetails take ready frames from PatchLists and broadcast
 * them, using the controller number that ProgramLookups gives the program.
 */
#include "patches/patchnotices.h"

#include <tkspdlog/tklog.h>

#include <orlacentralcontrolwire/codes.h>
#include <orlacentralcontrolwire/patches.h>

#include "layers/truncation.h"
#include "presence/identity.h"

namespace orla::centralcontrol {

namespace {

namespace answers = wire::answers;

// The selection byte of a geometry record that says "not a selection".
constexpr uint8_t kNoSelection = 255;

}  // namespace

// The kind, name and flag fields keep the struct's defaults; only the position, size, rotation,
// level and the two ids are filled.
PatchGeometryPropertyInfo geometryInfo(uint64_t programId, uint64_t patchId,
                                       const orla::mediaoutput::PatchGeometry& geometry,
                                       int32_t level) {
    PatchGeometryPropertyInfo info;
    info.patchId = patchId;
    info.programId = programId;
    info.x = geometry.x;
    info.y = geometry.y;
    info.width = geometry.width;
    info.height = geometry.height;
    info.rotation = geometry.rotation;
    info.level = level;
    return info;
}

PatchGeometryPropertyInfo geometryOf(const OutputSite& site,
                                     const orla::mediaoutput::IOutputPatch& patch) {
    return geometryInfo(site.layout->programId(), patch.id(), patch.geometry(),
                        controllerLevel(site.patches->patchCount(), patch.level()));
}

PatchGeometryPropertyInfo aspectRatioInfo(uint64_t programId, uint64_t patchId,
                                          const orla::mediaoutput::PatchGeometry& geometry) {
    PatchGeometryPropertyInfo info;
    info.kind = PatchGeometryPropertyInfo::AspectRatio;
    info.patchId = patchId;
    info.programId = programId;
    info.ratioLocked = geometry.ratioLocked;
    // The ratio travels in the rotation field, and the AspectRatio case of geometryPropertyToZk
    // reads it back from there.
    info.rotation = geometry.ratio;
    return info;
}

void PatchNotices::outPatchmgrToZk(uint64_t programId, bool substitute) const {
    const auto layoutMgr = _context.outputLayoutMgr();
    if (!layoutMgr) {
        TK_WARN("outputLayoutMgr is null");
        return;
    }
    // Without `substitute`, the program is reported under its own number even when its layout
    // follows the current program.
    if (substitute && layoutMgr->followsCurrentProgram(programId)) {
        programId = _lookups.getProgramId(-1);
    }
    const int32_t number = _lookups.getProgramZkId(programId);
    // When the details cannot be built, the lock and ratio lists are still sent, always in the
    // order details, locks, ratios.
    if (const auto details = _lists.programDetails(number)) {
        _context.broadcastFramesOnTcp(*details);
    }
    _context.broadcastFramesOnTcp(_lists.lockList(number));
    _context.broadcastFramesOnTcp(_lists.ratioList(number));
}

void PatchNotices::geometryPropertyToZk(const PatchGeometryPropertyInfo& info,
                                        const RecvMsgStru& sender) const {
    const auto site = _layers.outputSiteOf(info.programId);
    if (!site) {
        return;
    }
    // A site whose layout carries another program id is rejected, so the index below is always
    // counted in this program's own patch list.
    if (site->layout->programId() != info.programId) {
        TK_WARN("layoutShared is null");
        return;
    }
    // A negative index means the patch is not in the site's list, so nothing is sent.
    const int32_t index = site->patches->indexOf(info.patchId);
    if (index < 0) {
        TK_WARN("index is illegality");
        return;
    }
    switch (info.kind) {
        case PatchGeometryPropertyInfo::Geometry: {
            const int32_t selected = site->patches->firstSelectedIndex();
            // The selection byte is 255 when `flag` is set, otherwise the first selected patch,
            // otherwise the patch itself: for example, flag unset, no selection (-1) and index 3
            // give 3. An empty name is replaced by the product's display name.
            const wire::GeometryRecord record{info.name.empty() ? productDisplayName() : info.name,
                                              static_cast<uint16_t>(index),
                                              truncated(info.x),
                                              truncated(info.y),
                                              truncated(info.width),
                                              truncated(info.height),
                                              static_cast<uint16_t>(truncated(info.rotation)),
                                              static_cast<uint16_t>(info.level),
                                              static_cast<uint8_t>(info.flag       ? kNoSelection
                                                                   : selected >= 0 ? selected
                                                                                   : index)};
            // An info with no sending channel, as from host signals or updateProgDetails, goes to
            // every TCP controller under the geometry type.
            if (sender.channel() == ChannelType::None) {
                _context.broadcastOnTcp(answers::kLayerGeometry, wire::encode(record));
                return;
            }
            // Broadcast on the sender's behalf: the channel knows who asked for the change.
            RecvMsgStru onBehalf = sender;
            onBehalf.msgType = answers::kLayerGeometry;
            _context.send(onBehalf, wire::encode(record), {false, true, true, false});
            return;
        }
        case PatchGeometryPropertyInfo::AspectRatio: {
            // The fields are a leading 1, the program's controller number, the patch index, the
            // lock flag and the ratio carried in `rotation`.
            const wire::AspectRatioRecord record{1, _lookups.getProgramZkId(info.programId), index,
                                                 info.ratioLocked, info.rotation};
            // Only a sender whose message is the patch-ratio query gets a private reply; any other
            // sender, including none, causes a broadcast.
            if (sender.msgType == wire::requests::kQueryPatchRatio) {
                _context.reply(sender, wire::encode(record));
            } else {
                _context.broadcastOnTcp(answers::kAspectRatio, wire::encode(record));
            }
            return;
        }
        case PatchGeometryPropertyInfo::Lock: {
            // The lock state arrives in `ratioLocked`, which is where patchLockChanged puts it.
            const wire::LayerLockRecord record{index, _lookups.getProgramZkId(info.programId), 1,
                                               info.ratioLocked};
            _context.broadcastOnTcp(answers::kLayerLock, wire::encode(record));
            return;
        }
        default:
            TK_DEBUG("patch notification of unknown kind {}", info.kind);
            return;
    }
}

void PatchNotices::aspectRatioToZk(int32_t programNumber, uint64_t programId,
                                   const orla::mediaoutput::IOutputPatch& patch,
                                   const RecvMsgStru& sender) const {
    // A locked patch is skipped, and so is a number the program table cannot resolve to an id; in
    // those cases nothing is sent.
    if (patch.isLocked() || !_context.programNumbers().programIdOf(programNumber)) {
        return;
    }
    geometryPropertyToZk(aspectRatioInfo(programId, patch.id(), patch.geometry()), sender);
}

void PatchNotices::updateProgDetails(int32_t layerIndex, bool full) const {
    if (full) {
        // With `full`, the lists of the program on stage (number -1) go out before the
        // single-layer notice.
        outPatchmgrToZk(_lookups.getProgramId(-1), false);
    }
    // When no stage patch sits at `layerIndex`, only the lists (if any) are sent.
    if (const auto layer = _layers.stagePatchAt(layerIndex)) {
        geometryPropertyToZk(geometryOf(layer->site, *layer->patch), RecvMsgStru());
    }
}

}  // namespace orla::centralcontrol
