/*
 * Binds the protocol core to the host runtime and runs its channels. Impl's post, whileAlive and
 * runOnHostThread move work to the host thread and keep it from running once the proxy is gone.
 * They load the runtime from an atomic each time, so it may arrive or go at any moment.
 * CommonImpl::initialise builds the channels and wires their received data to parsingData. The
 * apply methods restart a channel when its port settings change, the UDP one with a presence
 * broadcast on a timer, and stopChannels disconnects and stops them all.
 */
#include <future>

#include <tkspdlog/tklog.h>

#include "channelfactory.h"
#include "commonimpl.h"
#include "protocoltl.h"

namespace orla::centralcontrol {

namespace {

// Presence is broadcast every 10 s while UDP is open.
constexpr int32_t kPresenceIntervalMs = 10000;

}  // namespace

// ---------------------------------------------------------------- host binding

void CentralControlProtocolProxy::Impl::post(const char* file, int line, const char* name,
                                             std::function<void()> work) const {
    vireo::IVXRuntime* host = runtime.load();
    // Without a runtime the work is logged by name and lost, never queued for later.
    if (!host) {
        TK_WARN("runtime is null, {} dropped", name);
        return;
    }
    host->post(whileAlive(std::move(work)), file, line, name);
}

std::function<void()> CentralControlProtocolProxy::Impl::whileAlive(
    std::function<void()> work) const {
    // The weak reference does not keep the proxy alive while the task waits. lock() keeps it alive
    // for the length of the work and skips the work if the proxy is already destroyed.
    return [alive = proxy->weak_from_this(), work = std::move(work)] {
        if (const auto keep = alive.lock()) {
            work();
        }
    };
}

void CentralControlProtocolProxy::Impl::runOnHostThread(const char* file, int line,
                                                        const char* name,
                                                        const std::function<void()>& work) const {
    vireo::IVXRuntime* host = runtime.load();
    if (!host) {
        // Before the runtime arrives there is no host thread to race with.
        work();
        return;
    }
    if (!host->mayRun(file, line, name)) {
        return;
    }
    // Already on the host thread, the work runs inline, because posting and waiting here would
    // wait on itself.
    if (host->isHostThread()) {
        work();
        return;
    }
    // The posted lambda refers to task on this stack; done.wait() keeps this frame alive until the
    // host has run it.
    std::packaged_task<void()> task(work);
    std::future<void> done = task.get_future();
    host->post([&task] { task(); }, file, line, name);
    done.wait();
}

bool CentralControlProtocolProxy::Impl::isPrimaryInstance() const {
    const vireo::IVXRuntime* host = runtime.load();
    return host && host->isPrimaryInstance();
}

// ---------------------------------------------------------------- protocol core

CentralControlProtocolProxy::CommonImpl::CommonImpl(std::shared_ptr<Impl> owner)
    : impl(std::move(owner)) {}

CentralControlProtocolProxy::CommonImpl::~CommonImpl() = default;

void CentralControlProtocolProxy::CommonImpl::initialise() {
    initialised = true;
    tcpChannel = channelFactory().makeTcp();
    // Only the primary instance connects and opens ports. A secondary keeps an unopened TCP
    // channel for applyTcpPortInfo.
    if (impl->isPrimaryInstance()) {
        // The table must be complete before the first byte can arrive.
        fillHandlerTable();
        const auto deliver = [this](const RecvMsg& msg) { parsingData(msg); };

        // Connections are kept so that stopChannels can cut them. A failed init is logged, and the
        // remaining channels are still set up.
        channelConnections.emplace_back(tcpChannel->receivedData.connect(deliver));
        if (!tcpChannel->init(kDefaultTcpPort)) {
            TK_ERROR("_tcpChannel->init err! {}", kDefaultTcpPort);
        }
        udpChannel = channelFactory().makeUdp();
        channelConnections.emplace_back(udpChannel->receivedData.connect(deliver));
        if (!udpChannel->init(kDefaultUdpPort)) {
            TK_ERROR("_udpChannel->init err! {}", kDefaultUdpPort);
        }
        comChannel = channelFactory().makeCom();
        channelConnections.emplace_back(comChannel->receivedData.connect(deliver));
        channelConnections.emplace_back(comChannel->portStateChanged.connect(
            [proxy = impl->proxy](const std::string& port, bool open) {
                proxy->comPortStateChanged(port, open);
            }));
        comChannel->init();
    }
}

void CentralControlProtocolProxy::CommonImpl::stopChannels() {
    // Disconnecting first means no data reaches parsingData while the channels are being stopped.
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
}

void CentralControlProtocolProxy::CommonImpl::applyTcpPortInfo(STPortInfo info) {
    // An unchanged setting does nothing. A changed one is stored before anything else, so a later
    // restart uses it.
    if (info == tcpPortInfo.load()) {
        return;
    }
    TK_INFO("tcpPortInfoChanged port {} open {}", info.port, info.open);
    tcpPortInfo = info;
    // Only the primary instance listens; a secondary keeps the setting for later.
    if (!tcpChannel || !impl->isPrimaryInstance()) {
        return;
    }
    tcpChannel->stop();
    // A closed port leaves the channel stopped; an open one is reopened on the new port.
    if (info.open && !tcpChannel->init(info.port)) {
        TK_ERROR("_tcpChannel->init err! {}", info.port);
    }
}

void CentralControlProtocolProxy::CommonImpl::applyUdpPortInfo(STPortInfo info) {
    if (info == udpPortInfo.load()) {
        return;
    }
    TK_INFO("udpPortInfoChanged port {} open {}", info.port, info.open);
    udpPortInfo = info;
    // udpChannel exists only on the primary instance, so elsewhere the setting is only stored.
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
    // One broadcast goes out at once, then one every kPresenceIntervalMs without end; with no
    // runtime yet, only the first is sent.
    broadcastPresence();
    if (vireo::IVXRuntime* host = impl->runtime.load()) {
        presenceTimerId =
            host->startTimer(kPresenceIntervalMs, impl->whileAlive([this] { broadcastPresence(); }),
                             vireo::IVXRuntime::kTimerEndless);
    }
}

void CentralControlProtocolProxy::CommonImpl::stopPresenceTimer() {
    vireo::IVXRuntime* host = impl->runtime.load();
    if (host && presenceTimerId != -1) {
        host->stopTimer(presenceTimerId);
    }
    // -1 marks that no timer is running, so a second call stops nothing.
    presenceTimerId = -1;
}

void CentralControlProtocolProxy::CommonImpl::setComPortName(std::string name) {
    // Reads and writes of these strings happen under the lock, so a reader on another thread never
    // sees a string while it is being written.
    std::lock_guard lock(_textMutex);
    _comPortName = std::move(name);
}

std::string CentralControlProtocolProxy::CommonImpl::comPortName() const {
    std::lock_guard lock(_textMutex);
    return _comPortName;
}

void CentralControlProtocolProxy::CommonImpl::setTernLocalAddress(std::string address) {
    std::lock_guard lock(_textMutex);
    _ternLocalAddress = std::move(address);
}

std::string CentralControlProtocolProxy::CommonImpl::ternLocalAddress() const {
    std::lock_guard lock(_textMutex);
    return _ternLocalAddress;
}

}  // namespace orla::centralcontrol
