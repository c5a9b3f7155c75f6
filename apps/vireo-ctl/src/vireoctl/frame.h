#pragma once

// Frames of the control protocol: a 4-byte little-endian header (u16 type, u16 payload
// length) followed by the payload, and a reader that cuts a byte stream into frames.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vireo::ctl {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint16_t kDefaultTcpPort = 17613;
constexpr std::uint16_t kDefaultUdpPort = 17614;
// Every UDP answer and broadcast of the server goes to this port of the controller.
constexpr std::uint16_t kControllerUdpPort = 18961;
constexpr std::size_t kHeaderSize = 4;
constexpr std::size_t kMaxPayload = 0xFFFF;

enum class Transport { Tcp, Udp };

struct Frame {
    std::uint16_t type = 0;
    Bytes payload;
    Transport via = Transport::Tcp;
    std::string senderAddress;  // dotted IPv4 text of the sender, when known
    std::uint16_t senderPort = 0;
};

// Header plus payload; empty when the payload does not fit the 16-bit length.
Bytes encodeFrame(std::uint16_t type, const Bytes& payload);

// Pure stream cutter: TCP reads may split a frame or carry several, so bytes are buffered
// until a whole frame is there.
class FrameReader {
public:
    void feed(const std::uint8_t* data, std::size_t size);
    void feed(const Bytes& bytes) { feed(bytes.data(), bytes.size()); }
    // The next complete frame, or nothing while it is still incomplete.
    std::optional<Frame> next();
    std::size_t buffered() const { return _buffer.size() - _start; }
    void clear();

private:
    Bytes _buffer;
    std::size_t _start = 0;  // consumed bytes are dropped lazily to avoid shifting per frame
};

}  // namespace vireo::ctl
