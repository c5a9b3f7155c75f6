#pragma once

// The output side of one program copy: its patches, their manager and its layout.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include <orla/mediadispatch/editingmode.h>
#include <orla/mediaoutput/imediaoutputlayoutmgr.h>
#include <vireohost/enginetypes.h>

#include "engine/pendingsignals.h"

namespace vireo::host {
class OutputLayoutMgr;
}  // namespace vireo::host

namespace vireo::host::detail {

// What the layout of one program copy, its manager and its patches share.
struct LayoutContext {
    std::shared_ptr<std::mutex> engineMutex;
    uint64_t programId = 0;
    int32_t editingMode = orla::mediadispatch::kStageMode;
    // Carries the output signals; held weakly, as it holds the engine.
    std::weak_ptr<OutputLayoutMgr> layouts;
};

// Id and program media never change; geometry, level, lock and selection are guarded by the
// engine's lock. Operations marked "lock held" are the engine's, called with that lock taken.
class EngineOutputPatch final : public orla::mediaoutput::IOutputPatch {
public:
    EngineOutputPatch(std::shared_ptr<const LayoutContext> context, uint64_t id,
                      uint64_t programMediaId, const LayerSpec& details, int32_t level);

    uint64_t id() const override { return _id; }
    uint64_t programMediaId() const override { return _programMediaId; }
    orla::mediaoutput::PatchGeometry geometry() const override;
    // Refused while locked, and for a size that is not above 0. A ratio-locked record keeps
    // its ratio: the height follows the width. Emits patchPropertyChanged per kind changed.
    void setGeometry(const orla::mediaoutput::PatchGeometry& geometry) override;
    int32_t level() const override;
    bool isLocked() const override;

    // Lock held.
    const orla::mediaoutput::PatchGeometry& geometryLocked() const { return _geometry; }
    void setGeometryLocked(const orla::mediaoutput::PatchGeometry& geometry,
                           PendingSignals& signals);
    int32_t levelLocked() const { return _level; }
    void setLevelLocked(int32_t level) { _level = level; }
    bool isLockedLocked() const { return _locked; }
    // Queues outputPatchLockedChanged and logs when the lock changes.
    void changeLockLocked(bool locked, PendingSignals& signals);
    bool isSelectedLocked() const { return _selected; }
    void setSelectedLocked(bool selected) { _selected = selected; }

private:
    void queueProperty(int32_t kind, PendingSignals& signals) const;

    const std::shared_ptr<const LayoutContext> _context;
    const uint64_t _id;
    const uint64_t _programMediaId;
    orla::mediaoutput::PatchGeometry _geometry;
    int32_t _level;
    bool _locked;
    bool _selected = false;
};

// The patches of one program copy, in layer order; their stacking levels are 1..n, n on top.
// The list changes while others read it, so reads take the engine's lock.
class EnginePatchManager final : public orla::mediaoutput::IOutputPatchManager {
public:
    explicit EnginePatchManager(std::shared_ptr<const LayoutContext> context);

    int32_t patchCount() const override;
    std::shared_ptr<orla::mediaoutput::IOutputPatch> patchAt(int32_t index) const override;
    int32_t indexOf(uint64_t patchId) const override;
    std::vector<std::shared_ptr<orla::mediaoutput::IOutputPatch>> patches() const override;
    std::vector<std::shared_ptr<orla::mediaoutput::IOutputPatch>> patchesShowing(
        uint64_t programMediaId) const override;
    int32_t firstSelectedIndex() const override;
    // Moves the patch in the stack, the others closing up; emits outputPatchLevelChanged when
    // its level changed. Unknown patches and operations are refused with a warning.
    void applyLevel(uint64_t patchId, int32_t operation) override;

    // Lock held.
    int32_t indexOfProgramMedia(uint64_t programMediaId) const;
    std::shared_ptr<EngineOutputPatch> findLocked(uint64_t patchId) const;
    std::shared_ptr<EngineOutputPatch> firstSelectedLocked() const;
    // The new patch goes on top of the stack.
    void add(uint64_t patchId, uint64_t programMediaId, const LayerSpec& details);
    // The patches above the removed one move down a level.
    void removeShowing(uint64_t programMediaId);

private:
    const std::shared_ptr<const LayoutContext> _context;
    std::vector<std::shared_ptr<EngineOutputPatch>> _patches;
};

class EngineOutputLayout final : public orla::mediaoutput::IOutputLayout {
public:
    explicit EngineOutputLayout(const LayoutContext& context);

    uint64_t programId() const override { return _programId; }
    std::shared_ptr<orla::mediaoutput::IOutputPatchManager> patchManager() const override {
        return _patches;
    }

    EnginePatchManager& patches() { return *_patches; }
    const EnginePatchManager& patches() const { return *_patches; }

private:
    const uint64_t _programId;
    const std::shared_ptr<EnginePatchManager> _patches;
};

}  // namespace vireo::host::detail
