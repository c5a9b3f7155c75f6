/*
 * Implements the engine's media and program objects behind their public interfaces. EngineMedia
 * keeps its playback position as a held offset. While it plays, the clock time since an anchor is
 * added to that offset, so the position advances without ticks and stays within the duration. Its
 * setters clamp their input, skip unchanged values, log, and then emit propertyChanged or
 * audioChanged with a weak reference to the media. EngineProgram holds a program's fixed identity
 * and flags, its program medias and an output layout made for its id. It exposes the medias either
 * as the dispatch interface or as the engine's own media objects.
 */
#include <vireohost/engineobjects.h>

#include <algorithm>

#include <tkspdlog/tklog.h>

#include "engineinternals.h"

namespace vireo::host {

using orla::mediadispatch::kStageMode;
using vireo::mediadispatch::MediaPlayState;

// A media with a duration of 0 or less reports 0. Otherwise the position is heldMs plus, while
// playing, the time since sinceMs, clamped into 0..durationMs. For example, held 2000, anchored at
// clock 10000 and read at clock 13500 gives 5500. A media played past its end reports its
// duration.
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

// Before leaving Playing, the running position is frozen into heldMs so the clock stops adding to
// it. This must happen while playState still says Playing, which is why the state is assigned
// last. Stopped rewinds to 0. Entering Playing re-anchors sinceMs so the time spent paused is not
// counted.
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

// A negative duration becomes 0 and the volume is clamped into 0..100. Anchoring sinceMs to now
// keeps position() from counting time from before construction.
EngineMedia::EngineMedia(const detail::MediaSetup& setup) : _impl(std::make_unique<Impl>(setup)) {
    _impl->durationMs = std::max<int64_t>(setup.durationMs, 0);
    _impl->volume = std::clamp(setup.volume, 0, 100);
    _impl->sinceMs = _impl->clock();
}

EngineMedia::~EngineMedia() = default;

uint64_t EngineMedia::id() const {
    return _impl->id;
}
// The state enum crosses the interface as its integer value.
int32_t EngineMedia::playState() const {
    return static_cast<int32_t>(_impl->playState);
}
std::string EngineMedia::name() const {
    return _impl->name;
}
int32_t EngineMedia::kind() const {
    return _impl->kind;
}
int64_t EngineMedia::durationMs() const {
    return _impl->durationMs;
}
int64_t EngineMedia::positionMs() const {
    return _impl->position();
}
int32_t EngineMedia::volume() const {
    return _impl->volume;
}
bool EngineMedia::isMuted() const {
    return _impl->muted;
}

// Negative values are clamped to 0 before the unchanged check, so setting -5 on a media with
// duration 0 does nothing.
void EngineMedia::setDurationMs(int64_t durationMs) {
    durationMs = std::max<int64_t>(durationMs, 0);
    if (durationMs == _impl->durationMs) {
        return;
    }
    // Re-anchor first, so a longer duration does not make the position jump forward.
    _impl->heldMs = _impl->position();
    // heldMs now includes the time played so far, so the anchor must move to now or that time
    // would be counted twice.
    _impl->sinceMs = _impl->clock();
    _impl->durationMs = durationMs;
    // Shrinking below the current position pins the held offset to the new end: at 9000 ms with a
    // new duration of 6000, heldMs becomes 6000.
    _impl->heldMs = std::min(_impl->heldMs, durationMs);
    TK_INFO("media '{}' ({}) duration {} ms", _impl->name, _impl->id, durationMs);
    propertyChanged(weak_from_this());
}

// Seeking emits propertyChanged even when the target equals the current position. The target is
// clamped into 0..durationMs, so with no duration every seek lands on 0. Re-anchoring makes a
// playing media run on from the target.
void EngineMedia::setPositionMs(int64_t positionMs) {
    const int64_t target = std::clamp<int64_t>(positionMs, 0, _impl->durationMs);
    _impl->heldMs = target;
    _impl->sinceMs = _impl->clock();
    TK_INFO("media '{}' ({}) at {} ms", _impl->name, _impl->id, target);
    propertyChanged(weak_from_this());
}

// For example, 150 is stored as 100, and a later call with 120 also clamps to 100 and changes
// nothing.
void EngineMedia::setVolume(int32_t volume) {
    volume = std::clamp(volume, 0, 100);
    if (volume == _impl->volume) {
        return;
    }
    _impl->volume = volume;
    TK_INFO("media '{}' ({}) volume {}", _impl->name, _impl->id, volume);
    audioChanged(weak_from_this());
}

void EngineMedia::setMuted(bool muted) {
    if (muted == _impl->muted) {
        return;
    }
    _impl->muted = muted;
    TK_INFO("media '{}' ({}) {}", _impl->name, _impl->id, muted ? "muted" : "unmuted");
    audioChanged(weak_from_this());
}

// The layout is created once here for the program's id and shared with callers through layout().
EngineProgram::EngineProgram(const detail::ProgramSetup& setup) : _impl(std::make_unique<Impl>()) {
    _impl->id = setup.id;
    _impl->groupId = setup.groupId;
    _impl->name = setup.details.name;
    _impl->locked = setup.details.locked;
    _impl->followsStage = setup.details.followsStage;
    _impl->layout = std::make_shared<detail::EngineOutputLayout>(setup.id);
}

EngineProgram::~EngineProgram() = default;

uint64_t EngineProgram::id() const {
    return _impl->id;
}
uint64_t EngineProgram::groupId() const {
    return _impl->groupId;
}
std::string EngineProgram::name() const {
    return _impl->name;
}
int32_t EngineProgram::playState() const {
    return static_cast<int32_t>(_impl->playState);
}
int32_t EngineProgram::editingMode() const {
    // Every program reports the stage mode, whatever its state.
    return kStageMode;
}
bool EngineProgram::isLocked() const {
    return _impl->locked;
}
bool EngineProgram::followsStage() const {
    return _impl->followsStage;
}

// Builds a new vector of the pointers converted to the dispatch interface, so callers can't change
// the program's own list.
std::vector<std::shared_ptr<orla::mediadispatch::IProgramMedia>> EngineProgram::medias() const {
    return {_impl->medias.begin(), _impl->medias.end()};
}

std::shared_ptr<orla::mediaoutput::IOutputLayout> EngineProgram::layout() const {
    return _impl->layout;
}

// Keeps the program's media order, giving for each program media the engine media behind it.
std::vector<std::shared_ptr<EngineMedia>> EngineProgram::layerMedias() const {
    std::vector<std::shared_ptr<EngineMedia>> out;
    out.reserve(_impl->medias.size());
    for (const auto& programMedia : _impl->medias) {
        out.push_back(programMedia->engineMedia());
    }
    return out;
}

}  // namespace vireo::host
