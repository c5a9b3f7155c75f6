#pragma once

#include <functional>
#include <optional>

#include <QtGlobal>

namespace orla::core {

// Lets key presses through at most every 300 ms: a press passes when it comes in the same
// millisecond as the last one that passed, or more than 300 ms after it. The first press
// passes.
class KeyThrottle {
public:
    // Milliseconds of a monotonic clock; empty for the steady clock.
    using Clock = std::function<qint64()>;
    static constexpr qint64 kGapMs = 300;

    explicit KeyThrottle(Clock clock = {});

    // Whether this press passes; a press that passes is the new last one.
    bool pass();

private:
    Clock _clock;
    std::optional<qint64> _last;
};

}  // namespace orla::core
