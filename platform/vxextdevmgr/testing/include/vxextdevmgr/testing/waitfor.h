#pragma once

#include <chrono>
#include <thread>

namespace vx::midi::testing {

// Polls `condition` until it holds or the deadline passes; returns its last value. Used for
// what another thread (the polling thread, RtMidi's thread) brings about.
template <typename Condition>
bool waitFor(Condition condition, std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= until) {
            return condition();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace vx::midi::testing
