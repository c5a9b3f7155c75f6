/*
 * Handles the switch to a tern controller and the restore that follows. ternCentralControlSwitch
 * reads a requested text from the request payload. On the host thread, through post, it notifies
 * the proxy, sets tern mode and emits a TernSwitch general command when the text matches, then
 * records the controller's local address and answers with the byte 1. switchToTernController
 * reopens a closed TCP channel on the tern port and starts a grab thread that repeats a pass every
 * 100 ms until stopGrabThread clears _grabRunning under _grabMutex. In tern mode,
 * restoreAfterTernSwitch repeats the notification and broadcasts the recorded address and tern
 * port to the TCP clients.
 */
#include <chrono>

#include <tkspdlog/tklog.h>

#include "commonimpl.h"
#include "payloadwriter.h"
#include "protocoltl.h"

namespace orla::centralcontrol {

namespace {

constexpr std::string_view kTernSwitchText = "ZELK";
// The text field starts at byte 36 and spans up to 32 bytes; strnlen stops at the first NUL, so a
// NUL-padded field yields only the text before the padding.
constexpr std::size_t kTernTextOffset = 36;
constexpr std::size_t kTernTextSize = 32;
constexpr uint16_t kSystemRestoreType = 11000;
constexpr auto kGrabInterval = std::chrono::milliseconds(100);

}  // namespace

void CentralControlProtocolProxy::Impl::ternCentralControlSwitch(const uint8_t* payload,
                                                                 RecvMsgStru msgS) {
    const auto* text = reinterpret_cast<const char*>(payload + kTernTextOffset);
    const std::string requested(text, ::strnlen(text, kTernTextSize));
    // requested and msgS are captured by value and the payload pointer is not, so the posted work
    // never reads the caller's buffer.
    post(__FILE__, __LINE__, "ternCentralControlSwitch", [this, requested, msgS] {
        if (requested == kTernSwitchText) {
            // The return leaves the whole task, so an expired programDispatch also skips recording
            // the address and sending the reply.
            if (programDispatch.expired()) {
                TK_WARN("programDispatch is null");
                return;
            }
            proxy->ternCentralControlSwitched(0);
            common->ternSwitchMode = true;
            emitTernSwitchCommand();
        }
        // Any other text still records the address and is acknowledged with 1; only the switch
        // itself depends on the match.
        common->setTernLocalAddress(msgS.localHost);
        const uint8_t accepted = 1;
        common->sendReply(&accepted, 1, {}, msgS);
    });
}

void CentralControlProtocolProxy::Impl::emitTernSwitchCommand() const {
    if (const auto global = globalCtrl.lock()) {
        orla::mediaoutput::GlobalCommonInfo info;
        info.type = orla::mediaoutput::GlobalCommonInfo::TernSwitch;
        info.patchId = UINT64_MAX;
        global->generalCommand(info);
    }
}

void CentralControlProtocolProxy::CommonImpl::switchToTernController() {
    // One copy of the port info serves both the check and the port written back, so the two cannot
    // disagree.
    const STPortInfo tcp = tcpPortInfo;
    if (!tcp.open && tcpChannel) {
        tcpChannel->stop();
        // The channel is stopped before init on the tern port; if init fails, the open flag stays
        // false.
        if (tcpChannel->init(kTernSwitchTcpPort)) {
            // The configured port stays what the settings say; only the open flag follows.
            tcpPortInfo = {tcp.port, true};
        }
    }
    // Holding the lock across the running check and the thread start means two callers cannot
    // start two grab loops.
    std::lock_guard lock(_grabMutex);
    if (_grabRunning) {
        return;
    }
    if (_grabThread.joinable()) {
        _grabThread.join();  // a thread told to stop earlier, not yet collected
    }
    _grabRunning = true;
    _grabThread = std::thread([this] { grabLoop(); });
}

void CentralControlProtocolProxy::CommonImpl::grabLoop() {
    std::unique_lock lock(_grabMutex);
    while (_grabRunning) {
        // The lock is released during a pass so stopGrabThread can clear _grabRunning in the
        // meantime; wait_for then returns at once when stopped, otherwise after 100 ms.
        lock.unlock();
        grabStageImage();
        lock.lock();
        _grabWake.wait_for(lock, kGrabInterval, [this] { return !_grabRunning; });
    }
}

void CentralControlProtocolProxy::CommonImpl::grabStageImage() {
    // The stage picture stream is not served yet; the loop keeps its pace.
}

void CentralControlProtocolProxy::CommonImpl::stopGrabThread() {
    std::thread finished;
    {
        std::lock_guard lock(_grabMutex);
        _grabRunning = false;
        if (!_grabThread.joinable()) {
            return;
        }
        if (_grabThread.get_id() == std::this_thread::get_id()) {
            // Called from the grab work itself: the loop ends on its own after this pass.
            _grabThread.detach();
            return;
        }
        // The thread is moved out under the lock and joined only after the lock is released,
        // because the loop needs the mutex to see the stop and exit.
        finished = std::move(_grabThread);
    }
    // Wakes a loop sleeping in wait_for so the join does not wait out the rest of the 100 ms.
    _grabWake.notify_all();
    finished.join();
}

void CentralControlProtocolProxy::CommonImpl::restoreAfterTernSwitch() {
    if (!ternSwitchMode) {
        return;
    }
    const std::string localAddress = ternLocalAddress();
    TK_INFO("onSystemRestor_ _localIpFromtern {}", localAddress);
    impl->post(__FILE__, __LINE__, "onSystemRestor", [this, localAddress] {
        // An address that was never recorded makes the restore do nothing, even though tern mode
        // was set.
        if (localAddress.empty()) {
            return;
        }
        impl->proxy->ternCentralControlSwitched(0);
        impl->emitTernSwitchCommand();
        PayloadWriter payload;
        // The payload is the address through a 16-wide text field, then the tern TCP port through
        // i32.
        payload.text(localAddress, 16).i32(kTernSwitchTcpPort);
        // Channel Tcp sends the frame to sendToTcp, and tcpBroadcast makes it a broadcast instead
        // of a reply to one requester.
        RecvMsgStru everyone;
        everyone.channelType = static_cast<int32_t>(ChannelType::Tcp);
        SendOptions toAllTcp;
        toAllTcp.tcpBroadcast = true;
        sendData(payload.data(), static_cast<uint16_t>(payload.size()), kSystemRestoreType,
                 everyone, toAllTcp);
    });
}

}  // namespace orla::centralcontrol
