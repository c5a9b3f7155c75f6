/*
 * Steps through a received block frame by frame, checking each size before reading. A short block
 * stops with Truncated and leaves position where it was.
 */
#include "framewalker.h"

#include "protocoltl.h"

namespace orla::centralcontrol {

WalkStep nextFrame(const uint8_t* data, std::size_t size, std::size_t& position, FrameView& frame) {
    if (position >= size) {
        return WalkStep::End;
    }
    std::size_t headerAt = position;
    if (size - headerAt < kHeaderSize) {
        return WalkStep::Truncated;
    }
    if (readU16(data + headerAt) == kPrefixBlockType) {
        headerAt += kPrefixBlockSize;
        // headerAt > size is checked first so the subtraction cannot wrap when the prefix block
        // itself runs past the end.
        if (headerAt > size || size - headerAt < kHeaderSize) {
            return WalkStep::Truncated;
        }
    }
    const ProtocolTL header = readHeader(data + headerAt);
    const std::size_t payloadAt = headerAt + kHeaderSize;
    if (size - payloadAt < header.length) {
        return WalkStep::Truncated;
    }
    frame = {header.type, header.length, payloadAt};
    position = payloadAt + header.length;
    return WalkStep::Frame;
}

}  // namespace orla::centralcontrol
