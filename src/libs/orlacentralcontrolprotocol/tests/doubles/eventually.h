#pragma once

#include <chrono>
#include <thread>

namespace orla::centralcontrol::testing {

// Polls `done` until it holds or the deadline passes.
template <typename Condition>
bool eventually(Condition done, std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}

}  // namespace orla::centralcontrol::testing
