#pragma once

#include <atomic>

#include <vireo/ivxruntime.h>

#include "orlacentralcontrolprotocol/centralcontrolprotocolproxy.h"

namespace orla::centralcontrol {

// Host binding: the runtime and the host's services. Shared, because the
// handler table and posted tasks keep it alive while they run.
class CentralControlProtocolProxy::Impl {
public:
    explicit Impl(CentralControlProtocolProxy* owner) : proxy(owner) {}

    CentralControlProtocolProxy* proxy;
    // Set on the host thread, read by every send on the channel threads.
    std::atomic<vireo::IVXRuntime*> runtime{nullptr};
};

}  // namespace orla::centralcontrol
