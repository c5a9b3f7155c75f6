#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include <spdlog/common.h>

namespace orla::centralcontrol {

// Keeps a flood of malformed input from flooding the log. The first line of a kind is
// written; later ones of that kind within the interval are only counted, and the count is
// written once the interval has passed (with the next line of the kind, or by flush()).
// Safe from every channel thread.
class WarningLimiter {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::seconds kInterval{10};

    explicit WarningLimiter(Clock clock = std::chrono::steady_clock::now);
    ~WarningLimiter();

    // True when a line of this kind may be written now; false when it was counted instead.
    // `kind` names the line, e.g. its text without the values; the count is written at `level`.
    bool admit(std::string_view kind, spdlog::level::level_enum level = spdlog::level::warn);
    // Writes the counts still pending.
    void flush();

private:
    struct Window {
        std::chrono::steady_clock::time_point opened;
        spdlog::level::level_enum level = spdlog::level::warn;
        unsigned suppressed = 0;
    };

    static void reportSuppressed(const std::string& kind, const Window& window);

    const Clock _clock;
    std::mutex _mutex;
    std::map<std::string, Window, std::less<>> _windows;
};

}  // namespace orla::centralcontrol
