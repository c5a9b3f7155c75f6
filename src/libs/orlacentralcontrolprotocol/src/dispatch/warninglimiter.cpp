/*
 * Rate-limits log lines per kind. admit keeps one window per kind under a mutex and decides
 * whether a line may be written. Suppressed counts are logged outside the lock, either when a
 * kind's window expires or on flush and destruction.
 */
#include "dispatch/warninglimiter.h"

#include <vector>

#include <tkspdlog/tklog.h>

namespace orla::centralcontrol {

WarningLimiter::WarningLimiter(Clock clock) : _clock(std::move(clock)) {}

WarningLimiter::~WarningLimiter() {
    flush();
}

bool WarningLimiter::admit(std::string_view kind, spdlog::level::level_enum level) {
    const auto now = _clock();
    Window closed;
    {
        std::lock_guard lock(_mutex);
        const auto [it, first] = _windows.try_emplace(std::string(kind), Window{now, level, 0});
        Window& window = it->second;
        // Example: a line at 0 s is admitted, and lines at 3 s and 7 s are counted. A line at 12 s
        // is then admitted and reports "2 more" at the old window's level.
        if (!first && now - window.opened < kInterval) {
            ++window.suppressed;
            return false;
        }
        closed = window;
        window = {now, level, 0};
    }
    if (closed.suppressed > 0) {
        reportSuppressed(std::string(kind), closed);
    }
    return true;
}

void WarningLimiter::flush() {
    std::vector<std::pair<std::string, Window>> pending;
    {
        std::lock_guard lock(_mutex);
        for (auto& [kind, window] : _windows) {
            if (window.suppressed > 0) {
                pending.emplace_back(kind, window);
                // The window keeps its opening time, so later lines of the kind within the same
                // interval are still counted.
                window.suppressed = 0;
            }
        }
    }
    for (const auto& [kind, window] : pending) {
        reportSuppressed(kind, window);
    }
}

void WarningLimiter::reportSuppressed(const std::string& kind, const Window& window) {
    TK_LOG_AT(window.level, "{} more \"{}\" not logged", window.suppressed, kind);
}

}  // namespace orla::centralcontrol
