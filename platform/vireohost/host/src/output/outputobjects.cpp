/*
 * Builds the engine's output patches, the per-program list of patches and the layout that owns
 * that list. A patch copies its id, program media, geometry, level and lock flags from its layer
 * spec. The manager guards its list with the engine mutex it shares, and finds patches by
 * position, id or program media. Each layout creates one manager for its program.
 */
#include "output/outputobjects.h"

#include <algorithm>

namespace vireo::host::detail {

namespace {

// Position of the first patch that matches, -1 when none does.
template <typename Match>
int32_t indexWhere(const std::vector<std::shared_ptr<EngineOutputPatch>>& patches, Match match) {
    const auto it = std::find_if(patches.begin(), patches.end(),
                                 [&](const auto& patch) { return match(*patch); });
    // For example, a match in the third patch gives 2.
    return it == patches.end() ? -1 : static_cast<int32_t>(it - patches.begin());
}

}  // namespace

EngineOutputPatch::EngineOutputPatch(uint64_t id, uint64_t programMediaId, const LayerSpec& details,
                                     int32_t level)
    : _id(id),
      _programMediaId(programMediaId),
      _x(details.x),
      _y(details.y),
      _width(details.width),
      _height(details.height),
      _rotation(details.rotation),
      _level(level),
      _locked(details.patchLocked),
      _ratioLocked(details.ratioLocked) {}

EnginePatchManager::EnginePatchManager(std::shared_ptr<std::mutex> engineMutex)
    : _mutex(std::move(engineMutex)) {}

int32_t EnginePatchManager::patchCount() const {
    const std::lock_guard lock(*_mutex);
    return static_cast<int32_t>(_patches.size());
}

std::shared_ptr<orla::mediaoutput::IOutputPatch> EnginePatchManager::patchAt(int32_t index) const {
    const std::lock_guard lock(*_mutex);
    // Negative or past-the-end indices return null instead of throwing.
    if (index < 0 || static_cast<std::size_t>(index) >= _patches.size()) {
        return nullptr;
    }
    return _patches[static_cast<std::size_t>(index)];
}

int32_t EnginePatchManager::indexOf(uint64_t patchId) const {
    const std::lock_guard lock(*_mutex);
    return indexWhere(_patches,
                      [patchId](const EngineOutputPatch& p) { return p.id() == patchId; });
}

int32_t EnginePatchManager::indexOfProgramMedia(uint64_t programMediaId) const {
    // Takes no lock: callers already hold the engine's lock, and taking it here would lock the
    // same mutex twice.
    return indexWhere(_patches, [programMediaId](const EngineOutputPatch& p) {
        return p.programMediaId() == programMediaId;
    });
}

void EnginePatchManager::append(std::shared_ptr<EngineOutputPatch> patch) {
    // Appends without locking, so the caller must hold the engine's lock; the new patch goes last
    // in the list.
    _patches.push_back(std::move(patch));
}

// The manager receives the engine's mutex, so patch reads and engine changes serialise on one
// lock.
EngineOutputLayout::EngineOutputLayout(std::shared_ptr<std::mutex> engineMutex, uint64_t programId)
    : _programId(programId),
      _patches(std::make_shared<EnginePatchManager>(std::move(engineMutex))) {}

}  // namespace vireo::host::detail
