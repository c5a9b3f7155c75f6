#pragma once

#include <cstdint>
#include <memory>

#include <sigslot/signal.hpp>

namespace orla::mediaoutput {

// Threading: every getter below may be called from any thread; signals are emitted on the host
// thread.

// A rectangle of the output that shows one program media (one layer).
class IOutputPatch {
public:
    virtual ~IOutputPatch() = default;

    virtual uint64_t id() const = 0;
    // Id of the program media the patch shows.
    virtual uint64_t programMediaId() const = 0;
    virtual float x() const = 0;
    virtual float y() const = 0;
    virtual float width() const = 0;
    virtual float height() const = 0;
    virtual float rotation() const = 0;
    // Stacking level as the host counts it.
    virtual int32_t level() const = 0;
    virtual bool isLocked() const = 0;
    virtual bool isRatioLocked() const = 0;
};

// The patches of one output layout; a patch's position here is its layer index.
class IOutputPatchManager {
public:
    virtual ~IOutputPatchManager() = default;

    virtual int32_t patchCount() const = 0;
    virtual std::shared_ptr<IOutputPatch> patchAt(int32_t index) const = 0;
    virtual int32_t indexOf(uint64_t patchId) const = 0;
};

class IOutputLayout {
public:
    virtual ~IOutputLayout() = default;

    virtual uint64_t programId() const = 0;
    virtual std::shared_ptr<IOutputPatchManager> patchManager() const = 0;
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

    // (new editing mode)
    sigslot::signal<int32_t> editingModeChanged;
};

}  // namespace orla::mediaoutput
