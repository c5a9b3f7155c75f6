/*
 * Answers the presence requests: identification, the stage scale percentage and a status probe.
 * identify works out from the payload's leading text whether the peer is the peer model and keeps
 * the result in the shared controller state. It then answers with the matching display name. The
 * stage scale answer echoes the request payload along with the percentage that StageScale stored
 * last.
 */
#include "presence/handshake.h"

#include <orlacentralcontrolwire/codes.h>
#include <orlacentralcontrolwire/records.h>

#include "presence/identity.h"

namespace orla::centralcontrol {

namespace {

constexpr std::string_view kPeerModelText = "Talor";

}  // namespace

void Handshake::registerRequests(RequestTable& table) {
    using namespace wire::requests;
    table.add(kIdentify, "identify", [this](const Request& r) { identify(r); });
    table.add(kQueryStageScale, "queryStageScaleValue",
              [this](const Request& r) { queryStageScaleValue(r); });
    table.add(kStatusProbe, "statusProbe", [this](const Request& r) { statusProbe(r); });
}

void Handshake::identify(const Request& request) {
    ControllerState& state = _context.state();
    // Only a payload of exactly the entry's length updates the peer model; any other length keeps
    // the earlier value, so a later identify answers the same way.
    if (request.payload.size() == request.entry.length) {
        state.peerModel = request.payload.leadingText() == kPeerModelText;
    }
    const bool peer = state.peerModel;
    const auto answer =
        wire::encode(identity(peer ? peerModelDisplayName() : productDisplayName(), peer));
    // Every controller on UDP hears who answered, then the requester gets it.
    RecvMsgStru to = request.sender;
    to.msgType = wire::answers::kIdentity;
    SendOptions mirrored;
    mirrored.mirrorToUdp = true;
    _context.send(to, answer, mirrored);
}

void Handshake::queryStageScaleValue(const Request& request) {
    // The request's payload bytes are returned unchanged in front of the stored percentage, which
    // stays 0 until the host reports a changed scale.
    const wire::StageScaleAnswer answer{std::string(request.payload.bytes()),
                                        _context.state().stageScalePercent};
    _context.reply(request.sender, wire::encode(answer));
}

void Handshake::statusProbe(const Request& request) {
    // The probe is answered under the status type, not the request's own type.
    _context.replyAs(wire::answers::kStatus, request.sender, wire::encode(wire::FlagNumber{1, -1}));
}

}  // namespace orla::centralcontrol
