#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <orla/mediadispatch/ilinkmgr.h>
#include <orla/mediaoutput/imediaoutputlayoutmgr.h>
#include <orla/mediaoutput/ioutputmgr.h>
#include <orla/settings/iorlasettings.h>
#include <orlacentralcontrolnetwork/idataexchangechannel.h>
#include <vxcutils/iniconfig.h>

#include "core/controllerstate.h"
#include "core/periodicthread.h"
#include "core/proxyimpl.h"
#include "core/servicecontext.h"
#include "core/serviceref.h"
#include "dispatch/recvmsgstru.h"
#include "dispatch/requesttable.h"
#include "dispatch/warninglimiter.h"

namespace orla::centralcontrol {

using orla::centralcontrolnetwork::IComDataExchangedChannel;
using orla::centralcontrolnetwork::IDataExchangeChannel;
using orla::mediadispatch::ILinkMgr;
using orla::mediaoutput::IMediaOutputLayoutMgr;
using orla::mediaoutput::IOutputMgr;
using orla::settings::STPortInfo;

static_assert(std::atomic<STPortInfo>::is_always_lock_free, "port info is read on every send");

struct RequestAreas;

// Protocol core: channels, request table, send path and the service's own state.
class CentralControlProtocolProxy::CommonImpl {
public:
    explicit CommonImpl(std::shared_ptr<Impl> impl);
    ~CommonImpl();

    // --- Start and stop ---
    // Creates the channels and, on the primary instance, fills the request table and starts
    // them. Runs once per proxy.
    void initialise();
    // Adds every area's requests; false when a row was refused (logged).
    bool fillRequestTable();
    // Disconnects from every channel and stops them; nothing is received afterwards.
    void stopChannels();
    // Host thread.
    void applyTcpPortInfo(STPortInfo info);
    void applyUdpPortInfo(STPortInfo info);
    void stopPresenceTimer();

    // --- Receiving (any channel thread) ---
    // Walks the block's frames and hands each request to its handler.
    void parsingData(const RecvMsg& msg);

    // --- Sending (any thread) ---
    // Frames the payload with the record's msg type and sends it. A missing payload is
    // allowed with length 0 only (a header-only frame); a length that does not fit a frame
    // is refused with a warning.
    void sendReply(const uint8_t* payload, int32_t length, SendOptions options,
                   const RecvMsgStru& msgS);
    // Sends an already framed byte string to where the record and options say.
    void sendData(const std::string& frame, const RecvMsgStru& msgS, SendOptions options);
    // Frames a non-empty payload with `type` first.
    void sendData(const uint8_t* payload, uint16_t length, uint16_t type, const RecvMsgStru& msgS,
                  SendOptions options);
    // A frame to every controller on UDP, when UDP is open.
    void broadcastOnUdp(const std::string& frame);
    // Host thread: the presence announcement on UDP.
    void broadcastPresence();

    // --- Following a tern switch ---
    // Another media server switched to the tern controller: open TCP on the tern port if it
    // is closed and start the stage picture stream. Posted to the host thread.
    void switchToTernController();
    // One picture of the stream (on the grab thread): the stage's crop rectangle as a JPEG to
    // every TCP controller.
    void grabStageImage();

    std::shared_ptr<Impl> impl;
    ServiceContext context;
    std::unique_ptr<RequestAreas> areas;

    std::shared_ptr<IDataExchangeChannel> tcpChannel;
    std::shared_ptr<IDataExchangeChannel> udpChannel;
    std::shared_ptr<IComDataExchangedChannel> comChannel;
    std::vector<sigslot::scoped_connection> channelConnections;
    // Name given to the last openCom; cleared by closeCom.
    SharedText comPortName;

    RequestTable requests;
    // One line per kind of malformed input and interval, whatever the flood.
    WarningLimiter inputWarnings;
    vxctuils::INIConfig settingsFile;
    bool initialised = false;

    // Host services the service holds strongly while they are set.
    SharedService<IProgramDispatch> programDispatch;
    SharedService<IMediaOutputLayoutMgr> outputLayoutMgr;
    SharedService<IOutputMgr> outputMgr;
    SharedService<ILinkMgr> linkMgr;
    // Host thread.
    std::vector<sigslot::scoped_connection> settingsConnections;

    // Last settings applied to each network channel: the open flag says whether the channel
    // runs, and gates every send.
    std::atomic<STPortInfo> tcpPortInfo{};
    std::atomic<STPortInfo> udpPortInfo{};
    // Host thread.
    int32_t presenceTimerId = -1;

    ControllerState state;
    // Sends the stage picture while a tern controller watches.
    PeriodicThread grabThread{"periodGrabStageImg"};

private:
    void sendToRequester(const std::string& frame, const RecvMsgStru& msgS, SendOptions options);
    void sendToTcp(const std::string& frame, const RecvMsgStru& msgS, SendOptions options);
    void dispatch(const RequestTable::Row& row, wire::ByteView payload, const RecvMsgStru& msgS);
};

}  // namespace orla::centralcontrol
