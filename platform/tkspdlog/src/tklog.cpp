#include "tkspdlog/tklog.h"

#include <cstring>

namespace TK {

namespace {

const char* baseName(const char* path) {
    const char* slash = std::strrchr(path, '/');
    const char* backslash = std::strrchr(path, '\\');
    const char* last = slash > backslash ? slash : backslash;
    return last ? last + 1 : path;
}

}  // namespace

void appendLocationSuffix(fmt::memory_buffer& out, const SourceLocation& where) {
    fmt::format_to(std::back_inserter(out), " \n //{}:{}()#{}.", baseName(where.file),
                   where.function, where.line);
}

}  // namespace TK
