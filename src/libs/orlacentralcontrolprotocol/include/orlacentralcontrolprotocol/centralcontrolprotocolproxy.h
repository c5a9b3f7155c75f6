#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "orlacentralcontrolprotocol/icentralcontrolprotocolproxy.h"
#include "orlacentralcontrolprotocol/orlacentralcontrolprotocol_export.h"

namespace vireo {
class IVXRuntime;
}
namespace orla::settings {
class IOrlaSettings;
}
namespace orla::mediadispatch {
class ILinkMgr;
class IProgramDispatch;
class ITimelineDispatch;
}  // namespace orla::mediadispatch
namespace orla::mediaoutput {
class IGlobalCtrl;
class IMediaOutputLayoutMgr;
class IOutputMgr;
}  // namespace orla::mediaoutput
namespace vireo::resource {
class IResourceSource;
class IResourceMgr;
class IInputSourceMgr;
class IOutputCtrlMgr;
}  // namespace vireo::resource
namespace vireo::render {
class IRenderFacade;
}
namespace vireo::aiassistant {
class IAiController;
}

namespace orla::centralcontrol {

// Lets central controllers drive the media server over TCP, UDP and a serial
// line. The host creates one, held by shared_ptr, hands it its runtime first and
// then its services, and takes everything back (unset...) before destroying it.
// Set and unset operations return once the connections to the service exist or
// are gone.
class ORLACENTRALCONTROLPROTOCOL_EXPORT CentralControlProtocolProxy
    : public ICentralControlProtocolProxy,
      public std::enable_shared_from_this<CentralControlProtocolProxy> {
public:
    // What a tern controller is told to read again after host changes.
    enum RefreshProgType : int32_t {
        ProgramListChanged = 1,
        ProgramMediasChanged = 2,
    };

    CentralControlProtocolProxy();
    ~CentralControlProtocolProxy() override;

    CentralControlProtocolProxy(const CentralControlProtocolProxy&) = delete;
    CentralControlProtocolProxy& operator=(const CentralControlProtocolProxy&) = delete;

    std::vector<std::string> searchCom() override;
    void openCom(const std::string& portName, const std::string& settings) override;
    void closeCom(const std::string& portName) override;
    void setSettingPath(const std::string& path) override;
    void getTernCentralControlSwitched(uint64_t value) override;

    // The first call starts the service: on the primary instance it opens the
    // channels. The runtime must outlive the matching unsetVXRuntime().
    void setVXRuntime(vireo::IVXRuntime* runtime);
    // Stops the channels, timers and the grab thread; nothing is sent afterwards.
    void unsetVXRuntime();

    void setOrlaSettings(orla::settings::IOrlaSettings* settings);
    void unsetOrlaSettings();
    void setProgramDispatch(std::shared_ptr<orla::mediadispatch::IProgramDispatch> dispatch);
    void unsetProgramDispatch();
    void setGlobalCtrl(std::weak_ptr<orla::mediaoutput::IGlobalCtrl> globalCtrl);
    void unsetGlobalCtrl();
    void setMediaOutputLayoutMgr(
        std::shared_ptr<orla::mediaoutput::IMediaOutputLayoutMgr> layoutMgr);
    void unsetMediaOutputLayoutMgr();
    void setOutputMgr(std::shared_ptr<orla::mediaoutput::IOutputMgr> outputMgr);
    void unsetOutputMgr();
    void setTimelineDispatch(std::weak_ptr<orla::mediadispatch::ITimelineDispatch> timeline);
    void unsetTimelineDispatch();
    void setLinkMgr(std::shared_ptr<orla::mediadispatch::ILinkMgr> linkMgr);
    void unsetLinkMgr();
    // The keepers of resources. On the primary instance each one's resource reports reach
    // the controllers while it is set.
    void setResourceMgr(std::shared_ptr<vireo::resource::IResourceMgr> resourceMgr);
    void unsetResourceMgr();
    void setInputSourceMgr(std::shared_ptr<vireo::resource::IInputSourceMgr> inputSourceMgr);
    void unsetInputSourceMgr();
    void setOutputCtrlMgr(std::shared_ptr<vireo::resource::IOutputCtrlMgr> outputCtrlMgr);
    void unsetOutputCtrlMgr();
    // The renderer: the stage picture and the image of a media without one.
    void setRenderFacadeMgr(std::shared_ptr<vireo::render::IRenderFacade> renderFacade);
    void unsetRenderFacadeMgr();
    // The host's assistant: its commands are carried out, and aiResourcesChanged reaches it
    // while it is set.
    void setAiController(std::shared_ptr<vireo::aiassistant::IAiController> controller);
    void unAiController();

    // Tells the controllers to reconnect after a restore (tern switch mode only).
    void onSystemRestor();
    // Stops the stage grab thread; safe from any thread, the grab thread included.
    void unInit();

    // Defined inside the library: the host binding (runtime, services, controller
    // numbers) and the protocol core (channels, request table, send path).
    class Impl;
    class CommonImpl;

private:
    // Follows the reports of one of the resource keepers (index of the notices' Keeper), or
    // stops following them (null).
    void followResourceSource(const char* name, int keeper,
                              std::shared_ptr<vireo::resource::IResourceSource> source);

    std::shared_ptr<Impl> _impl;
    std::unique_ptr<CommonImpl> _common;
};

}  // namespace orla::centralcontrol
