/*
 * Turns payloads into wire frames and splits received bytes back into frames. FrameReader keeps
 * its unread bytes in _buffer from offset _start. feed appends bytes, and next decodes one
 * complete frame and moves past it, returning nullopt without consuming anything while a frame is
 * incomplete. A stage picture, marked by the StageImageHeader magic, is taken as raw JPEG bytes
 * instead of a typed frame.
 */
#include "vireoctl/frame.h"

#include <algorithm>

#include <orlacentralcontrolwire/resources.h>

namespace vireo::ctl {

Bytes encodeFrame(std::uint16_t type, const Bytes& payload) {
    const auto frame = wire::encodeFrame(type, viewOf(payload).bytes());
    // An encoding failure gives an empty frame.
    return frame ? bytesOf(*frame) : Bytes{};
}

void FrameReader::feed(const std::uint8_t* data, std::size_t size) {
    // Consumed bytes are dropped once they make up at least half the buffer. Example: with 100
    // bytes buffered and _start at 60, the first 60 go and 40 remain.
    if (_start > 0 && _start * 2 >= _buffer.size()) {
        _buffer.erase(_buffer.begin(), _buffer.begin() + static_cast<std::ptrdiff_t>(_start));
        _start = 0;
    }
    _buffer.insert(_buffer.end(), data, data + size);
}

std::optional<Frame> FrameReader::next() {
    const wire::ByteView rest(_buffer.data() + _start, buffered());
    if (rest.u32(0) == wire::StageImageHeader{}.magic) {
        return nextStagePicture(rest);
    }
    const auto header = wire::FrameHeader::read(rest);
    if (!header) {
        return std::nullopt;
    }
    const auto payload = rest.sub(wire::kHeaderSize, header->length);
    if (!payload) {
        return std::nullopt;
    }
    Frame frame;
    frame.type = header->type;
    frame.payload.assign(payload->data(), payload->data() + payload->size());
    consume(wire::kHeaderSize + payload->size());
    return frame;
}

std::optional<Frame> FrameReader::nextStagePicture(wire::ByteView rest) {
    const auto head = wire::decodeLeading<wire::StageImageHeader>(rest);
    if (!head) {
        return std::nullopt;
    }
    // A negative length carries no picture; its head is passed over all the same.
    const auto length = static_cast<std::size_t>(std::max(head->length, 0));
    const auto jpeg = rest.sub(wire::kSizeOf<wire::StageImageHeader>, length);
    if (!jpeg) {
        return std::nullopt;
    }
    Frame frame;
    frame.stagePicture = true;
    frame.payload.assign(jpeg->data(), jpeg->data() + jpeg->size());
    consume(wire::kSizeOf<wire::StageImageHeader> + length);
    return frame;
}

void FrameReader::consume(std::size_t size) {
    _start += size;
    if (_start == _buffer.size()) {
        clear();
    }
}

void FrameReader::clear() {
    _buffer.clear();
    _start = 0;
}

}  // namespace vireo::ctl
