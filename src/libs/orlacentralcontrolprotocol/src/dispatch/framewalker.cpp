/*
 * Walks a received block one frame at a time, stepping over a single prefix block and returning
 * only payloads whose declared length fits inside the block.
 */
#include "dispatch/framewalker.h"

#include <orlacentralcontrolwire/frame.h>

namespace orla::centralcontrol {

WalkStep nextFrame(wire::ByteView block, std::size_t& position, FrameView& frame) {
    if (position >= block.size()) {
        return WalkStep::End;
    }
    std::size_t headerAt = position;
    auto header = wire::FrameHeader::read(block, headerAt);
    if (header && header->type == wire::kPrefixBlockType) {
        headerAt += wire::kPrefixBlockSize;
        header = wire::FrameHeader::read(block, headerAt);
    }
    if (!header) {
        return WalkStep::Truncated;
    }
    // sub fails when the declared length passes the block's end, so an oversized length ends the
    // walk.
    const auto payload = block.sub(headerAt + wire::kHeaderSize, header->length);
    if (!payload) {
        return WalkStep::Truncated;
    }
    frame = {header->type, *payload};
    position = headerAt + wire::kHeaderSize + header->length;
    return WalkStep::Frame;
}

}  // namespace orla::centralcontrol
