#pragma once

#include <tkspdlog/guarded.h>

namespace orla::centralcontrolnetwork::detail {

// Emits on the I/O thread; a throwing slot must not stall the channel's reading.
template <typename Signal, typename... Args>
void emitGuarded(const char* where, const Signal& signal, const Args&... args) noexcept {
    TK::callGuarded(where, [&] { signal(args...); });
}

}  // namespace orla::centralcontrolnetwork::detail
