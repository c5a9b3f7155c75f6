#pragma once

#include <cstdint>
#include <string>

namespace orla::centralcontrolnetwork {

// Kind of channel a peer talks through; the numeric values travel in records.
enum class ChannelType : int32_t { Tcp = 0, Udp = 1, Com = 2, None = 3 };

// Where received bytes came from and where an answer must go. A default record
// names no channel and so can never be answered.
struct ProtocolAddress {
    std::string host;   // peer IPv4 dotted text; the serial port name for the serial channel
    int32_t port = 0;   // peer port; only the low 16 bits are meaningful
    uint8_t flags = 0;  // reserved for the channel library
    int32_t channelType = static_cast<int32_t>(ChannelType::None);
    uint16_t connectionTag = 0;  // identifies the TCP connection the bytes came in on
    std::string localHost;  // our own address the bytes arrived at (TCP, UDP)
    int32_t extra = 0;           // reserved for the channel library
};

// One received block: whole frames only on stream channels, one datagram on UDP.
struct RecvMsg {
    std::string data;
    uint16_t connectionTag = 0;
    ProtocolAddress address;
};

}  // namespace orla::centralcontrolnetwork
