/*
 * Logs a start or stop that was refused because it was called on the channel's own I/O thread.
 */
#include "channellifecycle.h"

#include <tkspdlog/tklog.h>

namespace orla::centralcontrolnetwork::detail {

void ChannelLifecycle::logRefused(const char* operation) const {
    TK_ERROR("{}: {}() called from one of its slots; ignored", _channelName, operation);
}

}  // namespace orla::centralcontrolnetwork::detail
