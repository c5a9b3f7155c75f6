#pragma once

// The engine's one lock: every object the engine makes shares it, so a change sees the whole
// show at once and nothing it hands out can be read half-changed.

#include <mutex>
#include <type_traits>

#include "engine/pendingsignals.h"

namespace vireo::host::detail {

// A copy of a value guarded by the engine's lock.
template <typename T>
T lockedRead(std::mutex& engineMutex, const T& value) {
    const std::lock_guard lock(engineMutex);
    return value;
}

// Runs body(signals) under the lock, then emits what it queued; returns what body returns.
// Slots thus run unlocked and may call back into the engine.
template <typename Body>
auto changeLocked(std::mutex& engineMutex, Body&& body) {
    PendingSignals signals;
    if constexpr (std::is_void_v<std::invoke_result_t<Body&, PendingSignals&>>) {
        {
            const std::lock_guard lock(engineMutex);
            body(signals);
        }
        signals.emit();
    } else {
        auto result = [&] {
            const std::lock_guard lock(engineMutex);
            return body(signals);
        }();
        signals.emit();
        return result;
    }
}

}  // namespace vireo::host::detail
