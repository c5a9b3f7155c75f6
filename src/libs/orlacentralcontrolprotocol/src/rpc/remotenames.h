#pragma once

// Names under which the media servers reach each other's relay. Both sides must agree on them
// byte for byte: a name the other side does not know is a call nobody answers.

namespace orla::externaldevice::remotenames {

// Primary to secondaries: a tern controller took over. Payload: the switch value.
inline constexpr const char* kTernCentralControlSwitched = "ternCentralControlSwitched";
// Secondary to primary: the secondary restored its system. Payload: empty.
inline constexpr const char* kSystemRestoreNotify = "onSystemRestoreNotifyExternalDevice";
// Raised inside a secondary when it restores its system.
inline constexpr const char* kSystemRestoreEvent = "OnSystemRestore";
inline constexpr const char* kSystemRestoreSubscriber =
    "ExternalDeviceMultimachineProxyClient::Impl::onSystemRestoreNotify";

}  // namespace orla::externaldevice::remotenames
