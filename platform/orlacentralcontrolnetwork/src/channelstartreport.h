#pragma once

#include "orlacentralcontrolnetwork/networkconfig.h"

namespace orla::centralcontrolnetwork::detail {

// Hands `start` to the observer the host set in NetworkConfig, if any.
void reportChannelStart(const ChannelStart& start) noexcept;

}  // namespace orla::centralcontrolnetwork::detail
