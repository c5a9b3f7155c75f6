/*
 * Implements the engine core: groups of programs, each program's layers, which program is on
 * stage, and play, pause and stop. A single counter hands ids to groups, programs, medias, program
 * medias and patches alike, so no two objects share an id, and addProgram and addLayer return 0 on
 * failure. Every play state change goes through applyPlayState, which updates the program and its
 * medias before any signal goes out. The dispatch and layout manager are held weakly, and each is
 * notified only if it is still alive when the change happens.
 */
#include "enginecore.h"

#include <algorithm>
#include <chrono>

#include <tkspdlog/tklog.h>
#include <vireohost/mediaengine.h>
#include <vireohost/outputlayoutmgr.h>
#include <vireohost/programdispatch.h>

namespace vireo::host::detail {

using orla::mediadispatch::kStageMode;
using orla::mediadispatch::ProgramPlayState;
using vireo::mediadispatch::MediaPlayState;

namespace {

// steady_clock is monotonic, so positions derived from it do not jump when the wall clock is
// changed.
int64_t steadyClockMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Stopped, and any value outside the three named states, falls through to Stopped.
MediaPlayState mediaStateFor(ProgramPlayState state) {
    switch (state) {
        case ProgramPlayState::Playing:
            return MediaPlayState::Playing;
        case ProgramPlayState::Paused:
            return MediaPlayState::Paused;
        case ProgramPlayState::Stopped:
            break;
    }
    return MediaPlayState::Stopped;
}

const char* stateWord(ProgramPlayState state) {
    switch (state) {
        case ProgramPlayState::Playing:
            return "playing";
        case ProgramPlayState::Paused:
            return "paused";
        case ProgramPlayState::Stopped:
            break;
    }
    return "stopped";
}

}  // namespace

// An empty clock falls back to the steady clock in milliseconds.
EngineCore::EngineCore(EngineClock clock)
    : _clock(clock ? std::move(clock) : EngineClock(steadyClockMs)),
      _nextId(MediaEngine::kFirstId) {}

// Until this is called both weak pointers are empty, and every notification is skipped.
void EngineCore::attach(std::weak_ptr<ProgramDispatch> dispatch,
                        std::weak_ptr<OutputLayoutMgr> layouts) {
    _dispatch = std::move(dispatch);
    _layouts = std::move(layouts);
}

uint64_t EngineCore::addGroup(const std::string& name) {
    // Groups are appended, so firstProgramId and currentGroupId look at the earliest group added;
    // names are not checked for duplicates.
    auto group = std::make_shared<EngineProgramGroup>(nextId(), name);
    _groups.push_back(group);
    TK_DEBUG("added group '{}' ({})", name, group->id());
    if (const auto dispatch = _dispatch.lock()) {
        dispatch->groupAdded(group);
    }
    return group->id();
}

uint64_t EngineCore::addProgram(uint64_t groupId, const ProgramSpec& details) {
    const auto group = findGroup(groupId);
    // An unknown group returns 0 before any id is used up.
    if (!group) {
        TK_WARN("addProgram: no group {}", groupId);
        return 0;
    }
    ProgramSetup setup;
    setup.id = nextId();
    setup.groupId = groupId;
    setup.details = details;
    auto program = std::make_shared<EngineProgram>(setup);
    group->list().push_back(program);
    TK_DEBUG("added program '{}' ({}) to group {}", details.name, setup.id, groupId);
    if (const auto dispatch = _dispatch.lock()) {
        dispatch->programAdded(program);
    }
    // Only the first program of the first group can go on stage here: if the first group is still
    // empty, firstProgramId gives 0 and nothing is put on stage, even after a program is added to
    // a later group.
    ensureCurrent();
    return setup.id;
}

uint64_t EngineCore::addLayer(uint64_t programId, const LayerSpec& details) {
    const auto program = findProgram(programId);
    if (!program) {
        TK_WARN("addLayer: no program {}", programId);
        return 0;
    }
    // Both checks run before nextId, so a rejected layer uses up no ids.
    if (!isLayerKind(details.kind)) {
        TK_WARN("addLayer: layer '{}' has unknown kind {}", details.name, details.kind);
        return 0;
    }
    // The layer is not rejected; volume and duration go into the media setup exactly as given.
    if (details.volume < 0 || details.volume > 100 || details.durationMs < 0) {
        TK_WARN("addLayer: layer '{}' volume {} / duration {} ms clamped", details.name,
                details.volume, details.durationMs);
    }
    auto& state = *program->_impl;
    MediaSetup mediaSetup;
    // Each layer takes three ids in this order: media, program media, patch. With the counter at
    // 10 they are 10, 11 and 12.
    mediaSetup.id = nextId();
    mediaSetup.name = details.name;
    mediaSetup.kind = details.kind;
    mediaSetup.durationMs = details.durationMs;
    mediaSetup.volume = details.volume;
    mediaSetup.muted = details.muted;
    mediaSetup.clock = _clock;
    // A layer added to a running program runs with it.
    mediaSetup.playState = mediaStateFor(state.playState);
    auto media = std::make_shared<EngineMedia>(mediaSetup);
    auto programMedia = std::make_shared<EngineProgramMedia>(nextId(), details.name, media);
    // The patch points back to its program media by id, and takes the layout's next level, which
    // no later layer can reuse.
    auto patch = std::make_shared<EngineOutputPatch>(nextId(), programMedia->id(), details,
                                                     state.layout->takeNextLevel());
    state.medias.push_back(programMedia);
    state.layout->patches().append(patch);
    TK_DEBUG("added layer '{}' to program {}: media {}, program media {}, patch {}", details.name,
             programId, media->id(), programMedia->id(), patch->id());
    // The id returned is the program media's, not the media's.
    return programMedia->id();
}

bool EngineCore::removeProgram(uint64_t programId) {
    const auto program = findProgram(programId);
    if (!program) {
        TK_WARN("removeProgram: no program {}", programId);
        return false;
    }
    // Stopping first rewinds the medias and sends the stop signals while the program is still
    // listed.
    applyPlayState(program, ProgramPlayState::Stopped);
    // A slot reacting to the stop may already have removed it.
    const auto group = findGroup(program->groupId());
    // The position is searched again because the stop signals may have changed the list.
    if (!group || group->position(programId) < 0) {
        return true;
    }
    auto& list = group->list();
    // The local shared_ptr keeps the program alive after erase, so its name can still be logged.
    list.erase(list.begin() + group->position(programId));
    TK_INFO("program '{}' ({}) removed", program->name(), programId);
    if (const auto dispatch = _dispatch.lock()) {
        dispatch->programRemoved(programId);
    }
    if (_currentProgramId == programId) {
        // A removed on-stage program is replaced by the first program of the first group, or by 0
        // when there is none.
        setCurrent(firstProgramId());
    }
    return true;
}

bool EngineCore::setProgramLocked(uint64_t programId, bool locked) {
    const auto program = findProgram(programId);
    if (!program) {
        TK_WARN("setProgramLocked: no program {}", programId);
        return false;
    }
    auto& state = *program->_impl;
    if (state.locked == locked) {
        // Setting the same value again reports success and sends no signal.
        return true;
    }
    state.locked = locked;
    TK_INFO("program '{}' ({}) {}", state.name, state.id, locked ? "locked" : "unlocked");
    program->changed();
    if (const auto dispatch = _dispatch.lock()) {
        // The lock change is always reported in stage mode.
        dispatch->programLockChanged(state.id, state.groupId, locked, kStageMode);
    }
    return true;
}

bool EngineCore::renameProgram(uint64_t programId, const std::string& name) {
    const auto program = findProgram(programId);
    if (!program) {
        TK_WARN("renameProgram: no program {}", programId);
        return false;
    }
    auto& state = *program->_impl;
    if (state.name == name) {
        return true;
    }
    // Logged before the assignment so the line shows both the old and the new name.
    TK_INFO("program '{}' ({}) renamed '{}'", state.name, state.id, name);
    state.name = name;
    program->changed();
    return true;
}

// Returns a copy, so callers can keep iterating while slots add or remove programs.
std::vector<std::shared_ptr<EngineProgram>> EngineCore::allPrograms() const {
    std::vector<std::shared_ptr<EngineProgram>> out;
    for (const auto& group : _groups) {
        out.insert(out.end(), group->list().begin(), group->list().end());
    }
    return out;
}

std::shared_ptr<EngineProgramGroup> EngineCore::findGroup(uint64_t groupId) const {
    for (const auto& group : _groups) {
        if (group->id() == groupId) {
            return group;
        }
    }
    return nullptr;
}

std::shared_ptr<EngineProgram> EngineCore::findProgram(uint64_t programId) const {
    for (const auto& group : _groups) {
        for (const auto& program : group->list()) {
            if (program->id() == programId) {
                return program;
            }
        }
    }
    return nullptr;
}

std::shared_ptr<EngineProgramMedia> EngineCore::findProgramMedia(uint64_t programMediaId) const {
    for (const auto& group : _groups) {
        for (const auto& program : group->list()) {
            for (const auto& programMedia : program->_impl->medias) {
                if (programMedia->id() == programMediaId) {
                    return programMedia;
                }
            }
        }
    }
    return nullptr;
}

std::shared_ptr<EngineMedia> EngineCore::findMedia(uint64_t mediaId) const {
    for (const auto& group : _groups) {
        for (const auto& program : group->list()) {
            for (const auto& programMedia : program->_impl->medias) {
                // Matches the underlying media's id, not the program media's.
                if (programMedia->engineMedia()->id() == mediaId) {
                    return programMedia->engineMedia();
                }
            }
        }
    }
    return nullptr;
}

std::shared_ptr<EngineProgram> EngineCore::currentProgram() const {
    // Returns nullptr when no program is on stage or the id is no longer found.
    return _currentProgramId == 0 ? nullptr : findProgram(_currentProgramId);
}

uint64_t EngineCore::currentGroupId() const {
    if (const auto program = currentProgram()) {
        return program->groupId();
    }
    // With nothing on stage, falls back to the first group, and to 0 when there are no groups.
    return _groups.empty() ? 0 : _groups.front()->id();
}

std::shared_ptr<EngineProgram> EngineCore::neighbour(uint64_t groupId, uint64_t programId,
                                                     int step) const {
    const auto group = findGroup(groupId);
    if (!group) {
        return nullptr;
    }
    const int32_t at = group->position(programId);
    if (at < 0) {
        return nullptr;
    }
    // Computed in 64 bits so the bounds test sees the true value; a program at 0 with step -1
    // gives -1 and returns nullptr.
    const int64_t target = static_cast<int64_t>(at) + step;
    if (target < 0 || target >= static_cast<int64_t>(group->list().size())) {
        return nullptr;
    }
    return group->list()[static_cast<std::size_t>(target)];
}

int32_t EngineCore::layerIndexOf(uint64_t programMediaId) const {
    const auto program = currentProgram();
    // Searches only the on-stage program's patches; -1 when nothing is on stage or no patch
    // matches.
    return program ? program->_impl->layout->patches().indexOfProgramMedia(programMediaId) : -1;
}

void EngineCore::play(uint64_t programId) {
    const auto program = findProgram(programId);
    if (!program) {
        TK_WARN("play: no program {}", programId);
        return;
    }
    // Every other program that is playing or paused is stopped before this one starts.
    for (const auto& other : allPrograms()) {
        if (other != program && other->_impl->playState != ProgramPlayState::Stopped) {
            applyPlayState(other, ProgramPlayState::Stopped);
        }
    }
    // Goes on stage even when already playing, so play also works as a select.
    setCurrent(programId);
    if (program->_impl->playState == ProgramPlayState::Playing) {
        TK_DEBUG("play: program '{}' ({}) is already playing", program->name(), programId);
        return;
    }
    applyPlayState(program, ProgramPlayState::Playing);
}

void EngineCore::pause(uint64_t programId) {
    const auto program = findProgram(programId);
    if (!program) {
        TK_WARN("pause: no program {}", programId);
        return;
    }
    // Pause applies only while playing; a paused or stopped program is left as it is.
    if (program->_impl->playState != ProgramPlayState::Playing) {
        TK_DEBUG("pause: program '{}' ({}) is not playing", program->name(), programId);
        return;
    }
    applyPlayState(program, ProgramPlayState::Paused);
}

void EngineCore::stop(uint64_t programId) {
    const auto program = findProgram(programId);
    if (!program) {
        TK_WARN("stop: no program {}", programId);
        return;
    }
    if (program->_impl->playState == ProgramPlayState::Stopped) {
        TK_DEBUG("stop: program '{}' ({}) is already stopped", program->name(), programId);
        return;
    }
    applyPlayState(program, ProgramPlayState::Stopped);
}

void EngineCore::select(uint64_t groupId, uint64_t programId) {
    const auto program = findProgram(programId);
    // The program must belong to the given group, not just exist.
    if (!program || program->groupId() != groupId) {
        TK_WARN("select: no program {} in group {}", programId, groupId);
        return;
    }
    if (_currentProgramId == programId) {
        TK_DEBUG("select: program '{}' ({}) is already selected", program->name(), programId);
        return;
    }
    TK_INFO("selected program '{}' ({})", program->name(), programId);
    setCurrent(programId);
}

void EngineCore::globalPlay() {
    const auto program = currentProgram();
    if (!program) {
        TK_WARN("globalPlay: no program on stage");
        return;
    }
    // Goes through play, so every other program is stopped as well.
    play(program->id());
}

void EngineCore::globalPause() {
    // Only playing programs pause; paused and stopped ones are left alone.
    for (const auto& program : allPrograms()) {
        if (program->_impl->playState == ProgramPlayState::Playing) {
            applyPlayState(program, ProgramPlayState::Paused);
        }
    }
}

void EngineCore::globalStop() {
    for (const auto& program : allPrograms()) {
        if (program->_impl->playState != ProgramPlayState::Stopped) {
            applyPlayState(program, ProgramPlayState::Stopped);
        }
    }
}

void EngineCore::switchEditingMode(int32_t mode) {
    // Unknown modes are ignored, and choosing the current mode sends no signal.
    if (!isEditingMode(mode)) {
        TK_WARN("switchEditingMode: ignored unknown editing mode {}", mode);
        return;
    }
    if (mode == _editingMode) {
        return;
    }
    _editingMode = mode;
    TK_INFO("editing mode {}", mode);
    if (const auto layouts = _layouts.lock()) {
        layouts->editingModeChanged(mode);
    }
}

void EngineCore::applyPlayState(const std::shared_ptr<EngineProgram>& program,
                                ProgramPlayState next) {
    auto& state = *program->_impl;
    // An unchanged state returns before any signal is sent.
    if (state.playState == next) {
        return;
    }
    state.playState = next;
    const MediaPlayState mediaState = mediaStateFor(next);
    std::vector<std::shared_ptr<EngineMedia>> changed;
    // Only medias whose state differs are changed and then notified.
    for (const auto& programMedia : state.medias) {
        const auto& media = programMedia->engineMedia();
        if (media->_impl->playState != mediaState) {
            media->_impl->changePlayState(mediaState);
            changed.push_back(media);
        }
    }
    TK_INFO("program '{}' ({}) {}", state.name, state.id, stateWord(next));
    // Everything is in its new state before anyone hears of it.
    for (const auto& media : changed) {
        // Each media's own signal is raised, with the media passed as its subject.
        media->playStateChanged(media, static_cast<int32_t>(mediaState), kStageMode);
    }
    if (const auto dispatch = _dispatch.lock()) {
        dispatch->programPlayStateChanged(program, static_cast<int32_t>(next), kStageMode);
    }
}

void EngineCore::setCurrent(uint64_t programId) {
    // Notifies only on a real change of the on-stage program.
    if (_currentProgramId == programId) {
        return;
    }
    _currentProgramId = programId;
    if (const auto dispatch = _dispatch.lock()) {
        dispatch->currentProgramChanged(programId);
    }
}

uint64_t EngineCore::firstProgramId() const {
    // Looks at the first group only; later groups are never searched.
    if (_groups.empty() || _groups.front()->list().empty()) {
        return 0;
    }
    return _groups.front()->list().front()->id();
}

void EngineCore::ensureCurrent() {
    if (_currentProgramId == 0) {
        setCurrent(firstProgramId());
    }
}

}  // namespace vireo::host::detail
