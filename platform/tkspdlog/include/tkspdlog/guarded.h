#pragma once

// Edges no exception may cross (library entry points, threads, posted tasks, slots) run their
// work through these: what is thrown is logged at error level and stops here.

#include <exception>

#include "tkspdlog/tkspdlog_export.h"

namespace TK {

// Logs "<where>: unexpected exception: <what>"; never throws itself.
TKSPDLOG_EXPORT void logStoppedException(const char* where, const char* what) noexcept;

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

}  // namespace TK
