#pragma once

#include <cstdint>
#include <map>

#include "dispatch/recvmsgstru.h"

namespace orla::centralcontrol {

// What the layer requests remember between requests. Host thread only.
struct LayerState {
    // The controller whose geometry change is being reported, so that the geometry notification
    // names it; empty (no channel) outside a change.
    RecvMsgStru lastGeometrySender;
    // For each program media of the program on stage, the dispatcher's id of it when a geometry
    // change last looked: when that changes, the controllers' patch lists are stale.
    std::map<uint64_t, uint64_t> mediaIds;
};

}  // namespace orla::centralcontrol
