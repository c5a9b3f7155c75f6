/*
 * Splits each received block into frames and runs the handler registered for each frame's type.
 * parsingData walks the block with nextFrame, looks each type up in the request table and passes
 * it to dispatch with a sender record from senderRecord. dispatch judges the payload length
 * against the catalogue entry, then runs the handler inside callGuarded. Every warning first goes
 * through inputWarnings.admit, so repeated bad input logs only when admit allows it.
 */
#include <tkspdlog/guarded.h>
#include <tkspdlog/tklog.h>

#include <orlacentralcontrolwire/frame.h>

#include "core/commonimpl.h"
#include "dispatch/framewalker.h"

namespace orla::centralcontrol {

namespace {

RecvMsgStru senderRecord(const RecvMsg& msg, const FrameView& frame) {
    RecvMsgStru msgS;
    static_cast<ProtocolAddress&>(msgS) = msg.address;
    msgS.connectionTag = msg.connectionTag;
    msgS.msgType = frame.type;
    // len mirrors the payload view, whose size is exactly the header's declared length.
    msgS.len = static_cast<uint32_t>(frame.payload.size());
    // Controllers listen for UDP answers on one fixed port, whatever port they sent from.
    if (msgS.channel() == ChannelType::Udp) {
        msgS.port = wire::kControllerUdpPort;
    }
    return msgS;
}

}  // namespace

void CentralControlProtocolProxy::CommonImpl::parsingData(const RecvMsg& msg) {
    const wire::ByteView block(msg.data);
    // A block too short for even one header is dropped whole before the walk starts.
    if (block.size() < wire::kHeaderSize) {
        if (inputWarnings.admit("data.size() < sizeof(ProtocolTL)")) {
            TK_WARN("data.size() < sizeof(ProtocolTL)");
        }
        return;
    }
    std::size_t position = 0;
    FrameView frame;
    for (;;) {
        switch (nextFrame(block, position, frame)) {
            case WalkStep::End:
                return;
            case WalkStep::Truncated:
                if (inputWarnings.admit("frame runs past the end of the block")) {
                    TK_WARN(
                        "frame at offset {} runs past the end of the {}-byte block, rest dropped",
                        position, block.size());
                }
                return;
            case WalkStep::Frame:
                break;
        }
        const RequestTable::Row* row = requests.find(frame.type);
        if (!row) {
            if (inputWarnings.admit("can not find center control msg type")) {
                TK_WARN("can not find center control msg type: {}", frame.type);
            }
            // An unknown type ends the whole block, later frames included, whereas a length
            // dispatch rejects skips only that frame and the loop goes on.
            return;
        }
        dispatch(*row, frame.payload, senderRecord(msg, frame));
    }
}

void CentralControlProtocolProxy::CommonImpl::dispatch(const RequestTable::Row& row,
                                                       wire::ByteView payload,
                                                       const RecvMsgStru& msgS) {
    const wire::CatalogueEntry& entry = *row.entry;
    switch (wire::judgePayload(entry, payload.size())) {
        case wire::PayloadVerdict::Accept:
            // Capturing by reference is enough because the handler runs synchronously here, while
            // the payload view into msg.data is still valid; anything it throws stops at
            // callGuarded under the entry's name.
            TK::callGuarded(entry.name.data(), [&] { row.handler({entry, payload, msgS}); });
            return;
        case wire::PayloadVerdict::WrongLength:
            // Entries whose lengthError is not Logged drop a wrong-length frame silently.
            if (entry.lengthError == wire::LengthErrorReport::Logged &&
                inputWarnings.admit(entry.warningName())) {
                TK_WARN("{} len error, msgS.len {}", entry.warningName(), msgS.len);
            }
            return;
        case wire::PayloadVerdict::TooShort:
            // Missing bytes are absent, not zero: a short request must not act on values the
            // controller never sent.
            if (inputWarnings.admit(std::string(entry.name) + " too short", spdlog::level::debug)) {
                TK_DEBUG("{}: {} payload bytes, {} needed; dropped", entry.name, msgS.len,
                         entry.length);
            }
            return;
    }
}

}  // namespace orla::centralcontrol
