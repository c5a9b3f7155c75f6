#pragma once

#include <algorithm>
#include <cstdint>

#include <vireo/mediadispatch/imedia.h>

namespace vireo::host::detail {

// A position on a timeline of durationMs that follows a clock while playing: what it held
// when it last stopped advancing, plus the time since it started again, clamped to the
// duration. Nothing is stored per tick, so it costs nothing while time passes. Guarded by
// whoever owns it (the engine's lock); every operation takes the clock's reading.
struct PlayHead {
    vireo::mediadispatch::MediaPlayState state = vireo::mediadispatch::MediaPlayState::Stopped;
    int64_t durationMs = 0;
    // Position reached when it last stopped advancing (or was moved to).
    int64_t heldMs = 0;
    // Clock reading when it last started advancing; meaningful while playing.
    int64_t sinceMs = 0;

    // 0 for a timeline without duration.
    int64_t positionMs(int64_t nowMs) const {
        if (durationMs <= 0) {
            return 0;
        }
        int64_t at = heldMs;
        if (state == vireo::mediadispatch::MediaPlayState::Playing) {
            at += nowMs - sinceMs;
        }
        return std::clamp<int64_t>(at, 0, durationMs);
    }

    // Freezes or restarts the position as the new state requires; stopping rewinds to 0.
    void changeState(vireo::mediadispatch::MediaPlayState next, int64_t nowMs) {
        using vireo::mediadispatch::MediaPlayState;
        heldMs = next == MediaPlayState::Stopped ? 0 : positionMs(nowMs);
        sinceMs = nowMs;
        state = next;
    }

    // Keeps playing from the position given, clamped to the duration.
    void moveTo(int64_t positionMs, int64_t nowMs) {
        heldMs = std::clamp<int64_t>(positionMs, 0, std::max<int64_t>(durationMs, 0));
        sinceMs = nowMs;
    }

    // Keeps the position where it is now while the duration changes; false when unchanged.
    bool changeDuration(int64_t nextMs, int64_t nowMs) {
        nextMs = std::max<int64_t>(nextMs, 0);
        if (nextMs == durationMs) {
            return false;
        }
        // Re-anchor first, so a longer duration does not make the position jump forward.
        heldMs = positionMs(nowMs);
        durationMs = nextMs;
        moveTo(heldMs, nowMs);
        return true;
    }
};

}  // namespace vireo::host::detail
