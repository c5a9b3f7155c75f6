/*
 * Keeps one process-wide spdlog logger that every TK_* line goes through, plus the list of sinks
 * the next logger will be built from. Sinks are collected under one mutex. setupLogger builds a
 * new logger from them and swaps it in under a second, shared mutex, which writers hold in shared
 * mode for each call. Before setupLogger runs, and again after shutdownLogger, the logger is a
 * stderr console logger at info level.
 */
#include "tkspdlog/spdlogapplication.h"

#include "tkspdlog/tklog.h"

#include <mutex>
#include <shared_mutex>
#include <vector>

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace TK {

namespace {

constexpr const char* kConsoleLoggerName = "console";

// The logger is constructed directly rather than through spdlog's factory functions, so it is not
// added to spdlog's registry.
std::shared_ptr<spdlog::logger> makeConsoleLogger() {
    auto logger = std::make_shared<spdlog::logger>(
        kConsoleLoggerName, std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
    logger->set_level(spdlog::level::info);
    return logger;
}

}  // namespace

struct SpdlogApplication::Impl {
    // Guards `sinks` and also serializes setupLogger and shutdownLogger against each other.
    mutable std::mutex mutex;
    std::vector<spdlog::sink_ptr> sinks;
    // Shared by every line being written, exclusive while the logger is swapped.
    mutable std::shared_mutex loggerMutex;
    std::shared_ptr<spdlog::logger> logger = makeConsoleLogger();

    void replaceLogger(std::shared_ptr<spdlog::logger> replacement) {
        {
            // Taking this exclusive lock waits until every writer holding the shared lock has
            // finished its call, so no line is being written through the old logger during the
            // swap.
            std::unique_lock lock(loggerMutex);
            logger.swap(replacement);
        }
        // `replacement` now holds the old logger; it dies here, on this thread.
    }
};

SpdlogApplication::SpdlogApplication() : _impl(std::make_unique<Impl>()) {}

SpdlogApplication::~SpdlogApplication() = default;

SpdlogApplication& SpdlogApplication::instance() {
    // A function-local static, so it is constructed on the first call, and C++ makes that
    // initialization thread-safe.
    static SpdlogApplication application;
    return application;
}

void SpdlogApplication::appendConsoleSink() {
    appendSink(std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
}

void SpdlogApplication::appendSink(spdlog::sink_ptr sink) {
    std::lock_guard lock(_impl->mutex);
    _impl->sinks.push_back(std::move(sink));
}

bool SpdlogApplication::appendRotatingFileSink(const std::string& filePath,
                                               std::size_t maxFileBytes, std::size_t maxFiles) {
    spdlog::sink_ptr sink;
    try {
        // spdlog throws spdlog_ex when the file or its directory cannot be opened, for example a
        // path under /proc.
        sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(filePath, maxFileBytes,
                                                                      maxFiles);
    } catch (const spdlog::spdlog_ex& error) {
        // This is written through whatever logger is current at that moment: the console logger
        // before setup, or an earlier setup's logger.
        TK_ERROR("cannot open log file {}: {}", filePath, error.what());
        return false;
    }
    appendSink(std::move(sink));
    return true;
}

void SpdlogApplication::setupLogger(const std::string& name, spdlog::level::level_enum level) {
    std::lock_guard lock(_impl->mutex);
    // A console sink added here stays in the list, so a later setupLogger without new appends
    // reuses that same sink.
    if (_impl->sinks.empty()) {
        _impl->sinks.push_back(std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
    }
    // The logger copies the sink pointers as they are now. Sinks appended after this call reach no
    // logger until setupLogger runs again.
    auto logger = std::make_shared<spdlog::logger>(name, _impl->sinks.begin(), _impl->sinks.end());
    logger->set_level(level);
    // Lines at warn level or above are flushed at once; lower levels wait for flush() or for the
    // sink's own buffering.
    logger->flush_on(spdlog::level::warn);
    _impl->replaceLogger(std::move(logger));
}

// A caller holding the returned copy keeps the old logger alive across a replace. The TK_* path
// uses log() so that it holds no such copy.
std::shared_ptr<spdlog::logger> SpdlogApplication::logger() const {
    std::shared_lock lock(_impl->loggerMutex);
    return _impl->logger;
}

bool SpdlogApplication::shouldLog(spdlog::level::level_enum level) const {
    std::shared_lock lock(_impl->loggerMutex);
    return _impl->logger->should_log(level);
}

void SpdlogApplication::log(spdlog::level::level_enum level, spdlog::string_view_t text) {
    std::shared_lock lock(_impl->loggerMutex);
    _impl->logger->log(level, text);
}

void SpdlogApplication::flush() {
    std::shared_lock lock(_impl->loggerMutex);
    _impl->logger->flush();
}

void SpdlogApplication::shutdownLogger() {
    // Flushes before taking the sink mutex, so pending lines reach the old sinks before they are
    // dropped.
    flush();
    std::lock_guard lock(_impl->mutex);
    // Clearing the list means the next setupLogger starts empty and falls back to a single console
    // sink.
    _impl->sinks.clear();
    _impl->replaceLogger(makeConsoleLogger());
}

}  // namespace TK
