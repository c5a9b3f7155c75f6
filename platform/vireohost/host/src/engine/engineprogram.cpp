/*
 * EngineProgram holds a program copy: its id, group, mode, follow flag and layout are set once
 * from the setup, and its name, lock flag, play state and program medias are read under the
 * engine's shared mutex. Its layout is made from a LayoutContext that carries the mutex, the id,
 * the mode and the layout manager. Lookups of program medias take the mutex themselves and work on
 * the medias vector.
 */
#include <vireohost/engineobjects.h>

#include "engine/enginestate.h"

namespace vireo::host {

EngineProgram::EngineProgram(const detail::ProgramSetup& setup) : _impl(std::make_unique<Impl>()) {
    _impl->engineMutex = setup.engineMutex;
    _impl->id = setup.id;
    _impl->groupId = setup.groupId;
    _impl->editingMode = setup.editingMode;
    _impl->followsStage = setup.details.followsStage;
    _impl->layout = std::make_shared<detail::EngineOutputLayout>(
        detail::LayoutContext{setup.engineMutex, setup.id, setup.editingMode, setup.layouts});
    _impl->name = setup.details.name;
    _impl->locked = setup.details.locked;
}

EngineProgram::~EngineProgram() = default;

uint64_t EngineProgram::id() const {
    return _impl->id;
}
uint64_t EngineProgram::groupId() const {
    return _impl->groupId;
}
int32_t EngineProgram::editingMode() const {
    return _impl->editingMode;
}
bool EngineProgram::followsStage() const {
    return _impl->followsStage;
}
std::shared_ptr<orla::mediaoutput::IOutputLayout> EngineProgram::layout() const {
    return _impl->layout;
}

std::string EngineProgram::name() const {
    return detail::lockedRead(*_impl->engineMutex, _impl->name);
}
int32_t EngineProgram::playState() const {
    return static_cast<int32_t>(detail::lockedRead(*_impl->engineMutex, _impl->playState));
}
bool EngineProgram::isLocked() const {
    return detail::lockedRead(*_impl->engineMutex, _impl->locked);
}

std::vector<std::shared_ptr<orla::mediadispatch::IProgramMedia>> EngineProgram::medias() const {
    // A local copy, made under the lock; the conversion then works on that snapshot.
    const auto medias = detail::lockedRead(*_impl->engineMutex, _impl->medias);
    return {medias.begin(), medias.end()};
}

// nullptr when the program has no program media with that id; the lock is held for the whole scan.
std::shared_ptr<orla::mediadispatch::IProgramMedia> EngineProgram::programMedia(
    uint64_t programMediaId) const {
    const std::lock_guard lock(*_impl->engineMutex);
    return _impl->programMedia(programMediaId);
}

std::vector<std::shared_ptr<EngineMedia>> EngineProgram::layerMedias() const {
    const std::lock_guard lock(*_impl->engineMutex);
    std::vector<std::shared_ptr<EngineMedia>> out;
    out.reserve(_impl->medias.size());
    for (const auto& programMedia : _impl->medias) {
        // mediaLocked() is used because the lock is already held; engineMedia() would lock the
        // non-recursive std::mutex a second time.
        out.push_back(programMedia->mediaLocked());
    }
    return out;
}

}  // namespace vireo::host
