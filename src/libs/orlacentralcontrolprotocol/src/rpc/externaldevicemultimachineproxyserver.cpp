#include "rpc/externaldevicemultimachineproxyserver.h"

#include <string>

#include <tkspdlog/guarded.h>
#include <tkspdlog/tklog.h>
#include <vireo/ivxruntime.h>
#include <sigslot/signal.hpp>

#include "orlacentralcontrolprotocol/centralcontrolprotocolproxy.h"
#include "rpc/remotenames.h"
#include "rpc/switchvalue.h"

namespace orla::externaldevice {

using orla::centralcontrol::CentralControlProtocolProxy;

struct ExternalDeviceMultimachineProxyServer::Impl {
    Impl(vireo::IVXRuntime* host, std::weak_ptr<CentralControlProtocolProxy> served)
        : runtime(host), proxy(std::move(served)) {}

    vireo::IVXRuntime* const runtime;
    const std::weak_ptr<CentralControlProtocolProxy> proxy;
    bool registered = false;
    sigslot::scoped_connection ternSwitched;
};

namespace {

// Runs on a thread of the runtime's choosing; it holds nothing of the server, which may be
// gone by the time a late call arrives.
void onSystemRestoreNotifyExternalDevice(const std::weak_ptr<CentralControlProtocolProxy>& proxy) {
    const auto served = proxy.lock();
    if (!served) {
        TK_WARN("centralControlProtocol is null");
        return;
    }
    served->onSystemRestor();
}

// The host thread, from the proxy's tern switch.
void forwardTernSwitch(vireo::IVXRuntime* runtime, uint64_t value) {
    const TK::LogScope scope(remotenames::kTernCentralControlSwitched);
    if (!runtime->callRemoteFunction(remotenames::kTernCentralControlSwitched,
                                     packSwitchValue(value))) {
        // Not an error: a primary may run without any secondary.
        TK_DEBUG("tern switch {} reached no secondary", value);
    }
}

}  // namespace

ExternalDeviceMultimachineProxyServer::ExternalDeviceMultimachineProxyServer(
    vireo::IVXRuntime* runtime, const std::weak_ptr<CentralControlProtocolProxy>& proxy)
    : _impl(std::make_unique<Impl>(runtime, proxy)) {
    if (!runtime) {
        TK_WARN("runtime is null");
        return;
    }
    _impl->registered = runtime->registerRemoteFunction(
        remotenames::kSystemRestoreNotify,
        [proxy](const std::string& name, const uint8_t*, std::size_t) {
            TK::callGuarded(name.c_str(), [&] { onSystemRestoreNotifyExternalDevice(proxy); });
        });
    if (!_impl->registered) {
        TK_WARN("registerRemoteFunction {} failed", remotenames::kSystemRestoreNotify);
    }
    if (const auto served = proxy.lock()) {
        _impl->ternSwitched = served->ternCentralControlSwitched.connect(
            [runtime](uint64_t value) { forwardTernSwitch(runtime, value); });
    } else {
        TK_WARN("centralControlProtocol is null");
    }
}

ExternalDeviceMultimachineProxyServer::~ExternalDeviceMultimachineProxyServer() {
    TK_INFO("~ExternalDeviceMultimachineProxyServer");
    _impl->ternSwitched.disconnect();
    // Only what this object registered: the name may belong to someone else otherwise.
    if (_impl->registered) {
        _impl->runtime->unregisterRemoteFunction(remotenames::kSystemRestoreNotify);
    }
}

}  // namespace orla::externaldevice
