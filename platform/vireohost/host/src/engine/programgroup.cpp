/*
 * Implements a program group's public queries, each taking the engine's shared mutex, alongside
 * lock-held helpers that the engine calls directly. Public calls check the editing mode before
 * locking, and an unknown mode gives an empty list or index -1. position scans the mode's list
 * linearly, and find builds on it.
 */
#include "engine/programgroup.h"

namespace vireo::host::detail {

EngineProgramGroup::EngineProgramGroup(std::shared_ptr<std::mutex> engineMutex, uint64_t id,
                                       std::string name)
    : _mutex(std::move(engineMutex)), _id(id), _name(std::move(name)) {}

std::string EngineProgramGroup::name() const {
    const std::lock_guard lock(*_mutex);
    return _name;
}

void EngineProgramGroup::programs(std::vector<std::weak_ptr<orla::mediadispatch::IProgram>>& out,
                                  int32_t editingMode) const {
    // Cleared before the mode check, so the caller never keeps stale entries even when the mode is
    // rejected.
    out.clear();
    if (!isEditingMode(editingMode)) {
        return;
    }
    const std::lock_guard lock(*_mutex);
    const auto& members = list(editingMode);
    out.assign(members.begin(), members.end());
}

int32_t EngineProgramGroup::indexOf(uint64_t programId, int32_t editingMode) const {
    if (!isEditingMode(editingMode)) {
        return -1;
    }
    const std::lock_guard lock(*_mutex);
    return position(programId, editingMode);
}

int32_t EngineProgramGroup::position(uint64_t programId, int32_t mode) const {
    const auto& members = list(mode);
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (members[i]->id() == programId) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

std::shared_ptr<EngineProgram> EngineProgramGroup::find(uint64_t programId, int32_t mode) const {
    const int32_t at = position(programId, mode);
    // A position of -1 becomes null.
    return at < 0 ? nullptr : list(mode)[static_cast<std::size_t>(at)];
}

}  // namespace vireo::host::detail
