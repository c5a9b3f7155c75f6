/*
 * Sends the service's answers and notifications. sendReply frames a payload under the request's
 * own type, and the byte-pointer sendData frames it under a given type. Both reach the frame form
 * of sendData, which applies the instance and port gates, mirrors to UDP when asked and then picks
 * the requester's channel. On TCP, the options choose between a direct answer and one of three
 * broadcasts.
 */
#include <tkspdlog/tklog.h>

#include <orlacentralcontrolwire/frame.h>

#include "core/commonimpl.h"
#include "dispatch/protocoltl.h"

namespace orla::centralcontrol {

void CentralControlProtocolProxy::CommonImpl::sendReply(const uint8_t* payload, int32_t length,
                                                        SendOptions options,
                                                        const RecvMsgStru& msgS) {
    // A null payload is accepted only with zero length, which frames a header-only reply.
    if (!payload && length != 0) {
        return;
    }
    // A frame's length field has 16 bits: a longer answer would go out cut, and a negative
    // length would read far past the payload.
    if (length < 0 || static_cast<std::size_t>(length) > wire::kMaxPayloadSize) {
        TK_WARN("answer of type {} with {} payload bytes does not fit a frame; not sent",
                msgS.msgType, length);
        return;
    }
    const auto frame = wire::encodeFrame(
        msgS.msgType,
        std::string_view(reinterpret_cast<const char*>(payload), static_cast<std::size_t>(length)));
    sendData(*frame, msgS, options);
}

void CentralControlProtocolProxy::CommonImpl::sendData(const uint8_t* payload, uint16_t length,
                                                       uint16_t type, const RecvMsgStru& msgS,
                                                       SendOptions options) {
    // packetProtocolTL refuses zero length, so this overload never sends a header-only frame.
    const std::string frame = packetProtocolTL(payload, length, type);
    if (!frame.empty()) {
        sendData(frame, msgS, options);
    }
}

void CentralControlProtocolProxy::CommonImpl::sendData(const std::string& frame,
                                                       const RecvMsgStru& msgS,
                                                       SendOptions options) {
    // A secondary instance stays silent unless the frame is flagged evenIfSecondary.
    if (!impl->isPrimaryInstance() && !options.evenIfSecondary) {
        return;
    }
    if (!tcpPortInfo.load().open && !udpPortInfo.load().open) {
        TK_WARN("Both TCP and UDP are turned off!");
        return;
    }
    // The UDP mirror goes out before the answer to the requester. broadcastOnUdp skips it while
    // UDP is closed, even when TCP is open.
    if (options.mirrorToUdp) {
        broadcastOnUdp(frame);
    }
    sendToRequester(frame, msgS, options);
}

void CentralControlProtocolProxy::CommonImpl::broadcastOnUdp(const std::string& frame) {
    if (udpChannel && udpPortInfo.load().open) {
        udpChannel->broadcastSendData(frame, wire::kControllerUdpPort);
    }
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
        // A serial answer goes to the configured port name and is dropped while that name is
        // empty.
        case ChannelType::Com:
            if (comChannel) {
                if (const std::string port = comPortName.get(); !port.empty()) {
                    comChannel->send(frame, port);
                }
            }
            return;
        case ChannelType::None:
            break;
    }
    // Reached by None and by any channel value outside the enumerators.
    TK_WARN("Unknown protocol type: {}", msgS.channelType);
}

void CentralControlProtocolProxy::CommonImpl::sendToTcp(const std::string& frame,
                                                        const RecvMsgStru& msgS,
                                                        SendOptions options) {
    // The checks run in order: without tcpBroadcast the answer goes to the requester alone, and
    // evenIfSecondary outranks broadcastWithSender.
    if (!options.tcpBroadcast) {
        tcpChannel->send(frame, msgS);
    } else if (options.evenIfSecondary) {
        tcpChannel->broadcastDirectly(frame);
    } else if (options.broadcastWithSender) {
        tcpChannel->broadcast(frame, msgS.host, static_cast<uint16_t>(msgS.port));
    } else {
        // Unlike the branch above, no sender is named here.
        tcpChannel->broadcast(frame, std::string(), 0);
    }
}

}  // namespace orla::centralcontrol
