#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include <orla/settings/iorlasettings.h>
#include <orlacentralcontrolnetwork/idataexchangechannel.h>

#include "messagehandlertable.h"
#include "proxyimpl.h"
#include "recvmsgstru.h"

namespace orla::centralcontrol {

using orla::centralcontrolnetwork::IComDataExchangedChannel;
using orla::centralcontrolnetwork::IDataExchangeChannel;
using orla::settings::STPortInfo;

static_assert(std::atomic<STPortInfo>::is_always_lock_free, "port info is read on every send");

// Protocol core: channels, handler table and the send path.
class CentralControlProtocolProxy::CommonImpl {
public:
    explicit CommonImpl(std::shared_ptr<Impl> impl);
    ~CommonImpl();

    // Slot of every channel's received-data signal: walks the block's frames
    // and calls each frame's handler on the receiving thread.
    void parsingData(const RecvMsg& msg);

    // Frames the payload with the record's msg type and sends it. A missing
    // payload is allowed only with length 0 (header-only frame).
    void sendReply(const uint8_t* payload, int32_t length, SendOptions options,
                   const RecvMsgStru& msgS);
    // Sends an already framed byte string to where the record and options say.
    void sendData(const std::string& frame, const RecvMsgStru& msgS, SendOptions options);
    // Frames a non-empty payload with `type` first.
    void sendData(const uint8_t* payload, uint16_t length, uint16_t type, const RecvMsgStru& msgS,
                  SendOptions options);

    void setComPortName(std::string name);
    std::string comPortName() const;

    std::shared_ptr<Impl> impl;

    std::shared_ptr<IDataExchangeChannel> tcpChannel;
    std::shared_ptr<IDataExchangeChannel> udpChannel;
    std::shared_ptr<IComDataExchangedChannel> comChannel;

    MessageHandlerTable handlers;

    // Last settings applied to each network channel; their open flags gate every send.
    std::atomic<STPortInfo> tcpPortInfo{};
    std::atomic<STPortInfo> udpPortInfo{};

private:
    void sendToRequester(const std::string& frame, const RecvMsgStru& msgS, SendOptions options);
    void sendToTcp(const std::string& frame, const RecvMsgStru& msgS, SendOptions options);

    mutable std::mutex _comPortMutex;
    std::string _comPortName;
};

}  // namespace orla::centralcontrol
