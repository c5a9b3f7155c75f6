#include "engine/enginecore.h"

#include <chrono>
#include <optional>
#include <utility>

#include <tkspdlog/tklog.h>
#include <vireohost/mediaengine.h>
#include <vireohost/programdispatch.h>

#include "engine/playstates.h"

namespace vireo::host::detail {

using orla::mediadispatch::ProgramPlayState;

namespace {

int64_t steadyClockMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

EngineCore::EngineCore(EngineClock clock)
    : _mutex(std::make_shared<std::mutex>()),
      _clock(clock ? std::move(clock) : EngineClock(steadyClockMs)),
      _nextId(MediaEngine::kFirstId) {}

void EngineCore::attach(std::weak_ptr<ProgramDispatch> dispatch,
                        std::weak_ptr<OutputLayoutMgr> layouts) {
    _dispatch = std::move(dispatch);
    _layouts = std::move(layouts);
}

template <typename Update>
std::optional<EngineCore::Programs> EngineCore::updateCopiesLocked(
    uint64_t programId, Copies copies, const char* operation, const std::string& what,
    PendingSignals& signals, Update update) {
    const auto programs = copiesLocked(programId, copies);
    if (programs.empty()) {
        TK_WARN("{}: no program {}", operation, programId);
        return std::nullopt;
    }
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
        auto group = std::make_shared<EngineProgramGroup>(_mutex, nextId(), name);
        _groups.push_back(group);
        TK_DEBUG("added group '{}' ({})", name, group->id());
        toDispatch(signals, [group](ProgramDispatch& dispatch) { dispatch.groupAdded(group); });
        return group->id();
    });
}

uint64_t EngineCore::addProgram(uint64_t groupId, const ProgramSpec& details, Copies copies) {
    return change([&](PendingSignals& signals) -> uint64_t {
        const auto group = findGroupLocked(groupId);
        if (!group) {
            TK_WARN("addProgram: no group {}", groupId);
            return 0;
        }
        ProgramSetup setup;
        setup.engineMutex = _mutex;
        setup.id = nextId();
        setup.groupId = groupId;
        setup.details = details;
        // Announced once, as the stage copy when there is one.
        std::shared_ptr<EngineProgram> announced;
        for (const int32_t mode : modesOf(copies)) {
            setup.editingMode = mode;
            auto program = std::make_shared<EngineProgram>(setup);
            group->list(mode).push_back(program);
            if (!announced) {
                announced = program;
            }
        }
        TK_DEBUG("added program '{}' ({}) to group {}{}", details.name, setup.id, groupId,
                 copySuffix(copies));
        toDispatch(signals,
                   [announced](ProgramDispatch& dispatch) { dispatch.programAdded(announced); });
        for (const int32_t mode : modesOf(copies)) {
            ensureCurrentLocked(mode, signals);
        }
        return setup.id;
    });
}

uint64_t EngineCore::addLayer(uint64_t programId, const LayerSpec& details, Copies copies) {
    return change([&](PendingSignals&) -> uint64_t {
        const auto programs = copiesLocked(programId, copies);
        if (programs.empty()) {
            TK_WARN("addLayer: no program {}", programId);
            return 0;
        }
        if (!isLayerKind(details.kind)) {
            TK_WARN("addLayer: layer '{}' has unknown kind {}", details.name, details.kind);
            return 0;
        }
        if (details.volume < 0 || details.volume > 100 || details.durationMs < 0) {
            TK_WARN("addLayer: layer '{}' volume {} / duration {} ms clamped", details.name,
                    details.volume, details.durationMs);
        }
        // The copies share the layer's ids: a layer is told apart by the mode it is looked up in.
        MediaSetup media;
        media.engineMutex = _mutex;
        media.id = nextId();
        media.name = details.name;
        media.kind = details.kind;
        media.durationMs = details.durationMs;
        media.volume = details.volume;
        media.muted = details.muted;
        media.clock = _clock;
        const uint64_t programMediaId = nextId();
        const uint64_t patchId = nextId();
        for (const auto& program : programs) {
            auto& state = *program->_impl;
            media.editingMode = state.editingMode;
            // A layer added to a running program runs with it.
            media.playState = mediaStateFor(state.playState);
            state.medias.push_back(std::make_shared<EngineProgramMedia>(
                programMediaId, details.name, std::make_shared<EngineMedia>(media)));
            state.layout->patches().append(std::make_shared<EngineOutputPatch>(
                patchId, programMediaId, details, state.layout->takeNextLevel()));
        }
        TK_DEBUG("added layer '{}' to program {}{}: media {}, program media {}, patch {}",
                 details.name, programId, copySuffix(copies), media.id, programMediaId, patchId);
        return programMediaId;
    });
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
    change([&](PendingSignals& signals) {
        // A slot reacting to the stop may already have removed it.
        const auto programs = copiesLocked(programId, copies);
        if (programs.empty()) {
            return;
        }
        for (const auto& program : programs) {
            const auto group = findGroupLocked(program->groupId());
            auto& list = group->list(program->editingMode());
            list.erase(list.begin() + group->position(programId, program->editingMode()));
        }
        TK_INFO("program '{}' ({}) removed{}", programs.front()->_impl->name, programId,
                copySuffix(copies));
        if (!findProgramLocked(programId, orla::mediadispatch::kStageMode) &&
            !findProgramLocked(programId, orla::mediadispatch::kPreviewMode)) {
            toDispatch(signals, [programId](ProgramDispatch& dispatch) {
                dispatch.programRemoved(programId);
            });
        }
        for (const auto& program : programs) {
            const int32_t mode = program->editingMode();
            if (currentIdOf(mode) == programId) {
                setCurrentLocked(mode, firstProgramIdLocked(mode), signals);
            }
        }
    });
    return true;
}

bool EngineCore::setProgramLocked(uint64_t programId, bool locked, Copies copies) {
    return change([&](PendingSignals& signals) {
        const auto changed = updateCopiesLocked(
            programId, copies, "setProgramLocked", locked ? "locked" : "unlocked", signals,
            [locked](EngineProgram::Impl& state) {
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
        const auto& media = programMedia->engineMedia();
        if (media->_impl->playState != mediaState) {
            media->_impl->changePlayState(mediaState);
            signals.add([media, mediaState, mode] {
                media->playStateChanged(media, static_cast<int32_t>(mediaState), mode);
            });
        }
    }
    TK_INFO("program '{}' ({}) {}{}", state.name, state.id, stateWord(next), copySuffix(mode));
    toDispatch(signals, [program, next, mode](ProgramDispatch& dispatch) {
        dispatch.programPlayStateChanged(program, static_cast<int32_t>(next), mode);
    });
}

void EngineCore::setCurrentLocked(int32_t mode, uint64_t programId, PendingSignals& signals) {
    if (currentIdOf(mode) == programId) {
        return;
    }
    currentIdOf(mode) = programId;
    toDispatch(signals, [programId, mode](ProgramDispatch& dispatch) {
        dispatch.currentProgramChanged(programId, mode);
    });
}

void EngineCore::ensureCurrentLocked(int32_t mode, PendingSignals& signals) {
    if (currentIdOf(mode) == 0) {
        setCurrentLocked(mode, firstProgramIdLocked(mode), signals);
    }
}

}  // namespace vireo::host::detail
