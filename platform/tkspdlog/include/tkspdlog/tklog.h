#pragma once

// Logging helpers: every line ends with the location it was written from,
// " \n //file.cpp:function()#line.", so a log read in the field points at the code.

#include <iterator>
#include <utility>

#include <fmt/format.h>
#include <spdlog/logger.h>

#include "tkspdlog/spdlogapplication.h"
#include "tkspdlog/tkspdlog_export.h"

namespace TK {

struct SourceLocation {
    const char* file;
    const char* function;
    int line;
};

// Appends " \n //<base name of file>:<function>()#<line>." to out. A line written from a lambda
// (function "operator()") while a LogScope is open on the thread names the scope instead.
TKSPDLOG_EXPORT void appendLocationSuffix(fmt::memory_buffer& out, const SourceLocation& where);

// Names the work running on this thread while it lives, for the lines its lambdas write: a
// task posted by a handler logs under the handler's name, not as "operator()". Scopes nest;
// `name` must outlive the scope.
class TKSPDLOG_EXPORT LogScope {
public:
    explicit LogScope(const char* name) noexcept;
    ~LogScope();
    LogScope(const LogScope&) = delete;
    LogScope& operator=(const LogScope&) = delete;

private:
    const char* _outer;
};

template <typename... Args>
void logAt(spdlog::level::level_enum level, const SourceLocation& where,
           fmt::format_string<Args...> format, Args&&... args) {
    auto& application = SpdlogApplication::instance();
    if (!application.shouldLog(level)) {
        return;
    }
    fmt::memory_buffer line;
    fmt::format_to(std::back_inserter(line), format, std::forward<Args>(args)...);
    appendLocationSuffix(line, where);
    application.log(level, spdlog::string_view_t(line.data(), line.size()));
}

}  // namespace TK

#define TK_LOG_AT(level, ...) \
    ::TK::logAt(level, ::TK::SourceLocation{__FILE__, __func__, __LINE__}, __VA_ARGS__)
#define TK_TRACE(...) TK_LOG_AT(::spdlog::level::trace, __VA_ARGS__)
#define TK_DEBUG(...) TK_LOG_AT(::spdlog::level::debug, __VA_ARGS__)
#define TK_INFO(...) TK_LOG_AT(::spdlog::level::info, __VA_ARGS__)
#define TK_WARN(...) TK_LOG_AT(::spdlog::level::warn, __VA_ARGS__)
#define TK_ERROR(...) TK_LOG_AT(::spdlog::level::err, __VA_ARGS__)
#define TK_CRITICAL(...) TK_LOG_AT(::spdlog::level::critical, __VA_ARGS__)
