#pragma once

// Frames as the tool handles them: what was received and from where, and a reader that cuts a
// TCP byte stream into frames. The layout itself is the shared wire format's.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <orlacentralcontrolwire/frame.h>

namespace vireo::ctl {

namespace wire = orla::centralcontrol::wire;

using Bytes = std::vector<std::uint8_t>;

inline wire::ByteView viewOf(const Bytes& bytes) {
    return {bytes.data(), bytes.size()};
}
inline Bytes bytesOf(std::string_view bytes) {
    return Bytes(bytes.begin(), bytes.end());
}

enum class Transport { Tcp, Udp };

struct Frame {
    std::uint16_t type = 0;
    Bytes payload;
    Transport via = Transport::Tcp;
    std::string senderAddress;  // dotted IPv4 text of the sender, when known
    std::uint16_t senderPort = 0;
    // A stage picture: it comes without a frame header, and the payload is its JPEG.
    bool stagePicture = false;
};

// Header plus payload; empty when the payload does not fit the 16-bit length.
Bytes encodeFrame(std::uint16_t type, const Bytes& payload);

// Pure stream cutter: TCP reads may split a frame or carry several, so bytes are buffered
// until a whole frame is there. A stage picture, which a tern-switched server sends between
// its frames without a frame header, is cut out by its own head.
class FrameReader {
public:
    void feed(const std::uint8_t* data, std::size_t size);
    void feed(const Bytes& bytes) { feed(bytes.data(), bytes.size()); }
    // The next complete frame, or nothing while it is still incomplete.
    std::optional<Frame> next();
    std::size_t buffered() const { return _buffer.size() - _start; }
    void clear();

private:
    std::optional<Frame> nextStagePicture(wire::ByteView rest);
    void consume(std::size_t size);

    Bytes _buffer;
    std::size_t _start = 0;  // consumed bytes are dropped lazily to avoid shifting per frame
};

}  // namespace vireo::ctl
