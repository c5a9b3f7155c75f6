#pragma once

#include <cstdint>

#include <orlacentralcontrolnetwork/protocoladdress.h>

namespace orla::centralcontrol {

using orla::centralcontrolnetwork::ChannelType;
using orla::centralcontrolnetwork::ProtocolAddress;
using orla::centralcontrolnetwork::RecvMsg;

// Who sent a request and what its frame header said; handed to every handler
// by value, and kept whole by handlers that answer later.
struct RecvMsgStru : ProtocolAddress {
    uint16_t msgType = 0;
    uint32_t len = 0;

    ChannelType channel() const { return static_cast<ChannelType>(channelType); }
};

// How a frame leaves the service. Request handlers answer with all four clear.
struct SendOptions {
    bool mirrorToUdp = false;          // also broadcast on UDP to the controller port first
    bool broadcastWithSender = false;  // a TCP broadcast names the requester (who is skipped)
    bool tcpBroadcast = false;         // to every TCP client instead of the requester
    bool evenIfSecondary = false;      // send on a secondary instance too; direct TCP broadcast
};

}  // namespace orla::centralcontrol
