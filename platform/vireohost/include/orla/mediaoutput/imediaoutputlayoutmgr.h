#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <sigslot/signal.hpp>

namespace orla::mediaoutput {

// Threading: every operation below may be called from any thread; signals are emitted on the
// host thread unless said otherwise.

// Where a patch stands in the output, in output pixels and degrees, and its aspect-ratio lock.
struct PatchGeometry {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float rotation = 0.0f;
    bool ratioLocked = false;
    // 0 while the ratio is locked, -1 when free.
    int32_t lockMode = -1;
    // width / height when the ratio was locked.
    float ratio = 0.0f;
    // Set by a client that changed the record, so the host applies it.
    bool changed = false;
};

// A rectangle of the output that shows one program media (one layer).
class IOutputPatch {
public:
    virtual ~IOutputPatch() = default;

    virtual uint64_t id() const = 0;
    // Id of the program media the patch shows.
    virtual uint64_t programMediaId() const = 0;
    virtual PatchGeometry geometry() const = 0;
    // Ignored while the patch is locked.
    virtual void setGeometry(const PatchGeometry& geometry) = 0;
    // Stacking level as the host counts it (1 at the bottom).
    virtual int32_t level() const = 0;
    // A locked patch keeps its geometry.
    virtual bool isLocked() const = 0;
};

// The patches of one output layout; a patch's position here is its layer index.
class IOutputPatchManager {
public:
    // Level operations.
    enum LevelOperation : int32_t { RaiseToTop = 0, LowerToBottom = 1, RaiseOne = 2, LowerOne = 3 };

    virtual ~IOutputPatchManager() = default;

    virtual int32_t patchCount() const = 0;
    virtual std::shared_ptr<IOutputPatch> patchAt(int32_t index) const = 0;
    virtual int32_t indexOf(uint64_t patchId) const = 0;
    // Every patch, in index order.
    virtual std::vector<std::shared_ptr<IOutputPatch>> patches() const = 0;
    // The patches that show the program media, in index order.
    virtual std::vector<std::shared_ptr<IOutputPatch>> patchesShowing(
        uint64_t programMediaId) const = 0;
    // Index of the first patch the operator has selected, -1 when none is.
    virtual int32_t firstSelectedIndex() const = 0;
    // Changes the stacking level of the patch (LevelOperation).
    virtual void applyLevel(uint64_t patchId, int32_t operation) = 0;

    // A client moved a patch: (patch id, what changed, 1 = geometry).
    sigslot::signal<uint64_t, int32_t> geometryChanged;
};

class IOutputLayout {
public:
    virtual ~IOutputLayout() = default;

    virtual uint64_t programId() const = 0;
    virtual std::shared_ptr<IOutputPatchManager> patchManager() const = 0;
};

// A patch's properties as the host reports a change of them.
struct PatchPropertyInfo {
    enum Kind : int32_t { Geometry = 1, AspectRatio = 2 };

    int32_t kind = Geometry;
    uint64_t programId = 0;
    uint64_t patchId = 0;
    PatchGeometry geometry;
    int32_t level = 0;  // host level
};

// Output layouts of the programs, and the engine's editing mode.
class IMediaOutputLayoutMgr {
public:
    virtual ~IMediaOutputLayoutMgr() = default;

    virtual int32_t editingMode() const = 0;
    virtual void switchEditingMode(int32_t editingMode) = 0;
    // The layout of the program's copy in the current editing mode.
    virtual std::shared_ptr<IOutputLayout> layout(uint64_t programId) const = 0;
    // True when the program's output follows whichever program is on stage.
    virtual bool followsCurrentProgram(uint64_t programId) const = 0;
    // Locks or unlocks the patches (of the current editing mode's layouts).
    virtual void setPatchesLocked(const std::vector<uint64_t>& patchIds, bool locked) = 0;

    // (new editing mode)
    sigslot::signal<int32_t> editingModeChanged;
    // The patches of a program's layout changed: (program id) of the layout.
    sigslot::signal<uint64_t> outputPatchsAdded;
    sigslot::signal<uint64_t> outputPatchDeleted;
    sigslot::signal<uint64_t> outputPatchLevelChanged;
    sigslot::signal<uint64_t> outputPatchSourceChanged;
    // (program id, patch id, locked)
    sigslot::signal<uint64_t, uint64_t, bool> outputPatchLockedChanged;
    // A patch's geometry or aspect ratio changed; emitted on the thread that changed it.
    sigslot::signal<PatchPropertyInfo> patchPropertyChanged;
};

}  // namespace orla::mediaoutput
