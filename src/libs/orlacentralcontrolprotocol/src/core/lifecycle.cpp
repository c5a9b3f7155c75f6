#include <tkspdlog/tklog.h>

#include <orlacentralcontrolwire/frame.h>

#include "core/channelfactory.h"
#include "core/commonimpl.h"
#include "core/requestareas.h"

namespace orla::centralcontrol {

namespace {

constexpr int32_t kPresenceIntervalMs = 10000;

}  // namespace

CentralControlProtocolProxy::CommonImpl::CommonImpl(std::shared_ptr<Impl> owner)
    : impl(std::move(owner)),
      context(*impl, *this),
      areas(std::make_unique<RequestAreas>(context)) {}

CentralControlProtocolProxy::CommonImpl::~CommonImpl() = default;

void CentralControlProtocolProxy::CommonImpl::initialise() {
    initialised = true;
    // Every channel is in place before the first one starts: their threads deliver into
    // parsingData, which reads them to answer.
    tcpChannel = channelFactory().makeTcp();
    if (!impl->isPrimaryInstance()) {
        return;
    }
    udpChannel = channelFactory().makeUdp();
    comChannel = channelFactory().makeCom();
    // The table must be complete before the first byte can arrive.
    if (!fillRequestTable()) {
        TK_ERROR("request table incomplete: some requests will be refused as unknown");
    }
    const auto deliver = [this](const RecvMsg& msg) { parsingData(msg); };
    channelConnections.emplace_back(tcpChannel->receivedData.connect(deliver));
    channelConnections.emplace_back(udpChannel->receivedData.connect(deliver));
    channelConnections.emplace_back(comChannel->receivedData.connect(deliver));
    channelConnections.emplace_back(comChannel->portStateChanged.connect(
        [proxy = impl->proxy](const std::string& port, bool open) {
            proxy->comPortStateChanged(port, open);
        }));

    if (!tcpChannel->init(wire::kDefaultTcpPort)) {
        TK_ERROR("_tcpChannel->init err! {}", wire::kDefaultTcpPort);
    }
    if (!udpChannel->init(wire::kDefaultUdpPort)) {
        TK_ERROR("_udpChannel->init err! {}", wire::kDefaultUdpPort);
    }
    comChannel->init();
}

bool CentralControlProtocolProxy::CommonImpl::fillRequestTable() {
    areas->registerAll(requests);
    return requests.complete();
}

void CentralControlProtocolProxy::CommonImpl::stopChannels() {
    channelConnections.clear();
    for (const auto& channel : {tcpChannel, udpChannel}) {
        if (channel) {
            channel->stop();
        }
    }
    // The serial channel has a thread of its own too; nothing may run after teardown.
    if (comChannel) {
        comChannel->stop();
    }
    inputWarnings.flush();
}

void CentralControlProtocolProxy::CommonImpl::applyTcpPortInfo(STPortInfo info) {
    // Only the primary instance listens: a secondary keeps the port and records the channel
    // as closed, which is what it is.
    const bool runsChannel = tcpChannel && impl->isPrimaryInstance();
    const STPortInfo applied{info.port, info.open && runsChannel};
    if (applied == tcpPortInfo.load()) {
        return;
    }
    TK_INFO("tcpPortInfoChanged port {} open {}", info.port, info.open);
    tcpPortInfo = applied;
    if (!runsChannel) {
        return;
    }
    tcpChannel->stop();
    if (info.open && !tcpChannel->init(info.port)) {
        TK_ERROR("_tcpChannel->init err! {}", info.port);
    }
}

void CentralControlProtocolProxy::CommonImpl::applyUdpPortInfo(STPortInfo info) {
    // A secondary instance has no UDP channel at all.
    const STPortInfo applied{info.port, info.open && udpChannel};
    if (applied == udpPortInfo.load()) {
        return;
    }
    TK_INFO("udpPortInfoChanged port {} open {}", info.port, info.open);
    udpPortInfo = applied;
    if (!udpChannel) {
        return;
    }
    udpChannel->stop();
    stopPresenceTimer();
    if (!info.open) {
        return;
    }
    if (!udpChannel->init(info.port)) {
        TK_ERROR("_udpChannel->init err! {}", info.port);
        return;
    }
    broadcastPresence();
    if (vireo::IVXRuntime* host = impl->runtime.load()) {
        presenceTimerId =
            host->startTimer(kPresenceIntervalMs,
                             impl->hostTask("broadcastPresence", [this] { broadcastPresence(); }),
                             vireo::IVXRuntime::kTimerEndless);
    }
}

void CentralControlProtocolProxy::CommonImpl::stopPresenceTimer() {
    vireo::IVXRuntime* host = impl->runtime.load();
    if (host && presenceTimerId != -1) {
        host->stopTimer(presenceTimerId);
    }
    presenceTimerId = -1;
}

}  // namespace orla::centralcontrol
