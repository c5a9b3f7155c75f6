/*
 * Connects a secondary media server to the primary's relay. The constructor subscribes to the
 * local restore event, whose handler calls the primary's restore notice. It also registers the
 * remote function the primary calls with each tern switch; that function unpacks the payload and
 * hands the value to the proxy if the proxy still exists. Impl records which of the two steps the
 * runtime accepted, and the destructor undoes only those. Both callbacks run inside
 * TK::callGuarded and capture only the runtime pointer or the weak proxy, never this object.
 */
#include "rpc/externaldevicemultimachineproxyclient.h"

#include <string>

#include <tkspdlog/guarded.h>
#include <tkspdlog/tklog.h>
#include <vireo/ivxruntime.h>

#include "orlacentralcontrolprotocol/centralcontrolprotocolproxy.h"
#include "rpc/remotenames.h"
#include "rpc/switchvalue.h"

namespace orla::externaldevice {

using orla::centralcontrol::CentralControlProtocolProxy;

struct ExternalDeviceMultimachineProxyClient::Impl {
    explicit Impl(vireo::IVXRuntime* host) : runtime(host) {}

    // The local restore event: tell the primary. Its payload is empty, the name says it all.
    static void onSystemRestoreNotify(vireo::IVXRuntime* runtime) {
        const TK::LogScope scope(remotenames::kSystemRestoreNotify);
        // The payload is an empty std::string; a false result from callRemoteFunction is only
        // logged, and the notice is not sent again.
        if (!runtime->callRemoteFunction(remotenames::kSystemRestoreNotify, std::string())) {
            TK_WARN("system restore did not reach the primary");
        }
    }

    // The primary's tern switch. Holds nothing of the client, which may be gone by the time
    // a late call arrives.
    static void ternCentralControlSwitched(const std::weak_ptr<CentralControlProtocolProxy>& proxy,
                                           const uint8_t* payload, std::size_t length) {
        const TK::LogScope scope(remotenames::kTernCentralControlSwitched);
        const auto value = unpackSwitchValue(payload, length);
        if (!value) {
            // The call is lost; the next switch comes with a fresh payload.
            TK_ERROR("unpack failed: Args not match!");
            return;
        }
        // lock() yields null once the proxy has been destroyed, and the unpacked value is then
        // dropped without reaching anyone.
        const auto served = proxy.lock();
        if (!served) {
            TK_WARN("centralControlProtocol is null");
            return;
        }
        TK_INFO("following the primary's tern switch {}", *value);
        served->getTernCentralControlSwitched(*value);
    }

    vireo::IVXRuntime* const runtime;
    // Holds subscribeLocalEvent's result; both flags stay false unless the runtime accepted the
    // matching step.
    bool subscribed = false;
    bool registered = false;
};

ExternalDeviceMultimachineProxyClient::ExternalDeviceMultimachineProxyClient(
    vireo::IVXRuntime* runtime, const std::weak_ptr<CentralControlProtocolProxy>& proxy)
    : _impl(std::make_unique<Impl>(runtime)) {
    // With no runtime both flags stay false, so the destructor never dereferences the null runtime
    // pointer.
    if (!runtime) {
        TK_WARN("runtime is null");
        return;
    }
    _impl->subscribed = runtime->subscribeLocalEvent(
        remotenames::kSystemRestoreEvent, remotenames::kSystemRestoreSubscriber, [runtime] {
            TK::callGuarded(remotenames::kSystemRestoreSubscriber,
                            [runtime] { Impl::onSystemRestoreNotify(runtime); });
        });
    if (!_impl->subscribed) {
        TK_WARN("subscribeLocalEvent {} failed", remotenames::kSystemRestoreEvent);
    }
    _impl->registered = runtime->registerRemoteFunction(
        remotenames::kTernCentralControlSwitched,
        [proxy](const std::string& name, const uint8_t* payload, std::size_t length) {
            TK::callGuarded(name.c_str(),
                            [&] { Impl::ternCentralControlSwitched(proxy, payload, length); });
        });
    if (!_impl->registered) {
        TK_WARN("registerRemoteFunction {} failed", remotenames::kTernCentralControlSwitched);
    }
}

ExternalDeviceMultimachineProxyClient::~ExternalDeviceMultimachineProxyClient() {
    // Only what this object took: the names may belong to someone else otherwise.
    if (_impl->subscribed) {
        _impl->runtime->unsubscribeLocalEvent(remotenames::kSystemRestoreEvent,
                                              remotenames::kSystemRestoreSubscriber);
    }
    if (_impl->registered) {
        _impl->runtime->unregisterRemoteFunction(remotenames::kTernCentralControlSwitched);
    }
}

}  // namespace orla::externaldevice
