#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <orla/settings/iorlasettings.h>
#include <orlacentralcontrolnetwork/idataexchangechannel.h>
#include <vxcutils/iniconfig.h>

#include "messagehandlertable.h"
#include "proxyimpl.h"
#include "recvmsgstru.h"

namespace orla::centralcontrol {

using orla::centralcontrolnetwork::IComDataExchangedChannel;
using orla::centralcontrolnetwork::IDataExchangeChannel;
using orla::settings::STPortInfo;

static_assert(std::atomic<STPortInfo>::is_always_lock_free, "port info is read on every send");

// Protocol core: channels, handler table, send path and the service's own state.
class CentralControlProtocolProxy::CommonImpl {
public:
    explicit CommonImpl(std::shared_ptr<Impl> impl);
    ~CommonImpl();

    // --- Start and stop (host thread) ---
    // Creates and starts the channels on the primary instance; runs once per proxy.
    void initialise();
    // Disconnects from every channel and stops them; the service sends nothing after.
    void stopChannels();
    void fillHandlerTable();
    void applyTcpPortInfo(STPortInfo info);
    void applyUdpPortInfo(STPortInfo info);
    void stopPresenceTimer();

    // --- Receiving ---
    // Slot of every channel's received-data signal: walks the block's frames
    // and calls each frame's handler on the receiving thread.
    void parsingData(const RecvMsg& msg);

    // --- Sending ---
    // Frames the payload with the record's msg type and sends it. A missing
    // payload is allowed only with length 0 (header-only frame).
    void sendReply(const uint8_t* payload, int32_t length, SendOptions options,
                   const RecvMsgStru& msgS);
    // Sends an already framed byte string to where the record and options say.
    void sendData(const std::string& frame, const RecvMsgStru& msgS, SendOptions options);
    // Frames a non-empty payload with `type` first.
    void sendData(const uint8_t* payload, uint16_t length, uint16_t type, const RecvMsgStru& msgS,
                  SendOptions options);
    // UDP broadcast to the controllers' port, when UDP is open.
    void broadcastOnUdp(const std::string& frame);

    // --- Handshake and presence (receive thread unless noted) ---
    void identify(const std::string& text, RecvMsgStru msgS);
    void queryStageScaleValue(const uint8_t* payload, RecvMsgStru msgS);
    void statusProbe(const uint8_t* payload, RecvMsgStru msgS);
    void broadcastPresence();  // host thread

    // --- Tern switch ---
    void switchToTernController();  // caller's thread
    void restoreAfterTernSwitch();  // caller's thread
    void stopGrabThread();

    void setComPortName(std::string name);
    std::string comPortName() const;
    void setTernLocalAddress(std::string address);
    std::string ternLocalAddress() const;

    std::shared_ptr<Impl> impl;

    std::shared_ptr<IDataExchangeChannel> tcpChannel;
    std::shared_ptr<IDataExchangeChannel> udpChannel;
    std::shared_ptr<IComDataExchangedChannel> comChannel;
    std::vector<sigslot::scoped_connection> channelConnections;

    MessageHandlerTable handlers;
    vxctuils::INIConfig settingsFile;
    std::atomic<bool> numberingCompatibility{false};
    bool initialised = false;

    // Host services the handlers of this object use (host thread).
    std::shared_ptr<IProgramDispatch> programDispatch;
    std::shared_ptr<IMediaOutputLayoutMgr> outputLayoutMgr;
    std::vector<sigslot::scoped_connection> settingsConnections;

    // Last settings applied to each network channel; their open flags gate every send.
    std::atomic<STPortInfo> tcpPortInfo{};
    std::atomic<STPortInfo> udpPortInfo{};
    int32_t presenceTimerId = -1;

    std::atomic<uint16_t> stageScalePercent{100};
    std::atomic<bool> peerModel{true};
    std::atomic<bool> ternSwitchMode{false};

    // Layer state shared by the layer commands (host thread): the sender of the
    // last geometry change, and for each program media of the program on stage
    // the identifier the dispatcher reported last.
    RecvMsgStru lastGeometrySender;
    std::map<uint64_t, uint64_t> mediaIdentifiers;

private:
    void sendToRequester(const std::string& frame, const RecvMsgStru& msgS, SendOptions options);
    void sendToTcp(const std::string& frame, const RecvMsgStru& msgS, SendOptions options);
    void grabLoop();
    void grabStageImage();

    mutable std::mutex _textMutex;
    std::string _comPortName;
    std::string _ternLocalAddress;

    std::mutex _grabMutex;
    std::condition_variable _grabWake;
    bool _grabRunning = false;
    std::thread _grabThread;
};

}  // namespace orla::centralcontrol
