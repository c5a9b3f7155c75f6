/*
 * Implements ServiceContext by forwarding to the proxy's two implementation halves: scheduling and
 * part of the service lookups go through Impl, sending and the remaining services through
 * CommonImpl. Each scheduling call reads the runtime once and drops the work with a warning when
 * none is set, and wraps it with Impl::hostTask so it does nothing once the proxy is gone. Sends
 * turn a payload and a sender record into CommonImpl::sendReply or sendData calls; TCP broadcasts
 * use a record with only the channel and type filled, plus the kToAllTcp options.
 */
#include "core/servicecontext.h"

#include <algorithm>
#include <limits>

#include <tkspdlog/tklog.h>

#include <orlacentralcontrolwire/frame.h>

#include "core/commonimpl.h"

namespace orla::centralcontrol {

namespace {

// How a send reaches every TCP controller.
RecvMsgStru everyTcpController(uint16_t type) {
    RecvMsgStru everyone;
    everyone.channelType = static_cast<int32_t>(ChannelType::Tcp);
    everyone.msgType = type;
    return everyone;
}
constexpr SendOptions kToAllTcp{false, false, true, false};

}  // namespace

void ServiceContext::post(const char* file, int line, const char* name,
                          std::function<void()> work) const {
    _impl.post(file, line, name, std::move(work));
}

int32_t ServiceContext::runLater(const char* name, int32_t delayMs,
                                 std::function<void()> work) const {
    vireo::IVXRuntime* host = _impl.runtime.load();
    if (!host) {
        TK_WARN("runtime is null, {} dropped", name);
        return -1;
    }
    // One-shot timer whose task carries the same weak-proxy guard as posted work, so a timer that
    // fires after the proxy is gone does nothing.
    const int32_t id = host->startTimer(delayMs, _impl.hostTask(name, std::move(work)),
                                        vireo::IVXRuntime::kTimerOnce);
    // The runtime's -1 is returned unchanged, so callers can hand it to cancelTimer, which ignores
    // it.
    if (id == -1) {
        TK_WARN("no timer for {}, dropped", name);
    }
    return id;
}

void ServiceContext::cancelTimer(int32_t id) const {
    vireo::IVXRuntime* host = _impl.runtime.load();
    // Skips a missing runtime and the -1 that a failed runLater returns.
    if (host && id != -1) {
        host->stopTimer(id);
    }
}

bool ServiceContext::runOnWorker(const char* file, int line, const char* name,
                                 std::function<void()> work) const {
    vireo::IVXRuntime* host = _impl.runtime.load();
    if (!host) {
        TK_WARN("runtime is null, {} dropped", name);
        return false;
    }
    // The same guard as a host task: a task that outlives the proxy does nothing.
    if (!host->runOnWorker(_impl.hostTask(name, std::move(work)), file, line, name)) {
        TK_WARN("no worker for {}, dropped", name);
        return false;
    }
    return true;
}

void ServiceContext::reply(const RecvMsgStru& to, std::string_view payload) const {
    send(to, payload, {});
}

void ServiceContext::replyAs(uint16_t type, const RecvMsgStru& to, std::string_view payload) const {
    // Works on a copy so only the type changes; address, connection tag and length stay the
    // sender's.
    RecvMsgStru answer = to;
    answer.msgType = type;
    reply(answer, payload);
}

void ServiceContext::broadcastOnUdp(uint16_t type, std::string_view payload) const {
    // encodeFrame yields an empty optional when the payload doesn't fit one frame; such a
    // broadcast is dropped with a warning, not cut short.
    const auto frame = wire::encodeFrame(type, payload);
    if (!frame) {
        TK_WARN("broadcast of type {} with {} payload bytes does not fit a frame; not sent", type,
                payload.size());
        return;
    }
    _common.broadcastOnUdp(*frame);
}

void ServiceContext::broadcastOnTcp(uint16_t type, std::string_view payload) const {
    send(everyTcpController(type), payload, kToAllTcp);
}

void ServiceContext::sendFrames(const RecvMsgStru& to, const std::string& frames,
                                SendOptions options) const {
    _common.sendData(frames, to, options);
}

void ServiceContext::broadcastFramesOnTcp(const std::string& frames) const {
    // The record carries type 0; each prebuilt frame already holds its own header.
    sendFrames(everyTcpController(0), frames, kToAllTcp);
}

void ServiceContext::send(const RecvMsgStru& to, std::string_view payload,
                          SendOptions options) const {
    // Narrowed without wrapping, so the reply path sees a length it refuses.
    const auto length = static_cast<int32_t>(
        std::min<std::size_t>(payload.size(), std::numeric_limits<int32_t>::max()));
    // sendReply takes raw bytes, so the view's chars are reinterpreted as uint8_t in place.
    _common.sendReply(reinterpret_cast<const uint8_t*>(payload.data()), length, options, to);
}

std::shared_ptr<orla::mediadispatch::IProgramDispatch> ServiceContext::programDispatch() const {
    // Weak services come back empty once the host's object has died; shared ones stay set until
    // the host resets them.
    return _impl.programDispatch.get();
}

std::shared_ptr<orla::mediaoutput::IMediaOutputLayoutMgr> ServiceContext::outputLayoutMgr() const {
    return _common.outputLayoutMgr.get();
}

std::shared_ptr<orla::mediaoutput::IGlobalCtrl> ServiceContext::globalCtrl() const {
    return _impl.globalCtrl.get();
}

std::shared_ptr<orla::mediaoutput::IOutputMgr> ServiceContext::outputMgr() const {
    return _common.outputMgr.get();
}

std::shared_ptr<orla::mediadispatch::ITimelineDispatch> ServiceContext::timelineDispatch() const {
    return _impl.timelineDispatch.get();
}

std::shared_ptr<orla::mediadispatch::ILinkMgr> ServiceContext::linkMgr() const {
    return _common.linkMgr.get();
}

std::shared_ptr<vireo::resource::IResourceMgr> ServiceContext::resourceMgr() const {
    return _impl.resourceMgr.get();
}

std::shared_ptr<vireo::resource::IInputSourceMgr> ServiceContext::inputSourceMgr() const {
    return _impl.inputSourceMgr.get();
}

std::shared_ptr<vireo::resource::IOutputCtrlMgr> ServiceContext::outputCtrlMgr() const {
    return _impl.outputCtrlMgr.get();
}

std::shared_ptr<vireo::render::IRenderFacade> ServiceContext::renderFacade() const {
    return _impl.renderFacade.get();
}

ProgramNumbers& ServiceContext::programNumbers() const {
    // Hands out the one ProgramNumbers object Impl owns, not a copy, so every caller sees the same
    // numbers.
    return _impl.programNumbers;
}

ControllerState& ServiceContext::state() const {
    return _common.state;
}

CentralControlProtocolProxy& ServiceContext::proxy() const {
    // Dereferences the owner pointer Impl was constructed with.
    return *_impl.proxy;
}

}  // namespace orla::centralcontrol
