/*
 * LogCapture adds a RecordingSink to the process-wide sink list and rebuilds the logger at trace
 * level, so lines of every level are recorded with their full text, location suffix included. Its
 * destructor calls shutdownLogger, which drops every appended sink, not only its own, and goes
 * back to the console logger. A capture therefore replaces any logger set up before it, and that
 * setup is gone once the capture ends.
 */
#pragma once

// Test helper: while a LogCapture lives, every line written through the
// process-wide logger is also recorded, so tests can assert on what was logged.

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <spdlog/sinks/base_sink.h>

#include "tkspdlog/spdlogapplication.h"

namespace TK::testing {

struct LoggedLine {
    spdlog::level::level_enum level;
    std::string text;
};

// base_sink holds mutex_ while it calls sink_it_, so lines() and clear() lock the same mutex to
// read the vector consistently.
class RecordingSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    // Returns a copy, so callers can inspect it while other threads keep logging.
    std::vector<LoggedLine> lines() {
        std::lock_guard lock(mutex_);
        return _lines;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        _lines.clear();
    }

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        // Only the formatted payload is kept, not spdlog's pattern with time and level, so the
        // stored text starts with the message itself.
        _lines.push_back({msg.level, std::string(msg.payload.data(), msg.payload.size())});
    }
    void flush_() override {}

private:
    std::vector<LoggedLine> _lines;
};

class LogCapture {
public:
    LogCapture() : _sink(std::make_shared<RecordingSink>()) {
        auto& application = SpdlogApplication::instance();
        application.appendSink(_sink);
        // Trace level lets the lines of all six TK_* macros reach the sink.
        application.setupLogger("capture", spdlog::level::trace);
    }
    ~LogCapture() { SpdlogApplication::instance().shutdownLogger(); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LoggedLine> lines() const { return _sink->lines(); }
    void clear() { _sink->clear(); }

    // Message texts logged at `level`, without their location suffix.
    std::vector<std::string> messages(spdlog::level::level_enum level) const {
        std::vector<std::string> out;
        for (const auto& line : lines()) {
            if (line.level == level) {
                out.push_back(withoutLocation(line.text));
            }
        }
        return out;
    }

    static std::string withoutLocation(const std::string& text) {
        // Uses rfind so a message that itself contains the marker keeps it; only the last
        // occurrence is treated as the suffix. For example, "x \n //a.cpp:f()#1." gives "x".
        const auto at = text.rfind(" \n //");
        return at == std::string::npos ? text : text.substr(0, at);
    }

private:
    std::shared_ptr<RecordingSink> _sink;
};

}  // namespace TK::testing
