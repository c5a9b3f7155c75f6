#pragma once

#include <exception>

namespace orla::centralcontrolnetwork::detail {

// Logs an exception stopped at the library boundary; never throws itself.
void logStoppedException(const char* where, const char* what) noexcept;

// Runs `f`, turning any exception into a log line and `onException`, so none reaches callers.
template <typename R, typename F>
R callGuarded(const char* where, R onException, F&& f) noexcept {
    try {
        return f();
    } catch (const std::exception& e) {
        logStoppedException(where, e.what());
    } catch (...) {
        logStoppedException(where, "unknown exception");
    }
    return onException;
}

template <typename F>
void callGuarded(const char* where, F&& f) noexcept {
    try {
        f();
    } catch (const std::exception& e) {
        logStoppedException(where, e.what());
    } catch (...) {
        logStoppedException(where, "unknown exception");
    }
}

// Emits on the I/O thread; a throwing slot must not stall the channel's reading.
template <typename Signal, typename... Args>
void emitGuarded(const char* where, const Signal& signal, const Args&... args) noexcept {
    callGuarded(where, [&] { signal(args...); });
}

}  // namespace orla::centralcontrolnetwork::detail
