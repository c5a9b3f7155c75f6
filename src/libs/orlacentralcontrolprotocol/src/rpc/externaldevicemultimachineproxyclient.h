#pragma once

#include <memory>

namespace vireo {
class IVXRuntime;
}
namespace orla::centralcontrol {
class CentralControlProtocolProxy;
}

namespace orla::externaldevice {

// A secondary media server's end of the relay: follows the primary's tern switches and tells
// the primary when this machine restores its system. Its remote function and its event
// subscription live exactly as long as the object.
class ExternalDeviceMultimachineProxyClient {
public:
    // The runtime must outlive the object; the proxy may go at any time (then the switches
    // it would have followed are logged and dropped).
    ExternalDeviceMultimachineProxyClient(
        vireo::IVXRuntime* runtime,
        const std::weak_ptr<orla::centralcontrol::CentralControlProtocolProxy>& proxy);
    ~ExternalDeviceMultimachineProxyClient();

    ExternalDeviceMultimachineProxyClient(const ExternalDeviceMultimachineProxyClient&) = delete;
    ExternalDeviceMultimachineProxyClient& operator=(const ExternalDeviceMultimachineProxyClient&) =
        delete;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace orla::externaldevice
