/*
 * Drives one play head through play, pause, stop, rewind and seek requests, each taken under the
 * engine core's mutex and timed by the core's clock. The three transport requests are table
 * entries that pair a target state with a test on the current state. apply logs at debug level and
 * does nothing when the test rejects the current state; otherwise it changes the head's state at a
 * single clock reading. Seeks go through moveTo, and every reader takes the same lock, either
 * directly or through lockedRead.
 */
#include <vireohost/timeline.h>

#include <tkspdlog/tklog.h>

#include "engine/enginecore.h"
#include "engine/playhead.h"

namespace vireo::host {

using vireo::mediadispatch::MediaPlayState;

namespace {

// A transport request and the states it applies to.
struct Transport {
    const char* what;
    MediaPlayState next;
    bool (*applies)(MediaPlayState current);
};

// Play applies from every state but Playing, so it resumes a paused head as well as starting a
// stopped one.
constexpr Transport kPlay{"playing", MediaPlayState::Playing, [](MediaPlayState current) {
                              return current != MediaPlayState::Playing;
                          }};
// Pause applies only while playing, so pausing a stopped or paused timeline is a debug line and no
// change.
constexpr Transport kPause{"paused", MediaPlayState::Paused, [](MediaPlayState current) {
                               return current == MediaPlayState::Playing;
                           }};
// Stop applies from both Playing and Paused.
constexpr Transport kStop{"stopped", MediaPlayState::Stopped, [](MediaPlayState current) {
                              return current != MediaPlayState::Stopped;
                          }};

}  // namespace

struct Timeline::Impl {
    std::shared_ptr<detail::EngineCore> core;
    // Guarded by the engine's lock.
    detail::PlayHead head;

    // clock() returns a callable; calling it gives the current time in milliseconds.
    int64_t now() const { return core->clock()(); }

    void apply(const Transport& transport) {
        const std::lock_guard lock(core->mutex());
        if (!transport.applies(head.state)) {
            TK_DEBUG("timeline is {} already", transport.what);
            return;
        }
        // One clock reading, so the line logs the position the change left.
        const int64_t nowMs = now();
        head.changeState(transport.next, nowMs);
        TK_INFO("timeline {} at {} ms", transport.what, head.positionMs(nowMs));
    }

    void moveTo(int64_t positionMs, const char* what) {
        const std::lock_guard lock(core->mutex());
        head.moveTo(positionMs, now());
        // Logs the head's held position after the move, read under the same lock.
        TK_INFO("timeline {} {} ms", what, head.heldMs);
    }
};

Timeline::Timeline(std::shared_ptr<detail::EngineCore> core) : _impl(std::make_unique<Impl>()) {
    _impl->core = std::move(core);
    // The head starts at kDefaultDurationMs until setDurationMs replaces it.
    _impl->head.durationMs = kDefaultDurationMs;
}

Timeline::~Timeline() = default;

void Timeline::play() {
    _impl->apply(kPlay);
}

void Timeline::pause() {
    _impl->apply(kPause);
}

void Timeline::stop() {
    _impl->apply(kStop);
}

void Timeline::rewind() {
    _impl->moveTo(0, "rewound to");
}

void Timeline::setPosition(uint32_t positionMs) {
    // The unsigned argument widens to int64_t, so a seek from here can never be negative.
    _impl->moveTo(positionMs, "at");
}

int32_t Timeline::playState() const {
    return static_cast<int32_t>(detail::lockedRead(_impl->core->mutex(), _impl->head.state));
}

int64_t Timeline::positionMs() const {
    const std::lock_guard lock(_impl->core->mutex());
    return _impl->head.positionMs(_impl->now());
}

int64_t Timeline::durationMs() const {
    return detail::lockedRead(_impl->core->mutex(), _impl->head.durationMs);
}

void Timeline::setDurationMs(int64_t durationMs) {
    const std::lock_guard lock(_impl->core->mutex());
    // Logs only when changeDuration reports that the duration changed.
    if (_impl->head.changeDuration(durationMs, _impl->now())) {
        TK_INFO("timeline duration {} ms", _impl->head.durationMs);
    }
}

}  // namespace vireo::host
