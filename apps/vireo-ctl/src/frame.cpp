#include "vireoctl/frame.h"

namespace vireo::ctl {

Bytes encodeFrame(std::uint16_t type, const Bytes& payload) {
    const auto frame = wire::encodeFrame(type, viewOf(payload).bytes());
    return frame ? bytesOf(*frame) : Bytes{};
}

void FrameReader::feed(const std::uint8_t* data, std::size_t size) {
    if (_start > 0 && _start * 2 >= _buffer.size()) {
        _buffer.erase(_buffer.begin(), _buffer.begin() + static_cast<std::ptrdiff_t>(_start));
        _start = 0;
    }
    _buffer.insert(_buffer.end(), data, data + size);
}

std::optional<Frame> FrameReader::next() {
    const wire::ByteView rest(_buffer.data() + _start, buffered());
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
    _start += wire::kHeaderSize + payload->size();
    if (_start == _buffer.size()) {
        clear();
    }
    return frame;
}

void FrameReader::clear() {
    _buffer.clear();
    _start = 0;
}

}  // namespace vireo::ctl
