#pragma once

#include <chrono>

#include <vireoctl/controlclient.h>

namespace vireo::server::testing {

// How long the end-to-end tests wait: for a line of a process's output, for an answer, and
// after the last frame of a list that gives no count.
inline constexpr auto kDeadline = std::chrono::seconds(5);
inline constexpr int kAnswerTimeoutMs = 3000;
inline constexpr int kQuietMs = 300;

// The time `ms` from now, as the control client's waits take it.
inline ctl::ControlClient::Clock::time_point in(int ms) {
    return ctl::ControlClient::Clock::now() + std::chrono::milliseconds(ms);
}

}  // namespace vireo::server::testing
