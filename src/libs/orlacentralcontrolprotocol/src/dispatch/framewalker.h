#pragma once

#include <cstddef>
#include <cstdint>

#include <orlacentralcontrolwire/bytes.h>

namespace orla::centralcontrol {

struct FrameView {
    uint16_t type = 0;
    wire::ByteView payload;  // exactly the bytes the header declares
};

enum class WalkStep : uint8_t {
    Frame,      // `frame` holds the next frame; `position` moved past it
    End,        // no bytes left
    Truncated,  // a header or payload runs past the end of the block
};

// Reads the frame starting at `position` of a received block, skipping one prefix block of
// type 255 before it. Never reads outside the block.
WalkStep nextFrame(wire::ByteView block, std::size_t& position, FrameView& frame);

}  // namespace orla::centralcontrol
