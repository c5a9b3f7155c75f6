#include <chrono>

#include <tkspdlog/tklog.h>

#include <orlacentralcontrolwire/frame.h>

#include "core/commonimpl.h"

namespace orla::centralcontrol {

namespace {

constexpr auto kGrabInterval = std::chrono::milliseconds(100);

}  // namespace

void CentralControlProtocolProxy::CommonImpl::switchToTernController() {
    // On the host thread, where the settings change the TCP channel too.
    impl->post(__FILE__, __LINE__, "getTernCentralControlSwitched", [this] {
        const STPortInfo tcp = tcpPortInfo;
        if (!tcp.open && tcpChannel) {
            tcpChannel->stop();
            if (tcpChannel->init(wire::kTernSwitchTcpPort)) {
                // The configured port stays what the settings say; only the open flag follows.
                tcpPortInfo = {tcp.port, true};
            } else {
                TK_ERROR("_tcpChannel->init err! {}", wire::kTernSwitchTcpPort);
            }
        }
        grabThread.start(kGrabInterval, [this] { grabStageImage(); });
    });
}

void CentralControlProtocolProxy::CommonImpl::grabStageImage() {
    // The stage picture stream is not served yet; the loop keeps its pace.
}

}  // namespace orla::centralcontrol
