/*
 * Keeps the in-memory show: groups with one list of programs per editing mode, the resource
 * library, and the current program of each mode, all guarded by one mutex shared with every object
 * it makes. Edits run inside change with a PendingSignals list. Each edit queues notifications on
 * that list: to the program dispatcher through toDispatch, to the layout manager through
 * toLayouts, and to objects' own signals. It does not emit them inline. Groups, programs, layers,
 * patches and media all draw ids from the one counter nextId, which starts at
 * MediaEngine::kFirstId. attach must be called for the dispatcher and layouts to be reachable.
 */
#include "engine/enginecore.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>

#include <tkspdlog/tklog.h>
#include <vireohost/mediaengine.h>
#include <vireohost/outputlayoutmgr.h>
#include <vireohost/programdispatch.h>

#include "engine/playstates.h"

namespace vireo::host::detail {

using orla::mediadispatch::ProgramMediaOrigin;
using orla::mediadispatch::ProgramPlayState;

namespace {

// Monotonic time, so media positions do not jump when the wall clock is set.
int64_t steadyClockMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// Without a clock, the steady clock in milliseconds is used. The mutex is held by shared pointer
// because every group, program and media made here keeps the same one.
EngineCore::EngineCore(EngineClock clock)
    : _mutex(std::make_shared<std::mutex>()),
      _clock(clock ? std::move(clock) : EngineClock(steadyClockMs)),
      _nextId(MediaEngine::kFirstId) {}

// Held weakly: the core does not keep the dispatcher or the layout manager alive.
void EngineCore::attach(std::weak_ptr<ProgramDispatch> dispatch,
                        std::weak_ptr<OutputLayoutMgr> layouts) {
    _dispatch = std::move(dispatch);
    _layouts = std::move(layouts);
}

// Runs `update` on each selected copy; `update` returns whether it changed that copy. Changed
// copies get their changed() signal and one log line is written. Returns nullopt when the program
// has no such copies, and an empty list when nothing differed, such as renaming to the current
// name.
template <typename Update>
std::optional<EngineCore::Programs> EngineCore::updateCopiesLocked(
    uint64_t programId, Copies copies, const char* operation, const std::string& what,
    PendingSignals& signals, Update update) {
    const auto programs = copiesLocked(programId, copies);
    if (programs.empty()) {
        TK_WARN("{}: no program {}", operation, programId);
        return std::nullopt;
    }
    // Taken before any update, so a rename logs the old name: "program 'Intro' (7) renamed
    // 'Opening'".
    const std::string name = programs.front()->_impl->name;
    Programs changed;
    for (const auto& program : programs) {
        if (update(*program->_impl)) {
            changed.push_back(program);
            signals.add([program] { program->changed(); });
        }
    }
    if (!changed.empty()) {
        TK_INFO("program '{}' ({}) {}{}", name, programId, what, copySuffix(copies));
    }
    return changed;
}

uint64_t EngineCore::addGroup(const std::string& name) {
    return change([&](PendingSignals& signals) {
        // Groups are only appended and get the next id.
        auto group = std::make_shared<EngineProgramGroup>(_mutex, nextId(), name);
        _groups.push_back(group);
        TK_DEBUG("added group '{}' ({})", name, group->id());
        toDispatch(signals, [group](ProgramDispatch& dispatch) { dispatch.groupAdded(group); });
        return group->id();
    });
}

uint64_t EngineCore::addProgram(uint64_t groupId, const ProgramSpec& details, Copies copies,
                                uint64_t beforeProgramId) {
    return change([&](PendingSignals& signals) -> uint64_t {
        const auto group = findGroupLocked(groupId);
        if (!group) {
            TK_WARN("addProgram: no group {}", groupId);
            return 0;
        }
        // Every copy made must find its place, or the copies would stand in different orders.
        for (const int32_t mode : modesOf(copies)) {
            if (beforeProgramId != 0 && group->position(beforeProgramId, mode) < 0) {
                TK_WARN("addProgram: no program {} in group {}{}", beforeProgramId, groupId,
                        copySuffix(mode));
                return 0;
            }
        }
        ProgramSetup setup;
        setup.engineMutex = _mutex;
        setup.layouts = _layouts;
        // One id for every copy; copies are told apart by editing mode.
        setup.id = nextId();
        setup.groupId = groupId;
        setup.details = details;
        // Announced once, as the stage copy when there is one.
        Programs made;
        for (const int32_t mode : modesOf(copies)) {
            setup.editingMode = mode;
            auto program = std::make_shared<EngineProgram>(setup);
            auto& list = group->list(mode);
            // With beforeProgramId, the program goes in at that program's index: list [A, B, C]
            // with B before gives [A, new, B, C].
            list.insert(beforeProgramId == 0
                            ? list.end()
                            : list.begin() + group->position(beforeProgramId, mode),
                        program);
            made.push_back(std::move(program));
        }
        TK_DEBUG("added program '{}' ({}) to group {}{}", details.name, setup.id, groupId,
                 copySuffix(copies));
        // The dispatcher announces the program before its group tells where each copy stands.
        toDispatch(signals, [announced = made.front()](ProgramDispatch& dispatch) {
            dispatch.programAdded(announced);
        });
        for (const auto& program : made) {
            // Group listeners get weak pointers, not ownership of the program.
            const std::weak_ptr<orla::mediadispatch::IProgram> joined = program;
            if (beforeProgramId == 0) {
                signals.add(
                    [group, groupId, joined] { group->programAppended(groupId, joined, false); });
            } else {
                signals.add([group, groupId, beforeProgramId, joined] {
                    group->programInserted(groupId, beforeProgramId, joined);
                });
            }
        }
        // A mode with no current program takes its first program, which is the new one when it is
        // the first.
        for (const int32_t mode : modesOf(copies)) {
            ensureCurrentLocked(mode, signals);
        }
        return setup.id;
    });
}

uint64_t EngineCore::addLayer(uint64_t programId, const LayerSpec& details, Copies copies,
                              ProgramMediaOrigin origin) {
    return change([&](PendingSignals& signals) -> uint64_t {
        const auto programs = copiesLocked(programId, copies);
        if (programs.empty()) {
            TK_WARN("addLayer: no program {}", programId);
            return 0;
        }
        if (!isLayerKind(details.kind)) {
            TK_WARN("addLayer: layer '{}' has unknown kind {}", details.name, details.kind);
            return 0;
        }
        if (details.resourceId != 0 && !findResourceLocked(details.resourceId)) {
            TK_WARN("addLayer: layer '{}' shows unknown resource {}", details.name,
                    details.resourceId);
            return 0;
        }
        // Out-of-range values are only warned about here; the layer is still added.
        if (details.volume < 0 || details.volume > 100 || !hasValidTimes(details)) {
            TK_WARN("addLayer: layer '{}' volume {} / duration {} ms / pages {} clamped",
                    details.name, details.volume, details.durationMs, details.pageCount);
        }
        return addLayerLocked(programs, details, origin, signals).programMediaId;
    });
}

EngineCore::AddedLayer EngineCore::addLayerLocked(const Programs& programs,
                                                  const LayerSpec& details,
                                                  ProgramMediaOrigin origin,
                                                  PendingSignals& signals) {
    // The copies share the layer's ids: a layer is told apart by the mode it is looked up in.
    MediaSetup media = mediaSetupLocked(details);
    media.volume = details.volume;
    media.muted = details.muted;
    const AddedLayer added{nextId(), nextId()};
    for (const auto& program : programs) {
        auto& state = *program->_impl;
        media.editingMode = state.editingMode;
        // A layer added to a running program runs with it.
        media.playState = mediaStateFor(state.playState);
        const auto programMedia = makeProgramMediaLocked(state, added.programMediaId, details.name,
                                                         details.resourceId, media);
        state.medias.push_back(programMedia);
        // The patch takes its place in this copy's layout, tied to the program media id.
        state.layout->patches().add(added.patchId, added.programMediaId, details);
        toDispatch(signals, [groupId = state.groupId, programId = state.id, added,
                             weak = std::weak_ptr<orla::mediadispatch::IProgramMedia>(programMedia),
                             running = state.playState == ProgramPlayState::Playing,
                             origin](ProgramDispatch& dispatch) {
            dispatch.programMediaAdded(groupId, added.programMediaId, programId, weak, true,
                                       running, origin);
        });
        toLayouts(signals, [programId = state.id](OutputLayoutMgr& layouts) {
            layouts.outputPatchsAdded(programId);
        });
    }
    TK_DEBUG("added layer '{}' to program {}: media {}, program media {}, patch {}", details.name,
             programs.front()->id(), media.id, added.programMediaId, added.patchId);
    return added;
}

// Takes a fresh id on each call. Volume, mute, editing mode and play state are left for the caller
// to set.
MediaSetup EngineCore::mediaSetupLocked(const MediaSpec& spec) {
    MediaSetup media;
    media.engineMutex = _mutex;
    media.id = nextId();
    media.name = spec.name;
    media.kind = spec.kind;
    media.durationMs = spec.durationMs;
    media.pageCount = spec.pageCount;
    media.clock = _clock;
    return media;
}

std::shared_ptr<EngineProgramMedia> EngineCore::makeProgramMediaLocked(
    const EngineProgram::Impl& program, uint64_t programMediaId, const std::string& name,
    uint64_t resourceId, const MediaSetup& media) const {
    auto programMedia = std::make_shared<EngineProgramMedia>(
        _mutex, programMediaId, program.id, program.groupId, name, resourceId, makeMedia(media));
    // Links a presentation's pages back to the program media that shows them.
    ownLocked(programMedia->mediaLocked(), programMedia);
    return programMedia;
}

void EngineCore::ownLocked(const std::shared_ptr<EngineMedia>& media,
                           std::weak_ptr<orla::mediadispatch::IProgramMedia> owner) {
    // Only presentations carry an owner; other media are left as they are.
    if (const auto presentation = std::dynamic_pointer_cast<EnginePresentation>(media)) {
        presentation->_pages->owner = std::move(owner);
    }
}

bool EngineCore::addResource(const ResourceSpec& resource) {
    // A plain lock with no change, because adding to the library raises no signals.
    const std::lock_guard lock(*_mutex);
    // Id 0 and ids already in the library are refused, as are unknown kinds.
    if (resource.id == 0 || findResourceLocked(resource.id)) {
        TK_WARN("addResource: resource '{}' has id {}, which is 0 or taken", resource.name,
                resource.id);
        return false;
    }
    if (!isLayerKind(resource.kind)) {
        TK_WARN("addResource: resource '{}' has unknown kind {}", resource.name, resource.kind);
        return false;
    }
    ResourceSpec kept = resource;
    if (!hasValidTimes(resource)) {
        TK_WARN("addResource: resource '{}' duration {} ms / pages {} clamped", resource.name,
                resource.durationMs, resource.pageCount);
        // Clamped as kept, so the library reads back what a layer showing it gets.
        kept.durationMs = std::max<int64_t>(kept.durationMs, 0);
        // Example: a duration of -5 ms is kept as 0 and a page count of 0 as 1.
        kept.pageCount = std::max(kept.pageCount, 1);
    }
    _resources.push_back(std::move(kept));
    TK_DEBUG("added resource '{}' ({})", resource.name, resource.id);
    return true;
}

std::optional<ResourceSpec> EngineCore::findResource(uint64_t resourceId) const {
    const std::lock_guard lock(*_mutex);
    const ResourceSpec* resource = findResourceLocked(resourceId);
    // Returns a copy, because the entry may move once the lock is released.
    return resource ? std::optional<ResourceSpec>(*resource) : std::nullopt;
}

std::vector<ResourceSpec> EngineCore::resources() const {
    const std::lock_guard lock(*_mutex);
    return _resources;
}

// Linear search. The pointer stays valid only while the lock is held and `_resources` does not
// grow, since push_back may move the entries.
const ResourceSpec* EngineCore::findResourceLocked(uint64_t resourceId) const {
    for (const auto& resource : _resources) {
        if (resource.id == resourceId) {
            return &resource;
        }
    }
    return nullptr;
}

bool EngineCore::removeProgram(uint64_t programId, Copies copies) {
    // Stopping first lets the stop be heard while the program can still be looked up.
    const bool found = change([&](PendingSignals& signals) {
        const auto programs = copiesLocked(programId, copies);
        for (const auto& program : programs) {
            applyPlayStateLocked(program, ProgramPlayState::Stopped, signals);
        }
        return !programs.empty();
    });
    if (!found) {
        TK_WARN("removeProgram: no program {}", programId);
        return false;
    }
    // The second pass looks the program up again and removes it from its group's list in each
    // mode.
    change([&](PendingSignals& signals) {
        // A slot reacting to the stop may already have removed it.
        const auto programs = copiesLocked(programId, copies);
        if (programs.empty()) {
            return;
        }
        for (const auto& program : programs) {
            const auto group = findGroupLocked(program->groupId());
            auto& list = group->list(program->editingMode());
            // Both the group and the position are looked up in the copy's own mode.
            list.erase(list.begin() + group->position(programId, program->editingMode()));
            signals.add([group, programId] { group->programDeleted(programId); });
        }
        TK_INFO("program '{}' ({}) removed{}", programs.front()->_impl->name, programId,
                copySuffix(copies));
        // The dispatcher hears of the removal only once no copy is left in either mode. Removing
        // only the preview copy keeps the stage copy, so no programRemoved is sent.
        if (!findProgramLocked(programId, orla::mediadispatch::kStageMode) &&
            !findProgramLocked(programId, orla::mediadispatch::kPreviewMode)) {
            toDispatch(signals, [programId](ProgramDispatch& dispatch) {
                dispatch.programRemoved(programId);
            });
        }
        for (const auto& program : programs) {
            const int32_t mode = program->editingMode();
            // A removed current program hands its place to the mode's first remaining program.
            if (currentIdOf(mode) == programId) {
                setCurrentLocked(mode, firstProgramIdLocked(mode), signals);
            }
        }
    });
    return true;
}

// Sets the lock flag of the chosen copies. Each copy that changed is announced with its own
// editing mode. Returns false only when the program has no such copies.
bool EngineCore::setProgramLocked(uint64_t programId, bool locked, Copies copies) {
    return change([&](PendingSignals& signals) {
        const auto changed = updateCopiesLocked(
            programId, copies, "setProgramLocked", locked ? "locked" : "unlocked", signals,
            [locked](EngineProgram::Impl& state) {
                // exchange hands back the old flag, so an unchanged copy reports false and raises
                // no signal.
                return std::exchange(state.locked, locked) != locked;
            });
        for (const auto& program : changed.value_or(Programs{})) {
            toDispatch(signals, [id = programId, groupId = program->groupId(), locked,
                                 mode = program->editingMode()](ProgramDispatch& dispatch) {
                dispatch.programLockChanged(id, groupId, locked, mode);
            });
        }
        return changed.has_value();
    });
}

bool EngineCore::renameProgram(uint64_t programId, const std::string& name, Copies copies) {
    return change([&](PendingSignals& signals) {
        return updateCopiesLocked(programId, copies, "renameProgram", "renamed '" + name + "'",
                                  signals,
                                  [&name](EngineProgram::Impl& state) {
                                      return std::exchange(state.name, name) != name;
                                  })
            .has_value();
    });
}

// Does nothing when the program is already in `next`. Otherwise the program takes the new state,
// each of its layers' media takes the matching media state, and the dispatcher is told in the
// copy's mode.
void EngineCore::applyPlayStateLocked(const std::shared_ptr<EngineProgram>& program,
                                      ProgramPlayState next, PendingSignals& signals) {
    auto& state = *program->_impl;
    if (state.playState == next) {
        return;
    }
    state.playState = next;
    const auto mediaState = mediaStateFor(next);
    const int32_t mode = state.editingMode;
    for (const auto& programMedia : state.medias) {
        setMediaStateLocked(programMedia->mediaLocked(), mediaState, signals);
    }
    TK_INFO("program '{}' ({}) {}{}", state.name, state.id, stateWord(next), copySuffix(mode));
    toDispatch(signals, [program, next, mode](ProgramDispatch& dispatch) {
        dispatch.programPlayStateChanged(program, static_cast<int32_t>(next), mode);
    });
}

// The signal carries the media's own editing mode, so listeners can tell stage from preview.
void EngineCore::setMediaStateLocked(const std::shared_ptr<EngineMedia>& media,
                                     vireo::mediadispatch::MediaPlayState next,
                                     PendingSignals& signals) {
    if (media->_impl->state() == next) {
        return;
    }
    media->_impl->changeState(next);
    signals.add([media, next, mode = media->_impl->editingMode] {
        media->playStateChanged(media, static_cast<int32_t>(next), mode);
    });
}

void EngineCore::setCurrentLocked(int32_t mode, uint64_t programId, PendingSignals& signals) {
    // Setting the same program again raises no signal.
    if (currentIdOf(mode) == programId) {
        return;
    }
    currentIdOf(mode) = programId;
    toDispatch(signals, [programId, mode](ProgramDispatch& dispatch) {
        dispatch.currentProgramChanged(programId, mode);
    });
}

void EngineCore::ensureCurrentLocked(int32_t mode, PendingSignals& signals) {
    // Fills only an empty slot (0); an existing current program stays.
    if (currentIdOf(mode) == 0) {
        setCurrentLocked(mode, firstProgramIdLocked(mode), signals);
    }
}

}  // namespace vireo::host::detail
