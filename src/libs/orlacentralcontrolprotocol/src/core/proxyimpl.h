#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include <orla/mediadispatch/iprogramdispatch.h>
#include <orla/mediadispatch/itimelinedispatch.h>
#include <orla/mediaoutput/iglobalctrl.h>
#include <orla/settings/iorlasettings.h>
#include <vireo/ivxruntime.h>
#include <vireo/render/irenderfacade.h>
#include <vireo/resource/iresourcemgr.h>

#include "core/hostcall.h"
#include "core/serviceref.h"
#include "orlacentralcontrolprotocol/centralcontrolprotocolproxy.h"
#include "programs/programnumbers.h"
#include "rpc/externaldevicemultimachineproxyclient.h"
#include "rpc/externaldevicemultimachineproxyserver.h"

namespace orla::centralcontrol {

using orla::mediadispatch::IProgramDispatch;
using orla::mediadispatch::ITimelineDispatch;
using orla::mediaoutput::IGlobalCtrl;

// Host binding: the runtime, the host's services and the controller numbers. Every member
// may be read from any thread.
class CentralControlProtocolProxy::Impl {
public:
    explicit Impl(CentralControlProtocolProxy* owner) : proxy(owner) {}

    // Queues work for the host thread. It does nothing once the proxy is gone, its lambdas
    // log under `name`, and nothing it throws gets past it.
    void post(const char* file, int line, const char* name, std::function<void()> work) const;
    // The same wrapping, for work the runtime runs from a timer.
    std::function<void()> hostTask(const char* name, std::function<void()> work) const;
    // Runs work on the host thread and returns once it ran (see runOnHostThread).
    bool runOnHostThread(const char* file, int line, const char* name,
                         const std::function<void()>& work, WhenRefused refused) const;
    bool isPrimaryInstance() const;

    CentralControlProtocolProxy* const proxy;

    std::atomic<vireo::IVXRuntime*> runtime{nullptr};
    std::atomic<orla::settings::IOrlaSettings*> settings{nullptr};
    WeakService<IProgramDispatch> programDispatch;
    WeakService<IGlobalCtrl> globalCtrl;
    WeakService<ITimelineDispatch> timelineDispatch;
    SharedService<vireo::resource::IResourceMgr> resourceMgr;
    SharedService<vireo::resource::IInputSourceMgr> inputSourceMgr;
    SharedService<vireo::resource::IOutputCtrlMgr> outputCtrlMgr;
    SharedService<vireo::render::IRenderFacade> renderFacade;
    ProgramNumbers programNumbers;
    // The multimachine relay: the server on the primary instance, the client on a secondary,
    // never both. Exist from setVXRuntime to unsetVXRuntime; changed on the host thread only.
    std::unique_ptr<orla::externaldevice::ExternalDeviceMultimachineProxyServer> rpcServer;
    std::unique_ptr<orla::externaldevice::ExternalDeviceMultimachineProxyClient> rpcClient;
};

}  // namespace orla::centralcontrol
