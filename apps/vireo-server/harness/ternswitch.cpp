/*
 * Drives a tern switch from the primary's controller and watches the secondary's log for proof
 * that it followed. Each round sends the switch, waits for a reply frame of the same type, then
 * polls the secondary's output for 500 ms. The log line is counted once before the first round, so
 * only an occurrence added after that counts as followed.
 */
#include "ternswitch.h"

#include <chrono>
#include <string>
#include <thread>

#include <vireoctl/requests.h>

namespace vireo::server::testing {

namespace {

using namespace std::chrono_literals;

constexpr uint16_t kTernSwitch = 309;
constexpr auto kAnswerTimeout = 3s;

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    // Restarting one character past each match counts overlapping matches too, e.g. "aa" in "aaa"
    // counts 2.
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

bool answered(ctl::ControlClient& client, uint16_t type) {
    const auto deadline = ctl::ControlClient::Clock::now() + kAnswerTimeout;
    // Frames of other types are read and dropped; the loop ends when receive yields nothing by the
    // shared deadline.
    while (auto frame = client.receive(deadline)) {
        if (frame->type == type) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool ternSwitchReachesTheSecondary(ctl::ControlClient& controller, ServerProcess& secondary) {
    const std::string followed = "following the primary's tern switch 0";
    const auto before = occurrences(secondary.output(), followed);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        // A failed send or a missing answer ends the whole attempt at once rather than starting
        // another round.
        if (!controller.send(kTernSwitch, ctl::ternSwitchPayload("ZELK")) ||
            !answered(controller, kTernSwitch)) {
            return false;
        }
        const auto waitUntil = std::chrono::steady_clock::now() + 500ms;
        while (std::chrono::steady_clock::now() < waitUntil) {
            if (occurrences(secondary.output(), followed) > before) {
                return true;
            }
            std::this_thread::sleep_for(20ms);
        }
    }
    return false;
}

}  // namespace vireo::server::testing
