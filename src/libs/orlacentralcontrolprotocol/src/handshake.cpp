/*
 * Answers the handshake, stage-scale and status requests, and announces the service on UDP.
 * identify and broadcastPresence both build the identity block, picking the version by peerModel,
 * which identify sets from a 64-byte handshake. The stage-scale and status answers go back through
 * sendReply.
 */
#include <tkspdlog/tklog.h>
#include <vxcutils/networkutils.h>

#include "commonimpl.h"
#include "payloadwriter.h"
#include "protocoltl.h"

namespace orla::centralcontrol {

namespace {

constexpr uint16_t kIdentityType = 1;
constexpr uint16_t kPresenceType = 77;
constexpr uint16_t kStatusAnswerType = 95;
constexpr std::size_t kHandshakeLength = 64;
constexpr std::string_view kPeerModelText = "Talor";

// 64 reserved bytes, local address, display name, version: 144 bytes.
PayloadWriter identityBlock(std::string_view displayName, std::string_view version) {
    PayloadWriter block;
    block.zeros(64)
        .text(vxctuils::NetworkUtils::localAddress(), 16)
        .text(displayName, 32)
        .text(version, 32);
    return block;
}

}  // namespace

void CentralControlProtocolProxy::CommonImpl::identify(const std::string& text, RecvMsgStru msgS) {
    // Only a handshake of exactly 64 bytes updates peerModel. Any other length keeps the choice
    // made by an earlier handshake.
    if (msgS.len == kHandshakeLength) {
        peerModel = text == kPeerModelText;
    }
    const bool peer = peerModel;
    const auto block = identityBlock(peer ? peerModelDisplayName() : productDisplayName(),
                                     peer ? versionB() : std::string(kVersionA));
    SendOptions mirrored;
    mirrored.mirrorToUdp = true;
    // The identity goes out as type 1 and is mirrored to UDP before it reaches the requester.
    sendData(block.data(), static_cast<uint16_t>(block.size()), kIdentityType, msgS, mirrored);
}

void CentralControlProtocolProxy::CommonImpl::broadcastPresence() {
    auto announcement =
        identityBlock(productDisplayName(), peerModel ? versionB() : std::string(kVersionA));
    // Four bytes follow the 144-byte identity block, so the presence payload is 148 bytes.
    announcement.u8(0x00).u8(0x65).u8(0x00).u8(0x00);
    broadcastOnUdp(
        frame(kPresenceType, announcement.data(), static_cast<uint16_t>(announcement.size())));
}

void CentralControlProtocolProxy::CommonImpl::queryStageScaleValue(const uint8_t* payload,
                                                                   RecvMsgStru msgS) {
    PayloadWriter answer;
    // The answer echoes the msgS.len request bytes and appends the stage scale as a u16.
    answer.raw(payload, msgS.len).u16(stageScalePercent);
    sendReply(answer.data(), static_cast<int32_t>(answer.size()), {}, msgS);
}

void CentralControlProtocolProxy::CommonImpl::statusProbe(const uint8_t*, RecvMsgStru msgS) {
    PayloadWriter answer;
    answer.u8(1).i32(-1);
    // The 5-byte answer goes out under type 95 instead of the request's type, because sendReply
    // frames it under msgS.msgType.
    msgS.msgType = kStatusAnswerType;
    sendReply(answer.data(), static_cast<int32_t>(answer.size()), {}, msgS);
}

void CentralControlProtocolProxy::CommonImpl::broadcastOnUdp(const std::string& frame) {
    if (udpChannel && udpPortInfo.load().open) {
        udpChannel->broadcastSendData(frame, kControllerUdpPort);
    }
}

}  // namespace orla::centralcontrol
