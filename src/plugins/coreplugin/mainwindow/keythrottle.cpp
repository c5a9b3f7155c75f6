/*
 * Throttles key presses by a millisecond clock, which defaults to the steady clock.
 */
#include "mainwindow/keythrottle.h"

#include <chrono>

namespace orla::core {

KeyThrottle::KeyThrottle(Clock clock) : _clock(std::move(clock)) {
    if (!_clock) {
        _clock = [] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                .count();
        };
    }
}

bool KeyThrottle::pass() {
    const qint64 now = _clock();
    if (!_last) {
        _last = now;
    }
    const qint64 since = now - *_last;
    // After a pass at 1000, a press at 1300 is refused and one at 1301 passes; the first press
    // gives 0 and passes.
    if (since != 0 && since <= kGapMs) {
        return false;
    }
    _last = now;
    return true;
}

}  // namespace orla::core
