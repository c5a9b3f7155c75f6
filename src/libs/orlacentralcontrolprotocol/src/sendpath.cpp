/*
 * Sends outgoing frames for the protocol core. sendReply frames a payload under the request's own
 * message type, the raw-bytes sendData wraps bytes in a ProtocolTL packet, and the string sendData
 * applies the gates before handing off. A frame leaves only from the primary instance unless
 * evenIfSecondary is set, and only while TCP or UDP is open. It may also be mirrored as a UDP
 * broadcast, then it is routed to the requester's channel, where sendToTcp picks between a direct
 * reply and three kinds of broadcast.
 */
#include <tkspdlog/tklog.h>

#include "commonimpl.h"
#include "protocoltl.h"

namespace orla::centralcontrol {

void CentralControlProtocolProxy::CommonImpl::sendReply(const uint8_t* payload, int32_t length,
                                                        SendOptions options,
                                                        const RecvMsgStru& msgS) {
    // A null payload is accepted only with length 0, which sends a header-only reply.
    if (!payload && length != 0) {
        return;
    }
    const auto payloadLength = static_cast<uint16_t>(length);
    sendData(frame(msgS.msgType, payload, payloadLength), msgS, options);
}

void CentralControlProtocolProxy::CommonImpl::sendData(const uint8_t* payload, uint16_t length,
                                                       uint16_t type, const RecvMsgStru& msgS,
                                                       SendOptions options) {
    const std::string bytes = packetProtocolTL(payload, length, type);
    // Empty packet bytes are never passed on, so nothing is sent for them.
    if (!bytes.empty()) {
        sendData(bytes, msgS, options);
    }
}

void CentralControlProtocolProxy::CommonImpl::sendData(const std::string& frame,
                                                       const RecvMsgStru& msgS,
                                                       SendOptions options) {
    const vireo::IVXRuntime* runtime = impl->runtime.load();
    if ((!runtime || !runtime->isPrimaryInstance()) && !options.evenIfSecondary) {
        return;
    }
    // Only the TCP and UDP flags are checked here, so a request from the COM channel is dropped
    // too while both are closed.
    if (!tcpPortInfo.load().open && !udpPortInfo.load().open) {
        TK_WARN("Both TCP and UDP are turned off!");
        return;
    }
    // The UDP mirror goes out before the copy for the requester, and regardless of the requester's
    // channel.
    if (options.mirrorToUdp) {
        broadcastOnUdp(frame);
    }
    sendToRequester(frame, msgS, options);
}

void CentralControlProtocolProxy::CommonImpl::sendToRequester(const std::string& frame,
                                                              const RecvMsgStru& msgS,
                                                              SendOptions options) {
    switch (msgS.channel()) {
        case ChannelType::Tcp:
            if (tcpChannel && tcpPortInfo.load().open) {
                sendToTcp(frame, msgS, options);
            }
            return;
        case ChannelType::Udp:
            if (udpChannel && udpPortInfo.load().open) {
                udpChannel->send(frame, msgS);
            }
            return;
        case ChannelType::Com:
            if (comChannel) {
                // COM frames go only to a named port; an empty port name drops the frame silently.
                if (const std::string port = comPortName(); !port.empty()) {
                    comChannel->send(frame, port);
                }
            }
            return;
        case ChannelType::None:
            break;
    }
    // ChannelType::None, and any channel value the switch does not list, reach this warning.
    TK_WARN("Unknown protocol type: {}", msgS.channelType);
}

void CentralControlProtocolProxy::CommonImpl::sendToTcp(const std::string& frame,
                                                        const RecvMsgStru& msgS,
                                                        SendOptions options) {
    // Branch order matters: with tcpBroadcast set, evenIfSecondary wins over broadcastWithSender.
    // broadcastWithSender passes the requester's host and port, and the last branch passes an
    // empty host and port 0.
    if (!options.tcpBroadcast) {
        tcpChannel->send(frame, msgS);
    } else if (options.evenIfSecondary) {
        tcpChannel->broadcastDirectly(frame);
    } else if (options.broadcastWithSender) {
        tcpChannel->broadcast(frame, msgS.host, static_cast<uint16_t>(msgS.port));
    } else {
        tcpChannel->broadcast(frame, std::string(), 0);
    }
}

}  // namespace orla::centralcontrol
