#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include <vireoctl/controlclient.h>

namespace vireo::server::bench {

constexpr int kAnswerTimeoutMs = 5000;

// The next frame of `type` the client receives, skipping others; nothing after the timeout.
inline std::optional<ctl::Frame> awaitAnswer(ctl::ControlClient& client, uint16_t type) {
    const auto deadline =
        ctl::ControlClient::Clock::now() + std::chrono::milliseconds(kAnswerTimeoutMs);
    while (auto frame = client.receive(deadline)) {
        if (frame->type == type) {
            return frame;
        }
    }
    return std::nullopt;
}

}  // namespace vireo::server::bench
