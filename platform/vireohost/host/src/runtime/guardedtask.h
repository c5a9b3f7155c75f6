#pragma once

#include <exception>
#include <functional>
#include <string>

#include <tkspdlog/tklog.h>

namespace vireo::host::detail {

inline const char* orEmpty(const char* text) {
    return text ? text : "";
}

// Tasks run from Qt's event loop or a worker thread, where an escaping exception would end the
// process; it is logged instead.
inline void runGuarded(const std::function<void()>& task, const std::string& name) {
    try {
        task();
    } catch (const std::exception& e) {
        TK_ERROR("task '{}' threw: {}", name, e.what());
    } catch (...) {
        TK_ERROR("task '{}' threw a non-standard exception", name);
    }
}

}  // namespace vireo::host::detail
