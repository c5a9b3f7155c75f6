/*
 * Implements one output patch, whose geometry, stacking level and lock live under the engine mutex
 * from the shared layout context. The public getters copy values out under that lock. setGeometry
 * runs setGeometryLocked inside changeLocked, which validates the request and normalises the
 * aspect ratio. It then queues one patchPropertyChanged signal for each kind of change. Signals go
 * through queueOn to the layout manager that the context holds weakly, and log lines carry the
 * suffix for the context's editing mode.
 */
#include <cmath>

#include <tkspdlog/tklog.h>
#include <vireohost/outputlayoutmgr.h>

#include "engine/editingcopies.h"
#include "engine/enginelock.h"
#include "output/outputobjects.h"

namespace vireo::host::detail {

using orla::mediaoutput::PatchGeometry;
using orla::mediaoutput::PatchPropertyInfo;

namespace {

bool isFinite(const PatchGeometry& g) {
    return std::isfinite(g.x) && std::isfinite(g.y) && std::isfinite(g.width) &&
           std::isfinite(g.height) && std::isfinite(g.rotation) && std::isfinite(g.ratio);
}

bool samePlace(const PatchGeometry& a, const PatchGeometry& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height &&
           a.rotation == b.rotation;
}

bool sameRatio(const PatchGeometry& a, const PatchGeometry& b) {
    return a.ratioLocked == b.ratioLocked && a.ratio == b.ratio;
}

// A size already in the ratio keeps its exact height, so integers written stay integers.
bool fitsRatio(const PatchGeometry& g) {
    // The tolerance is relative to the ratio. For example, 1920 x 1080 against a ratio of 1.7778
    // is off by about 0.00002, under 0.00018, so the height stays 1080.
    return std::fabs(g.width / g.height - g.ratio) <= 1e-4f * g.ratio;
}

}  // namespace

EngineOutputPatch::EngineOutputPatch(std::shared_ptr<const LayoutContext> context, uint64_t id,
                                     uint64_t programMediaId, const LayerSpec& details,
                                     int32_t level)
    : _context(std::move(context)),
      _id(id),
      _programMediaId(programMediaId),
      _level(level),
      _locked(details.patchLocked) {
    _geometry.x = details.x;
    _geometry.y = details.y;
    _geometry.width = details.width;
    _geometry.height = details.height;
    _geometry.rotation = details.rotation;
    _geometry.ratioLocked = details.ratioLocked;
    // lockMode is 0 when the ratio is locked and -1 otherwise, the same rule setGeometryLocked
    // applies.
    _geometry.lockMode = details.ratioLocked ? 0 : -1;
    // A ratio-locked patch takes its ratio from its initial size, so 800 x 600 gives 1.3333; a
    // free patch stores 0.
    _geometry.ratio = details.ratioLocked ? details.width / details.height : 0.0f;
}

PatchGeometry EngineOutputPatch::geometry() const {
    return lockedRead(*_context->engineMutex, _geometry);
}

int32_t EngineOutputPatch::level() const {
    return lockedRead(*_context->engineMutex, _level);
}

bool EngineOutputPatch::isLocked() const {
    return lockedRead(*_context->engineMutex, _locked);
}

void EngineOutputPatch::setGeometry(const PatchGeometry& geometry) {
    changeLocked(*_context->engineMutex,
                 [&](PendingSignals& signals) { setGeometryLocked(geometry, signals); });
}

void EngineOutputPatch::setGeometryLocked(const PatchGeometry& requested, PendingSignals& signals) {
    // A locked patch ignores every geometry request, including a change of its ratio lock.
    if (_locked) {
        TK_DEBUG("patch {} is locked: its geometry stays", _id);
        return;
    }
    // Refuses non-finite fields and sizes of 0 or below before any division by the width or
    // height.
    if (!isFinite(requested) || !(requested.width > 0) || !(requested.height > 0)) {
        TK_WARN("setGeometry: patch {} refused {} x {}", _id, requested.width, requested.height);
        return;
    }
    PatchGeometry next = requested;
    // The caller's changed flag is never stored.
    next.changed = false;
    next.lockMode = next.ratioLocked ? 0 : -1;
    if (next.ratioLocked) {
        // A locked ratio that is missing or not above 0 is taken from the requested size. A
        // positive ratio overrides a height that doesn't fit it: width 400, height 400 and ratio 2
        // give height 200.
        if (!(next.ratio > 0)) {
            next.ratio = next.width / next.height;
        } else if (!fitsRatio(next)) {
            next.height = next.width / next.ratio;
        }
    }
    // Both comparisons use the old geometry before it is replaced, so a request that changes
    // nothing queues no signal.
    const bool moved = !samePlace(_geometry, next);
    const bool ratio = !sameRatio(_geometry, next);
    _geometry = next;
    const char* suffix = copySuffix(_context->editingMode);
    if (moved) {
        TK_INFO("patch {} of program {} at {}, {}, {} x {}, rotated {}{}", _id, _context->programId,
                next.x, next.y, next.width, next.height, next.rotation, suffix);
        queueProperty(PatchPropertyInfo::Geometry, signals);
    }
    if (ratio) {
        if (next.ratioLocked) {
            TK_INFO("patch {} of program {} keeps ratio {}{}", _id, _context->programId, next.ratio,
                    suffix);
        } else {
            TK_INFO("patch {} of program {} ratio free{}", _id, _context->programId, suffix);
        }
        queueProperty(PatchPropertyInfo::AspectRatio, signals);
    }
}

void EngineOutputPatch::changeLockLocked(bool locked, PendingSignals& signals) {
    // An unchanged lock is neither logged nor signalled.
    if (_locked == locked) {
        return;
    }
    _locked = locked;
    TK_INFO("patch {} of program {} {}{}", _id, _context->programId, locked ? "locked" : "unlocked",
            copySuffix(_context->editingMode));
    // The queued call carries copies of the ids and the new lock state, not the patch itself.
    queueOn(signals, _context->layouts,
            [programId = _context->programId, id = _id, locked](OutputLayoutMgr& layouts) {
                layouts.outputPatchLockedChanged(programId, id, locked);
            });
}

void EngineOutputPatch::queueProperty(int32_t kind, PendingSignals& signals) const {
    PatchPropertyInfo info;
    info.kind = kind;
    info.programId = _context->programId;
    info.patchId = _id;
    // info is captured by value, so the signal carries the geometry and level as they stand now,
    // while the lock is held.
    info.geometry = _geometry;
    info.level = _level;
    queueOn(signals, _context->layouts,
            [info](OutputLayoutMgr& layouts) { layouts.patchPropertyChanged(info); });
}

}  // namespace vireo::host::detail
