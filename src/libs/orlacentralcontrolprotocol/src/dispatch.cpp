#include <tkspdlog/tklog.h>

#include "commonimpl.h"
#include "framewalker.h"
#include "messagecatalogue.h"
#include "protocoltl.h"

namespace orla::centralcontrol {

namespace {

RecvMsgStru senderRecord(const RecvMsg& msg, const FrameView& frame) {
    RecvMsgStru msgS;
    static_cast<ProtocolAddress&>(msgS) = msg.address;
    msgS.connectionTag = msg.connectionTag;
    msgS.msgType = frame.type;
    msgS.len = frame.length;
    // Controllers listen for UDP answers on one fixed port, whatever port they sent from.
    if (msgS.channel() == ChannelType::Udp) {
        msgS.port = kControllerUdpPort;
    }
    return msgS;
}

}  // namespace

void CentralControlProtocolProxy::CommonImpl::parsingData(const RecvMsg& msg) {
    const std::size_t size = msg.data.size();
    if (size < kHeaderSize) {
        TK_WARN("data.size() < sizeof(ProtocolTL)");
        return;
    }
    // The zero tail lets handlers that read a fixed few bytes without checking
    // the length see zeros instead of memory past the block.
    std::string block;
    block.reserve(size + kUncheckedReadSlack);
    block.append(msg.data).append(kUncheckedReadSlack, '\0');
    const auto* bytes = reinterpret_cast<const uint8_t*>(block.data());

    std::size_t position = 0;
    FrameView frame;
    for (;;) {
        switch (nextFrame(bytes, size, position, frame)) {
            case WalkStep::End:
                return;
            case WalkStep::Truncated:
                TK_WARN("frame at offset {} runs past the end of the {}-byte block, rest dropped",
                        position, size);
                return;
            case WalkStep::Frame:
                break;
        }
        const MessageHandler* handler = handlers.find(frame.type);
        if (!handler) {
            TK_WARN("can not find center control msg type: {}", frame.type);
            return;
        }
        const RecvMsgStru msgS = senderRecord(msg, frame);
        const MessageSpec* spec = findMessageSpec(frame.type);
        if (spec && !acceptsPayloadLength(*spec, msgS)) {
            continue;
        }
        (*handler)(bytes + frame.payloadOffset, msgS);
    }
}

}  // namespace orla::centralcontrol
