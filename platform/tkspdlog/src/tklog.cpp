/*
 * Builds the location suffix that ends every TK_* line, and keeps the per-thread scope name that
 * replaces "operator()" for lines written from lambdas. tCurrentScope acts as a per-thread stack:
 * each LogScope saves the previous value and restores it when it ends. logStoppedException is
 * where callGuarded reports what it caught, through the same TK_ERROR path.
 */
#include "tkspdlog/tklog.h"

#include "tkspdlog/guarded.h"

#include <cstring>

namespace TK {

namespace {

const char* baseName(const char* path) {
    const char* slash = std::strrchr(path, '/');
    const char* backslash = std::strrchr(path, '\\');
    // Takes whichever separator comes last, so both separator styles work. For example,
    // "C:\\src\\libs\\dispatch.cpp" has no '/', only a backslash, and gives "dispatch.cpp".
    const char* last = slash > backslash ? slash : backslash;
    return last ? last + 1 : path;
}

thread_local const char* tCurrentScope = nullptr;

const char* functionName(const char* function) {
    // Only the exact name "operator()" is replaced; named functions keep their own names even
    // inside a scope.
    if (tCurrentScope && std::strcmp(function, "operator()") == 0) {
        return tCurrentScope;
    }
    return function;
}

}  // namespace

void appendLocationSuffix(fmt::memory_buffer& out, const SourceLocation& where) {
    fmt::format_to(std::back_inserter(out), " \n //{}:{}()#{}.", baseName(where.file),
                   functionName(where.function), where.line);
}

// Saving the outer name lets the destructor restore it, so nested scopes must end in reverse order
// of creation.
LogScope::LogScope(const char* name) noexcept : _outer(tCurrentScope) {
    tCurrentScope = name;
}

LogScope::~LogScope() {
    tCurrentScope = _outer;
}

void logStoppedException(const char* where, const char* what) noexcept {
    try {
        // Formatting or logging may throw; the catch keeps this function noexcept.
        TK_ERROR("{}: unexpected exception: {}", where, what);
    } catch (...) {
        // Nothing left to report with.
    }
}

}  // namespace TK
