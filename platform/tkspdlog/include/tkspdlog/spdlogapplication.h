#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include <spdlog/logger.h>

#include "tkspdlog/tkspdlog_export.h"

namespace TK {

// Process-wide logging front end. logger() is usable from the first call: until
// setupLogger() runs it writes to the console; afterwards it writes to the sinks
// appended so far.
class TKSPDLOG_EXPORT SpdlogApplication {
public:
    static SpdlogApplication& instance();

    SpdlogApplication(const SpdlogApplication&) = delete;
    SpdlogApplication& operator=(const SpdlogApplication&) = delete;

    void appendConsoleSink();
    void appendSink(spdlog::sink_ptr sink);
    // Returns false (and logs why) when the file cannot be opened.
    bool appendRotatingFileSink(const std::string& filePath, std::size_t maxFileBytes,
                                std::size_t maxFiles);
    // Replaces the logger with one named `name` writing to the appended sinks
    // (the console alone when none was appended).
    void setupLogger(const std::string& name,
                     spdlog::level::level_enum level = spdlog::level::info);
    std::shared_ptr<spdlog::logger> logger() const;
    // The path every TK_* line takes. The logger is used under a shared lock
    // instead of through a copied pointer, so a replaced logger is always
    // destroyed by the thread that replaced it, never by a thread that happened
    // to be writing a line at that moment.
    bool shouldLog(spdlog::level::level_enum level) const;
    void log(spdlog::level::level_enum level, spdlog::string_view_t text);
    void flush();
    // Flushes and goes back to a console logger; appended sinks are forgotten.
    void shutdownLogger();

private:
    SpdlogApplication();
    ~SpdlogApplication();

    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace TK
