// The engine's operations on the patches of the current editing mode (locks and selection),
// and how it finds a patch among a mode's copies.

#include <tkspdlog/tklog.h>

#include "engine/enginecore.h"

namespace vireo::host::detail {

// Runs as one change. While the lock guard is on, the whole request is refused and no patch
// changes. Ids that match no patch in the current editing mode are logged and skipped, and the
// rest still apply.
void EngineCore::setPatchesLocked(const std::vector<uint64_t>& patchIds, bool locked) {
    change([&](PendingSignals& signals) {
        if (_lockGuarded) {
            TK_WARN("setPatchesLocked: refused, the lock guard is on");
            return;
        }
        for (const uint64_t patchId : patchIds) {
            if (const auto patch = findPatchLocked(patchId, _editingMode)) {
                patch->changeLockLocked(locked, signals);
            } else {
                TK_WARN("setPatchesLocked: no patch {}{}", patchId, copySuffix(_editingMode));
            }
        }
    });
}

// Takes the mutex directly instead of going through change(), so selection queues no signals.
// Returns false only when the current editing mode has no such patch.
bool EngineCore::setPatchSelected(uint64_t patchId, bool selected) {
    const std::lock_guard lock(*_mutex);
    const auto patch = findPatchLocked(patchId, _editingMode);
    if (!patch) {
        TK_WARN("setPatchSelected: no patch {}{}", patchId, copySuffix(_editingMode));
        return false;
    }
    patch->setSelectedLocked(selected);
    TK_DEBUG("patch {} {}{}", patchId, selected ? "selected" : "deselected",
             copySuffix(_editingMode));
    return true;
}

bool EngineCore::isLockGuarded() const {
    const std::lock_guard lock(*_mutex);
    return _lockGuarded;
}

void EngineCore::setLockGuarded(bool guarded) {
    const std::lock_guard lock(*_mutex);
    // std::exchange returns the old flag, so the log line appears only when the flag actually
    // changes.
    if (std::exchange(_lockGuarded, guarded) != guarded) {
        TK_INFO("lock guard {}", guarded ? "on" : "off");
    }
}

// Lock held. Scans the mode's programs in order and returns the first whose layout holds the
// patch, or nullptr when none does.
std::shared_ptr<EngineProgram> EngineCore::programShowingLocked(uint64_t patchId,
                                                                int32_t mode) const {
    for (const auto& program : programsLocked(mode)) {
        if (program->_impl->layout->patches().findLocked(patchId)) {
            return program;
        }
    }
    return nullptr;
}

std::shared_ptr<EngineOutputPatch> EngineCore::findPatchLocked(uint64_t patchId,
                                                               int32_t mode) const {
    const auto program = programShowingLocked(patchId, mode);
    // The patch is looked up once more in the layout of the program that was found.
    return program ? program->_impl->layout->patches().findLocked(patchId) : nullptr;
}

}  // namespace vireo::host::detail
