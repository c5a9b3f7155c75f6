/*
 * EngineMedia keeps its play position as a held value plus the clock time elapsed since an anchor,
 * and counts that elapsed time only while playing; the result is always clamped to the duration.
 * Its setters lock the engine mutex, change the state, log, and leave the lock's scope before
 * raising propertyChanged or audioChanged, so listeners run with the mutex free. EngineProgram
 * copies its identity, group, mode and follow flag from the setup once; name, lock flag, play
 * state and program medias are read under the same shared mutex.
 */
#include <vireohost/engineobjects.h>

#include <algorithm>

#include <tkspdlog/tklog.h>

#include "engine/editingcopies.h"
#include "engine/enginestate.h"

namespace vireo::host {

using vireo::mediadispatch::MediaPlayState;

// Lock held. A duration of 0 always gives position 0. For example, with heldMs 1000, sinceMs 5000,
// clock 7500 and duration 3000 while playing, 1000 + 2500 = 3500 is clamped to 3000.
int64_t EngineMedia::Impl::position() const {
    if (durationMs <= 0) {
        return 0;
    }
    int64_t at = heldMs;
    if (playState == MediaPlayState::Playing) {
        at += clock() - sinceMs;
    }
    return std::clamp<int64_t>(at, 0, durationMs);
}

// Lock held. The position must be frozen into heldMs before playState changes, since position()
// adds elapsed time only while the state is still Playing. Going from Playing to Playing
// re-anchors without a jump, because heldMs takes the current position and sinceMs restarts.
void EngineMedia::Impl::changePlayState(MediaPlayState next) {
    if (playState == MediaPlayState::Playing) {
        heldMs = position();
    }
    if (next == MediaPlayState::Stopped) {
        heldMs = 0;
    }
    if (next == MediaPlayState::Playing) {
        sinceMs = clock();
    }
    playState = next;
}

// Returns false when the clamped value equals the current duration, so callers skip the log and
// the signal. A negative request counts as 0.
bool EngineMedia::Impl::changeDuration(int64_t nextMs) {
    nextMs = std::max<int64_t>(nextMs, 0);
    if (nextMs == durationMs) {
        return false;
    }
    // Re-anchor first, so a longer duration does not make the position jump forward.
    heldMs = position();
    // Restarting the anchor together with heldMs keeps elapsed time from being counted twice.
    sinceMs = clock();
    durationMs = nextMs;
    // Shortening below the position pulls it to the new end: a position of 8000 with a new
    // duration of 5000 gives heldMs 5000.
    heldMs = std::min(heldMs, nextMs);
    return true;
}

// Keeping the duration at 0 or more here and in changeDuration keeps std::clamp's lower bound at
// or below its upper bound in position() and setPositionMs.
EngineMedia::EngineMedia(const detail::MediaSetup& setup) : _impl(std::make_unique<Impl>(setup)) {
    _impl->durationMs = std::max<int64_t>(setup.durationMs, 0);
    _impl->volume = std::clamp(setup.volume, 0, 100);
    _impl->sinceMs = _impl->clock();
}

EngineMedia::~EngineMedia() = default;

uint64_t EngineMedia::id() const {
    return _impl->id;
}
std::string EngineMedia::name() const {
    return _impl->name;
}
int32_t EngineMedia::kind() const {
    return _impl->kind;
}
int32_t EngineMedia::editingMode() const {
    return _impl->editingMode;
}

int32_t EngineMedia::playState() const {
    return static_cast<int32_t>(detail::lockedRead(*_impl->engineMutex, _impl->playState));
}
int64_t EngineMedia::durationMs() const {
    return detail::lockedRead(*_impl->engineMutex, _impl->durationMs);
}
// The lock stays held across position() because that call reads the state, anchor, held value and
// duration, which must be consistent.
int64_t EngineMedia::positionMs() const {
    const std::lock_guard lock(*_impl->engineMutex);
    return _impl->position();
}
int32_t EngineMedia::volume() const {
    return detail::lockedRead(*_impl->engineMutex, _impl->volume);
}
bool EngineMedia::isMuted() const {
    return detail::lockedRead(*_impl->engineMutex, _impl->muted);
}

// propertyChanged is raised only after the inner block ends. The engine mutex is a std::mutex,
// which is not recursive, so a listener that calls a getter such as durationMs() can take it
// again.
void EngineMedia::setDurationMs(int64_t durationMs) {
    {
        const std::lock_guard lock(*_impl->engineMutex);
        if (!_impl->changeDuration(durationMs)) {
            return;
        }
        TK_INFO("media '{}' ({}) duration {} ms{}", _impl->name, _impl->id, _impl->durationMs,
                detail::copySuffix(_impl->editingMode));
    }
    propertyChanged(weak_from_this());
}

// Unlike the other setters, this one signals even when the value does not change. The value is
// clamped to 0..duration, so 75000 on a 60000 ms media becomes 60000. Re-anchoring sinceMs lets a
// playing media continue from the new point.
void EngineMedia::setPositionMs(int64_t positionMs) {
    {
        const std::lock_guard lock(*_impl->engineMutex);
        _impl->heldMs = std::clamp<int64_t>(positionMs, 0, _impl->durationMs);
        _impl->sinceMs = _impl->clock();
        TK_INFO("media '{}' ({}) at {} ms{}", _impl->name, _impl->id, _impl->heldMs,
                detail::copySuffix(_impl->editingMode));
    }
    propertyChanged(weak_from_this());
}

// The value is clamped before it is compared, so asking for 150 when the volume is already 100
// changes nothing and raises no signal.
void EngineMedia::setVolume(int32_t volume) {
    {
        const std::lock_guard lock(*_impl->engineMutex);
        volume = std::clamp(volume, 0, 100);
        if (volume == _impl->volume) {
            return;
        }
        _impl->volume = volume;
        TK_INFO("media '{}' ({}) volume {}{}", _impl->name, _impl->id, volume,
                detail::copySuffix(_impl->editingMode));
    }
    audioChanged(weak_from_this());
}

// Only a real change of the flag logs and raises audioChanged.
void EngineMedia::setMuted(bool muted) {
    {
        const std::lock_guard lock(*_impl->engineMutex);
        if (muted == _impl->muted) {
            return;
        }
        _impl->muted = muted;
        TK_INFO("media '{}' ({}) {}{}", _impl->name, _impl->id, muted ? "muted" : "unmuted",
                detail::copySuffix(_impl->editingMode));
    }
    audioChanged(weak_from_this());
}

EngineProgram::EngineProgram(const detail::ProgramSetup& setup) : _impl(std::make_unique<Impl>()) {
    _impl->engineMutex = setup.engineMutex;
    _impl->id = setup.id;
    _impl->groupId = setup.groupId;
    _impl->editingMode = setup.editingMode;
    _impl->followsStage = setup.details.followsStage;
    // The layout gets the same engine mutex and this program's id.
    _impl->layout = std::make_shared<detail::EngineOutputLayout>(setup.engineMutex, setup.id);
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
    // `const auto` makes a local vector, so the conversion to interface pointers below works on a
    // snapshot taken under the lock.
    const auto medias = detail::lockedRead(*_impl->engineMutex, _impl->medias);
    return {medias.begin(), medias.end()};
}

// One entry for each program media, in the order of medias.
std::vector<std::shared_ptr<EngineMedia>> EngineProgram::layerMedias() const {
    const std::lock_guard lock(*_impl->engineMutex);
    std::vector<std::shared_ptr<EngineMedia>> out;
    out.reserve(_impl->medias.size());
    for (const auto& programMedia : _impl->medias) {
        out.push_back(programMedia->engineMedia());
    }
    return out;
}

}  // namespace vireo::host
