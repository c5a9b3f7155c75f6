#pragma once

#include <cstddef>
#include <cstdint>

namespace orla::centralcontrol {

struct FrameView {
    uint16_t type = 0;
    uint16_t length = 0;
    std::size_t payloadOffset = 0;
};

enum class WalkStep : uint8_t {
    Frame,      // `frame` holds the next frame; `position` moved past it
    End,        // no bytes left
    Truncated,  // a header or payload runs past the end of the block
};

// Reads the frame starting at `position` of a received block, skipping one
// prefix block of type 255 before it. Never reads outside [data, data + size).
WalkStep nextFrame(const uint8_t* data, std::size_t size, std::size_t& position, FrameView& frame);

}  // namespace orla::centralcontrol
