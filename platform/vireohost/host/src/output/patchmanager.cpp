/*
 * Keeps one program's output patches as a stack whose levels run from 1 at the bottom to the patch
 * count at the top, and moves patches within it. The public reads and applyLevel take the engine
 * mutex from the shared layout context. add, removeShowing, indexOfProgramMedia and the *Locked
 * finders take no lock and leave that to their callers. Adding puts a patch on top and removing
 * closes the gap in the numbering. applyLevel renumbers the whole stack, then queues a
 * level-changed notice for the layout manager through the pending signals. EngineOutputLayout
 * holds one such manager, built over its own copy of the context.
 */
#include <algorithm>

#include <tkspdlog/tklog.h>
#include <vireohost/outputlayoutmgr.h>

#include "engine/editingcopies.h"
#include "engine/enginelock.h"
#include "output/outputobjects.h"

namespace vireo::host::detail {

using orla::mediaoutput::IOutputPatch;
using orla::mediaoutput::IOutputPatchManager;

namespace {

using Patches = std::vector<std::shared_ptr<EngineOutputPatch>>;

// Position of the first patch that matches, -1 when none does.
template <typename Match>
int32_t indexWhere(const Patches& patches, Match match) {
    // Positions in _patches follow insertion order, not level: applyLevel changes levels without
    // reordering the vector.
    const auto it = std::find_if(patches.begin(), patches.end(),
                                 [&](const auto& patch) { return match(*patch); });
    return it == patches.end() ? -1 : static_cast<int32_t>(it - patches.begin());
}

// The first patch that matches, nullptr when none does.
template <typename Match>
std::shared_ptr<EngineOutputPatch> patchWhere(const Patches& patches, Match match) {
    const int32_t at = indexWhere(patches, match);
    return at < 0 ? nullptr : patches[static_cast<std::size_t>(at)];
}

auto hasId(uint64_t patchId) {
    return [patchId](const EngineOutputPatch& p) { return p.id() == patchId; };
}

bool isSelected(const EngineOutputPatch& p) {
    return p.isSelectedLocked();
}

// Where a level operation sends a patch at `level` of a stack of `count`.
struct LevelRule {
    int32_t operation;
    const char* what;
    // Returns the new 1-based level, kept within 1..count: with count 4, RaiseOne from 4 stays 4
    // and LowerOne from 1 stays 1.
    int32_t (*target)(int32_t level, int32_t count);
};

constexpr LevelRule kLevelRules[] = {
    {IOutputPatchManager::RaiseToTop, "to the top", [](int32_t, int32_t count) { return count; }},
    {IOutputPatchManager::LowerToBottom, "to the bottom", [](int32_t, int32_t) { return 1; }},
    {IOutputPatchManager::RaiseOne, "up one",
     [](int32_t level, int32_t count) { return std::min(level + 1, count); }},
    {IOutputPatchManager::LowerOne, "down one",
     [](int32_t level, int32_t) { return std::max(level - 1, 1); }},
};

// Gives nullptr for any operation not in the table; applyLevel then logs a warning and changes
// nothing.
const LevelRule* levelRule(int32_t operation) {
    for (const auto& rule : kLevelRules) {
        if (rule.operation == operation) {
            return &rule;
        }
    }
    return nullptr;
}

}  // namespace

EnginePatchManager::EnginePatchManager(std::shared_ptr<const LayoutContext> context)
    : _context(std::move(context)) {}

int32_t EnginePatchManager::patchCount() const {
    const std::lock_guard lock(*_context->engineMutex);
    return static_cast<int32_t>(_patches.size());
}

std::shared_ptr<IOutputPatch> EnginePatchManager::patchAt(int32_t index) const {
    const std::lock_guard lock(*_context->engineMutex);
    // Out-of-range indices, negative ones included, give nullptr rather than failing.
    if (index < 0 || static_cast<std::size_t>(index) >= _patches.size()) {
        return nullptr;
    }
    return _patches[static_cast<std::size_t>(index)];
}

int32_t EnginePatchManager::indexOf(uint64_t patchId) const {
    const std::lock_guard lock(*_context->engineMutex);
    return indexWhere(_patches, hasId(patchId));
}

std::vector<std::shared_ptr<IOutputPatch>> EnginePatchManager::patches() const {
    const std::lock_guard lock(*_context->engineMutex);
    // The pointers are copied out under the lock, so the caller can walk the result after the lock
    // is released.
    return {_patches.begin(), _patches.end()};
}

// Returns every patch on that program media, in vector order, and an empty vector when none
// matches.
std::vector<std::shared_ptr<IOutputPatch>> EnginePatchManager::patchesShowing(
    uint64_t programMediaId) const {
    const std::lock_guard lock(*_context->engineMutex);
    std::vector<std::shared_ptr<IOutputPatch>> out;
    for (const auto& patch : _patches) {
        if (patch->programMediaId() == programMediaId) {
            out.push_back(patch);
        }
    }
    return out;
}

int32_t EnginePatchManager::firstSelectedIndex() const {
    const std::lock_guard lock(*_context->engineMutex);
    return indexWhere(_patches, isSelected);
}

void EnginePatchManager::applyLevel(uint64_t patchId, int32_t operation) {
    // All changes happen inside changeLocked under the engine mutex; each early return below
    // leaves the stack untouched and queues no signal.
    changeLocked(*_context->engineMutex, [&](PendingSignals& signals) {
        const LevelRule* rule = levelRule(operation);
        if (!rule) {
            TK_WARN("applyLevel: unknown level operation {}", operation);
            return;
        }
        const auto patch = findLocked(patchId);
        if (!patch) {
            TK_WARN("applyLevel: no patch {} in program {}{}", patchId, _context->programId,
                    copySuffix(_context->editingMode));
            return;
        }
        const int32_t from = patch->levelLocked();
        // Example: four patches, this one at level 2, RaiseOne: target gives min(3, 4) = 3.
        const int32_t to = rule->target(from, static_cast<int32_t>(_patches.size()));
        if (to == from) {
            TK_DEBUG("applyLevel: patch {} is already at level {}", patchId, from);
            return;
        }
        // Take it out of the stack, put it back at its new place and number the stack again.
        std::vector<EngineOutputPatch*> stack;
        for (const auto& other : _patches) {
            if (other != patch) {
                stack.push_back(other.get());
            }
        }
        // Sorting the other patches by their old levels keeps their relative order; in the example
        // they are the ones at levels 1, 3 and 4, in that order.
        std::sort(stack.begin(), stack.end(),
                  [](const auto* a, const auto* b) { return a->levelLocked() < b->levelLocked(); });
        // to - 1 is at most count - 1, the size of stack, so the top level inserts at the end; in
        // the example the patch goes to index 2, after the patches at old levels 1 and 3.
        stack.insert(stack.begin() + (to - 1), patch.get());
        // Renumbering from 1 rewrites every level, so the example ends as 1, 2, 3, 4 with the
        // moved patch at 3 and the old level 3 now at 2.
        for (std::size_t i = 0; i < stack.size(); ++i) {
            stack[i]->setLevelLocked(static_cast<int32_t>(i) + 1);
        }
        TK_INFO("patch {} of program {} moved {}: level {} -> {}{}", patchId, _context->programId,
                rule->what, from, to, copySuffix(_context->editingMode));
        // The queued call carries only the program id, copied into the lambda.
        queueOn(signals, _context->layouts,
                [programId = _context->programId](OutputLayoutMgr& layouts) {
                    layouts.outputPatchLevelChanged(programId);
                });
    });
}

int32_t EnginePatchManager::indexOfProgramMedia(uint64_t programMediaId) const {
    return indexWhere(_patches, [programMediaId](const EngineOutputPatch& p) {
        return p.programMediaId() == programMediaId;
    });
}

std::shared_ptr<EngineOutputPatch> EnginePatchManager::findLocked(uint64_t patchId) const {
    return patchWhere(_patches, hasId(patchId));
}

std::shared_ptr<EngineOutputPatch> EnginePatchManager::firstSelectedLocked() const {
    return patchWhere(_patches, isSelected);
}

// Takes no lock; the new patch gets level size + 1, so it starts on top: a third patch gets level
// 3.
void EnginePatchManager::add(uint64_t patchId, uint64_t programMediaId, const LayerSpec& details) {
    _patches.push_back(std::make_shared<EngineOutputPatch>(
        _context, patchId, programMediaId, details, static_cast<int32_t>(_patches.size()) + 1));
}

// Takes no lock; removes only the first patch showing that media and lowers each level above it by
// one: levels 1, 2, 3, 4 without level 2 become 1, 2, 3.
void EnginePatchManager::removeShowing(uint64_t programMediaId) {
    const int32_t at = indexOfProgramMedia(programMediaId);
    if (at < 0) {
        return;
    }
    const int32_t level = _patches[static_cast<std::size_t>(at)]->levelLocked();
    _patches.erase(_patches.begin() + at);
    for (const auto& patch : _patches) {
        if (patch->levelLocked() > level) {
            patch->setLevelLocked(patch->levelLocked() - 1);
        }
    }
}

// The patch manager gets its own shared copy of the context, made from the one passed in.
EngineOutputLayout::EngineOutputLayout(const LayoutContext& context)
    : _programId(context.programId),
      _patches(std::make_shared<EnginePatchManager>(std::make_shared<LayoutContext>(context))) {}

}  // namespace vireo::host::detail
