/*
 * Builds the engine's medias and implements their accessors and setters. makeMedia makes an
 * EnginePresentation for the presentation kind and a plain EngineMedia for any other kind. Mutable
 * state is read and written under the engine mutex kept in Impl. Each setter logs under the lock
 * and emits its signal only after releasing the lock.
 */
#include <vireohost/engineobjects.h>

#include <algorithm>

#include <tkspdlog/tklog.h>

#include "engine/editingcopies.h"
#include "engine/enginestate.h"

namespace vireo::host {

namespace detail {

std::shared_ptr<EngineMedia> makeMedia(const MediaSetup& setup) {
    if (setup.kind == orla::mediadispatch::kProgramMediaPresentation) {
        return std::make_shared<EnginePresentation>(setup);
    }
    return std::make_shared<EngineMedia>(setup);
}

}  // namespace detail

// Volume is clamped to 0..100 here as in setVolume, so 150 becomes 100 and -5 becomes 0.
EngineMedia::Impl::Impl(const detail::MediaSetup& setup)
    : engineMutex(setup.engineMutex),
      id(setup.id),
      name(setup.name),
      kind(setup.kind),
      editingMode(setup.editingMode),
      clock(setup.clock),
      volume(std::clamp(setup.volume, 0, 100)),
      muted(setup.muted) {
    // A negative duration is stored as 0.
    head.durationMs = std::max<int64_t>(setup.durationMs, 0);
    head.changeState(setup.playState, clock());
}

EngineMedia::EngineMedia(const detail::MediaSetup& setup) : _impl(std::make_unique<Impl>(setup)) {}

EngineMedia::~EngineMedia() = default;

std::mutex& EngineMedia::engineMutex() const {
    return *_impl->engineMutex;
}

// Id, name, kind and editing mode are fixed at construction, so these reads take no lock.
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
    return static_cast<int32_t>(detail::lockedRead(*_impl->engineMutex, _impl->head.state));
}
int64_t EngineMedia::durationMs() const {
    return detail::lockedRead(*_impl->engineMutex, _impl->head.durationMs);
}
int64_t EngineMedia::positionMs() const {
    const std::lock_guard lock(*_impl->engineMutex);
    // The position comes from the head and the clock's reading at the time of the call.
    return _impl->head.positionMs(_impl->clock());
}
int32_t EngineMedia::volume() const {
    return detail::lockedRead(*_impl->engineMutex, _impl->volume);
}
bool EngineMedia::isMuted() const {
    return detail::lockedRead(*_impl->engineMutex, _impl->muted);
}

void EngineMedia::setDurationMs(int64_t durationMs) {
    {
        const std::lock_guard lock(*_impl->engineMutex);
        // changeDuration reports whether anything changed. When nothing did, there is no log and
        // no signal.
        if (!_impl->head.changeDuration(durationMs, _impl->clock())) {
            return;
        }
        TK_INFO("media '{}' ({}) duration {} ms{}", _impl->name, _impl->id, _impl->head.durationMs,
                detail::copySuffix(_impl->editingMode));
    }
    // The signal is emitted outside the lock scope, so slots can call the locking getters without
    // deadlocking on the non-recursive std::mutex.
    propertyChanged(weak_from_this());
}

void EngineMedia::setPositionMs(int64_t positionMs) {
    {
        const std::lock_guard lock(*_impl->engineMutex);
        _impl->head.moveTo(positionMs, _impl->clock());
        // The log shows heldMs after the move. Unlike the other setters, this one emits
        // propertyChanged even when the position is unchanged.
        TK_INFO("media '{}' ({}) at {} ms{}", _impl->name, _impl->id, _impl->head.heldMs,
                detail::copySuffix(_impl->editingMode));
    }
    propertyChanged(weak_from_this());
}

void EngineMedia::setVolume(int32_t volume) {
    {
        const std::lock_guard lock(*_impl->engineMutex);
        // The value is clamped before the comparison, so setting 120 when the volume is already
        // 100 counts as no change and emits nothing.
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

void EngineMedia::setMuted(bool muted) {
    {
        const std::lock_guard lock(*_impl->engineMutex);
        // Setting the mute state it already has returns without a log or an audioChanged signal.
        if (muted == _impl->muted) {
            return;
        }
        _impl->muted = muted;
        TK_INFO("media '{}' ({}) {}{}", _impl->name, _impl->id, muted ? "muted" : "unmuted",
                detail::copySuffix(_impl->editingMode));
    }
    audioChanged(weak_from_this());
}

}  // namespace vireo::host
