/*
 * Exposes the engine's output layouts through the layout-manager interface by passing each call to
 * the engine core. The calls cover the editing mode, a program's layout in the current mode,
 * whether that program follows the stage, and patch locking and selection.
 */
#include <vireohost/outputlayoutmgr.h>

#include <tkspdlog/tklog.h>

#include "engine/enginecore.h"

namespace vireo::host {

OutputLayoutMgr::OutputLayoutMgr(std::shared_ptr<detail::EngineCore> core)
    : _core(std::move(core)) {}

OutputLayoutMgr::~OutputLayoutMgr() = default;

int32_t OutputLayoutMgr::editingMode() const {
    return _core->editingMode();
}

void OutputLayoutMgr::switchEditingMode(int32_t editingMode) {
    // Unknown modes stop here, so the core only receives values that isEditingMode accepts.
    if (!detail::isEditingMode(editingMode)) {
        TK_WARN("switchEditingMode: ignored unknown editing mode {}", editingMode);
        return;
    }
    _core->switchEditingMode(editingMode);
}

std::shared_ptr<orla::mediaoutput::IOutputLayout> OutputLayoutMgr::layout(
    uint64_t programId) const {
    const auto program = _core->findProgramInCurrentMode(programId);
    // An id with no program in the current editing mode yields null.
    return program ? program->layout() : nullptr;
}

bool OutputLayoutMgr::followsCurrentProgram(uint64_t programId) const {
    const auto program = _core->findProgramInCurrentMode(programId);
    // A program not found in the current mode reports false.
    return program && program->followsStage();
}

void OutputLayoutMgr::setPatchesLocked(const std::vector<uint64_t>& patchIds, bool locked) {
    _core->setPatchesLocked(patchIds, locked);
}

bool OutputLayoutMgr::setPatchSelected(uint64_t patchId, bool selected) {
    return _core->setPatchSelected(patchId, selected);
}

}  // namespace vireo::host
