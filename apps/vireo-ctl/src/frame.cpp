#include "vireoctl/frame.h"

namespace vireo::ctl {

Bytes encodeFrame(std::uint16_t type, const Bytes& payload) {
    if (payload.size() > kMaxPayload) {
        return {};
    }
    const auto length = static_cast<std::uint16_t>(payload.size());
    Bytes frame;
    frame.reserve(kHeaderSize + payload.size());
    frame.push_back(static_cast<std::uint8_t>(type & 0xFF));
    frame.push_back(static_cast<std::uint8_t>(type >> 8));
    frame.push_back(static_cast<std::uint8_t>(length & 0xFF));
    frame.push_back(static_cast<std::uint8_t>(length >> 8));
    frame.insert(frame.end(), payload.begin(), payload.end());
    return frame;
}

void FrameReader::feed(const std::uint8_t* data, std::size_t size) {
    if (_start > 0 && _start * 2 >= _buffer.size()) {
        _buffer.erase(_buffer.begin(), _buffer.begin() + static_cast<std::ptrdiff_t>(_start));
        _start = 0;
    }
    _buffer.insert(_buffer.end(), data, data + size);
}

std::optional<Frame> FrameReader::next() {
    if (buffered() < kHeaderSize) {
        return std::nullopt;
    }
    const std::uint8_t* head = _buffer.data() + _start;
    const std::size_t length = static_cast<std::size_t>(head[2] | (head[3] << 8));
    if (buffered() < kHeaderSize + length) {
        return std::nullopt;
    }
    Frame frame;
    frame.type = static_cast<std::uint16_t>(head[0] | (head[1] << 8));
    frame.payload.assign(head + kHeaderSize, head + kHeaderSize + length);
    _start += kHeaderSize + length;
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
