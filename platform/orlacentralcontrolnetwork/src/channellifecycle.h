#pragma once

#include <mutex>

#include "boundary.h"
#include "iothread.h"

namespace orla::centralcontrolnetwork::detail {

// Start and stop of a channel, one at a time. Both wait for the channel's I/O thread, so they
// are refused on that thread itself (in a slot), where the wait would never end.
class ChannelLifecycle {
public:
    ChannelLifecycle(const char* channelName, const IoThread& io)
        : _channelName(channelName), _io(io) {}

    // Runs `change` under the lifecycle lock and returns what it returns; false, with an error
    // logged, when called on the I/O thread or when `change` throws.
    template <typename Change>
    bool run(const char* operation, Change&& change) noexcept {
        return TK::callGuarded(_channelName, false, [&] {
            if (_io.inThisThread()) {
                logRefused(operation);
                return false;
            }
            std::lock_guard lock(_mutex);
            return change();
        });
    }

    // Held by work that must not overlap a start or a stop but may also run on the I/O thread.
    std::unique_lock<std::mutex> lock() { return std::unique_lock(_mutex); }

private:
    void logRefused(const char* operation) const;

    const char* const _channelName;
    const IoThread& _io;
    std::mutex _mutex;
};

}  // namespace orla::centralcontrolnetwork::detail
