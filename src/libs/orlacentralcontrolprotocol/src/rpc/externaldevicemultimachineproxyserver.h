#pragma once

#include <memory>

namespace vireo {
class IVXRuntime;
}
namespace orla::centralcontrol {
class CentralControlProtocolProxy;
}

namespace orla::externaldevice {

// The primary media server's end of the relay: forwards the proxy's tern switches to the
// secondaries and hands a secondary's restore notice to the proxy. Its remote function and
// its connection to the proxy live exactly as long as the object.
class ExternalDeviceMultimachineProxyServer {
public:
    // The runtime must outlive the object; the proxy may go at any time (then the notices
    // it would have received are logged and dropped).
    ExternalDeviceMultimachineProxyServer(
        vireo::IVXRuntime* runtime,
        const std::weak_ptr<orla::centralcontrol::CentralControlProtocolProxy>& proxy);
    ~ExternalDeviceMultimachineProxyServer();

    ExternalDeviceMultimachineProxyServer(const ExternalDeviceMultimachineProxyServer&) = delete;
    ExternalDeviceMultimachineProxyServer& operator=(const ExternalDeviceMultimachineProxyServer&) =
        delete;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace orla::externaldevice
