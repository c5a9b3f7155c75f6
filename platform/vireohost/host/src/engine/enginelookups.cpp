/*
 * Answers the engine's read-only queries on groups, programs, program medias and medias. Each
 * public method takes the engine's lock and then calls a Locked helper, which expects the lock to
 * be held already. Every search walks _groups in order, so the first match by id wins and a mode's
 * programs come out group by group. Queries without a mode argument use _editingMode, which they
 * read under the same lock.
 */
#include "engine/enginecore.h"

namespace vireo::host::detail {

int32_t EngineCore::editingMode() const {
    const std::lock_guard lock(*_mutex);
    return _editingMode;
}

std::vector<std::shared_ptr<EngineProgramGroup>> EngineCore::groups() const {
    const std::lock_guard lock(*_mutex);
    return _groups;
}

std::shared_ptr<EngineProgramGroup> EngineCore::findGroup(uint64_t groupId) const {
    const std::lock_guard lock(*_mutex);
    return findGroupLocked(groupId);
}

// The group is found by pointer identity, not by id. A null pointer or a group not held here gives
// -1.
int32_t EngineCore::groupIndex(const orla::mediadispatch::IProgramGroup* group) const {
    const std::lock_guard lock(*_mutex);
    for (std::size_t i = 0; i < _groups.size(); ++i) {
        if (group && _groups[i].get() == group) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

std::shared_ptr<EngineProgram> EngineCore::findProgram(uint64_t programId, int32_t mode) const {
    const std::lock_guard lock(*_mutex);
    return findProgramLocked(programId, mode);
}

std::shared_ptr<EngineProgramMedia> EngineCore::findProgramMedia(uint64_t programMediaId,
                                                                 int32_t mode) const {
    const std::lock_guard lock(*_mutex);
    // This search walks every program of the mode to find the owner, then asks that owner for the
    // program media. The cost grows with the number of programs.
    const auto program = programOwningLocked(programMediaId, mode);
    return program ? program->_impl->programMedia(programMediaId) : nullptr;
}

std::shared_ptr<EngineMedia> EngineCore::findMedia(uint64_t mediaId, int32_t mode) const {
    const std::lock_guard lock(*_mutex);
    // This matches the media's own id, not the program media id. The search runs over every layer
    // of every program in group order, and the first hit wins.
    for (const auto& program : programsLocked(mode)) {
        for (const auto& programMedia : program->_impl->medias) {
            if (programMedia->mediaLocked()->id() == mediaId) {
                return programMedia->mediaLocked();
            }
        }
    }
    return nullptr;
}

std::size_t EngineCore::programCount(int32_t mode) const {
    const std::lock_guard lock(*_mutex);
    return programsLocked(mode).size();
}

std::shared_ptr<EngineProgram> EngineCore::currentProgram(int32_t mode) const {
    const std::lock_guard lock(*_mutex);
    return currentProgramLocked(mode);
}

std::shared_ptr<EngineProgram> EngineCore::neighbour(uint64_t groupId, uint64_t programId, int step,
                                                     int32_t mode) const {
    const std::lock_guard lock(*_mutex);
    const auto group = findGroupLocked(groupId);
    if (!group) {
        return nullptr;
    }
    // A negative position means the program is not in this group's list for the mode.
    const int32_t at = group->position(programId, mode);
    if (at < 0) {
        return nullptr;
    }
    // The sum is done in 64 bits so at + step cannot overflow. For example, position 0 with step
    // -1 gives target -1, and the last position with step +1 gives list.size(); both return
    // nullptr.
    const int64_t target = static_cast<int64_t>(at) + step;
    const auto& list = group->list(mode);
    if (target < 0 || target >= static_cast<int64_t>(list.size())) {
        return nullptr;
    }
    return list[static_cast<std::size_t>(target)];
}

uint64_t EngineCore::currentGroupId() const {
    const std::lock_guard lock(*_mutex);
    // With no current program, or a current id that no longer resolves, the result falls back to
    // the first group's id, or 0 when there are no groups.
    if (const auto program = currentProgramLocked(_editingMode)) {
        return program->groupId();
    }
    return _groups.empty() ? 0 : _groups.front()->id();
}

uint64_t EngineCore::programIdAt(uint64_t groupId, int32_t index) const {
    const std::lock_guard lock(*_mutex);
    const auto group = findGroupLocked(groupId);
    // Id 0 stands for none. An unknown group, a negative index and a past-the-end index all give
    // it.
    if (!group || index < 0) {
        return 0;
    }
    const auto& list = group->list(_editingMode);
    return static_cast<std::size_t>(index) < list.size()
               ? list[static_cast<std::size_t>(index)]->id()
               : 0;
}

std::shared_ptr<EngineProgram> EngineCore::findProgramInCurrentMode(uint64_t programId) const {
    const std::lock_guard lock(*_mutex);
    return findProgramLocked(programId, _editingMode);
}

std::vector<std::shared_ptr<EngineProgramMedia>> EngineCore::layers() const {
    const std::lock_guard lock(*_mutex);
    const auto program = currentProgramLocked(_editingMode);
    // This returns a copy of the current program's layer vector, empty when nothing is current.
    return program ? program->_impl->medias : std::vector<std::shared_ptr<EngineProgramMedia>>{};
}

int32_t EngineCore::layerIndexOf(uint64_t programMediaId) const {
    const std::lock_guard lock(*_mutex);
    const auto program = currentProgramLocked(_editingMode);
    // The index comes from the layout's patches, not from the medias vector.
    return program ? program->_impl->layout->patches().indexOfProgramMedia(programMediaId) : -1;
}

uint64_t EngineCore::programWithLayerAt(int32_t index) const {
    const std::lock_guard lock(*_mutex);
    const auto program = currentProgramLocked(_editingMode);
    // This returns the current program's id only when that program has a program media at the
    // index.
    return program && program->_impl->programMediaAt(index) ? program->id() : 0;
}

std::shared_ptr<EngineProgramMedia> EngineCore::programMediaAt(uint64_t programId, int32_t index,
                                                               int32_t mode) const {
    const std::lock_guard lock(*_mutex);
    const auto program = findProgramLocked(programId, mode);
    return program ? program->_impl->programMediaAt(index) : nullptr;
}

std::shared_ptr<EngineProgram> EngineCore::programOwning(uint64_t programMediaId,
                                                         int32_t mode) const {
    const std::lock_guard lock(*_mutex);
    return programOwningLocked(programMediaId, mode);
}

std::shared_ptr<EngineProgram> EngineCore::programOwningLocked(uint64_t programMediaId,
                                                               int32_t mode) const {
    for (const auto& program : programsLocked(mode)) {
        if (program->_impl->programMedia(programMediaId)) {
            return program;
        }
    }
    return nullptr;
}

std::shared_ptr<EngineProgramGroup> EngineCore::findGroupLocked(uint64_t groupId) const {
    for (const auto& group : _groups) {
        if (group->id() == groupId) {
            return group;
        }
    }
    return nullptr;
}

std::shared_ptr<EngineProgram> EngineCore::findProgramLocked(uint64_t programId,
                                                             int32_t mode) const {
    for (const auto& group : _groups) {
        if (auto program = group->find(programId, mode)) {
            return program;
        }
    }
    return nullptr;
}

EngineCore::Programs EngineCore::copiesLocked(uint64_t programId, Copies copies) const {
    Programs out;
    // Results follow the order of modesOf(copies). A named mode without a copy of the program is
    // skipped, so the result can be shorter than the copies named, or empty.
    for (const int32_t mode : modesOf(copies)) {
        if (auto program = findProgramLocked(programId, mode)) {
            out.push_back(std::move(program));
        }
    }
    return out;
}

EngineCore::Programs EngineCore::programsLocked(int32_t mode) const {
    Programs out;
    for (const auto& group : _groups) {
        // This builds a new vector on each call by joining every group's list for the mode.
        out.insert(out.end(), group->list(mode).begin(), group->list(mode).end());
    }
    return out;
}

std::shared_ptr<EngineProgram> EngineCore::currentProgramLocked(int32_t mode) const {
    const uint64_t id = _currentProgramIds[copyIndex(mode)];
    // An id of 0 means nothing is current. A stored id that the mode no longer holds also gives
    // nullptr, and the stored id is left as it is.
    return id == 0 ? nullptr : findProgramLocked(id, mode);
}

uint64_t EngineCore::firstProgramIdLocked(int32_t mode) const {
    // Only the first group is examined. When it is empty in this mode the result is 0, whatever
    // later groups hold.
    if (_groups.empty() || _groups.front()->list(mode).empty()) {
        return 0;
    }
    return _groups.front()->list(mode).front()->id();
}

}  // namespace vireo::host::detail
