#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <orla/mediadispatch/ilinkmgr.h>
#include <orla/mediadispatch/iprogramdispatch.h>
#include <orla/mediadispatch/itimelinedispatch.h>
#include <orla/mediaoutput/iglobalctrl.h>
#include <orla/mediaoutput/imediaoutputlayoutmgr.h>
#include <orla/mediaoutput/ioutputmgr.h>
#include <vireo/render/irenderfacade.h>
#include <vireo/resource/iresourcemgr.h>

#include "core/controllerstate.h"
#include "dispatch/recvmsgstru.h"
#include "orlacentralcontrolprotocol/centralcontrolprotocolproxy.h"
#include "programs/programnumbers.h"

namespace orla::centralcontrol {

// What the handlers of an area may use of the service: the host thread, the send path, the
// host's services, the controller numbers and the controller state. Everything here may be
// called from any thread.
class ServiceContext {
public:
    ServiceContext(CentralControlProtocolProxy::Impl& impl,
                   CentralControlProtocolProxy::CommonImpl& common)
        : _impl(impl), _common(common) {}

    // Runs work on the host thread later, as the handler `name` (see Impl::post).
    void post(const char* file, int line, const char* name, std::function<void()> work) const;
    // Runs work on the host thread once, `delayMs` from now, wrapped as post wraps it. Returns
    // the host timer's id, -1 when there is none (logged).
    int32_t runLater(const char* name, int32_t delayMs, std::function<void()> work) const;
    // Stops a timer runLater started, before it fires; an id that already fired is ignored.
    void cancelTimer(int32_t id) const;
    // Runs work on the runtime's worker pool, away from the host thread and the receive
    // threads; it does nothing once the proxy is gone. False (logged) when it cannot.
    bool runOnWorker(const char* file, int line, const char* name,
                     std::function<void()> work) const;

    // Answers the sender with a frame of the request's own type.
    void reply(const RecvMsgStru& to, std::string_view payload) const;
    // Answers the sender with a frame of another type.
    void replyAs(uint16_t type, const RecvMsgStru& to, std::string_view payload) const;
    // A frame of the record's msg type, where the record and the options say.
    void send(const RecvMsgStru& to, std::string_view payload, SendOptions options) const;
    // A frame of `type` to every controller on UDP.
    void broadcastOnUdp(uint16_t type, std::string_view payload) const;
    // A frame of `type` to every TCP controller.
    void broadcastOnTcp(uint16_t type, std::string_view payload) const;
    // Frames built already, back to back, in one send where the record and options say: the
    // parts of a report reach the controller together.
    void sendFrames(const RecvMsgStru& to, const std::string& frames, SendOptions options) const;
    // The same, to every TCP controller.
    void broadcastFramesOnTcp(const std::string& frames) const;

    // The host's services; empty when the host has not set them (or took them back).
    std::shared_ptr<orla::mediadispatch::IProgramDispatch> programDispatch() const;
    std::shared_ptr<orla::mediaoutput::IMediaOutputLayoutMgr> outputLayoutMgr() const;
    std::shared_ptr<orla::mediaoutput::IGlobalCtrl> globalCtrl() const;
    std::shared_ptr<orla::mediaoutput::IOutputMgr> outputMgr() const;
    std::shared_ptr<orla::mediadispatch::ITimelineDispatch> timelineDispatch() const;
    std::shared_ptr<orla::mediadispatch::ILinkMgr> linkMgr() const;
    std::shared_ptr<vireo::resource::IResourceMgr> resourceMgr() const;
    std::shared_ptr<vireo::resource::IInputSourceMgr> inputSourceMgr() const;
    std::shared_ptr<vireo::resource::IOutputCtrlMgr> outputCtrlMgr() const;
    std::shared_ptr<vireo::render::IRenderFacade> renderFacade() const;

    ProgramNumbers& programNumbers() const;
    ControllerState& state() const;
    // The public face, whose signals some requests emit.
    CentralControlProtocolProxy& proxy() const;

private:
    CentralControlProtocolProxy::Impl& _impl;
    CentralControlProtocolProxy::CommonImpl& _common;
};

// Posts from the calling source line.
#define POST_TO_HOST(context, name, ...) (context).post(__FILE__, __LINE__, name, __VA_ARGS__)
#define RUN_ON_WORKER(context, name, ...) \
    (context).runOnWorker(__FILE__, __LINE__, name, __VA_ARGS__)

}  // namespace orla::centralcontrol
