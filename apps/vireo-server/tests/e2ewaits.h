#pragma once

#include <chrono>
#include <string>

#include <vireoctl/controlclient.h>

#include "childprocess.h"
#include "serverprocess.h"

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

// Starts `vireo-ctl watch` on the server and waits until the server has taken its connection:
// its second client, after the harness's own check that the server listens. Frames the server
// pushes from then on reach the watcher.
inline bool startWatch(ServerProcess& server, ChildProcess& watch) {
    return watch.spawn(
               {VIREO_CTL_BINARY, "--tcp-port", std::to_string(server.ports().tcp), "watch"}) &&
           server.waitForOutput("connected (tag 2)", kDeadline);
}

}  // namespace vireo::server::testing
