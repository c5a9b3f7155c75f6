/*
 * Host-facing side of the central-control service: the host hands it a runtime, its settings and
 * its services, and each call runs inside TK::callGuarded. A setter stores the service in a holder
 * on Impl or CommonImpl and, where request areas react to that service, makes them follow it on
 * the host thread through ON_HOST_THREAD. Each matching unset passes null to the same followers
 * with WhenRefused::RunHere before dropping the holder. setVXRuntime initialises the shared core
 * once and builds a relay server or client by instance role. unsetVXRuntime and the destructor
 * take the relays down first, then the channels and the grab thread.
 */
#include "orlacentralcontrolprotocol/centralcontrolprotocolproxy.h"

#include <tkspdlog/guarded.h>
#include <tkspdlog/tklog.h>
#include <vireo/ivxruntime.h>

#include "core/commonimpl.h"
#include "core/proxyimpl.h"
#include "core/requestareas.h"
#include "orlacentralcontrolprotocol/centralinfo.h"

namespace orla::centralcontrol {

using orla::externaldevice::ExternalDeviceMultimachineProxyClient;
using orla::externaldevice::ExternalDeviceMultimachineProxyServer;

// Every public operation runs through TK::callGuarded: no exception leaves the library.
// Operations that connect to host objects run on the host thread and return when done;
// those that take something back drop it even when the host refuses to run them.
#define ON_HOST_THREAD(name, refused, ...) \
    _impl->runOnHostThread(__FILE__, __LINE__, name, __VA_ARGS__, refused)

// Impl keeps this proxy and CommonImpl shares Impl; no channel exists until the first setVXRuntime
// with a runtime.
CentralControlProtocolProxy::CentralControlProtocolProxy()
    : _impl(std::make_shared<Impl>(this)), _common(std::make_unique<CommonImpl>(_impl)) {}

CentralControlProtocolProxy::~CentralControlProtocolProxy() {
    // A host that skipped unsetVXRuntime still must not leave threads delivering into us.
    TK::callGuarded("~CentralControlProtocolProxy", [this] {
        // Relays go first so no remote call lands while the grab thread and the channels stop.
        _impl->rpcServer.reset();
        _impl->rpcClient.reset();
        _common->grabThread.stop();
        _common->stopChannels();
    });
}

void CentralControlProtocolProxy::setVXRuntime(vireo::IVXRuntime* runtime) {
    TK::callGuarded("setVXRuntime", [&] {
        _impl->runtime = runtime;
        // initialise runs once, on the first non-null runtime; the channels made then are kept
        // when the runtime is later replaced or cleared here.
        if (runtime && !_common->initialised) {
            _common->initialise();
        }
        // One relay at a time: the old one gives its names back before the new one takes them.
        _impl->rpcServer.reset();
        _impl->rpcClient.reset();
        // A null runtime only clears the runtime and the relays; the channels keep running until
        // unsetVXRuntime or destruction.
        if (!runtime) {
            return;
        }
        if (runtime->isPrimaryInstance()) {
            // The relays get a weak reference, so they never own the proxy; weak_from_this is
            // empty unless the proxy is held by a shared_ptr.
            _impl->rpcServer =
                std::make_unique<ExternalDeviceMultimachineProxyServer>(runtime, weak_from_this());
        } else {
            _impl->rpcClient =
                std::make_unique<ExternalDeviceMultimachineProxyClient>(runtime, weak_from_this());
        }
    });
}

void CentralControlProtocolProxy::unsetVXRuntime() {
    TK::callGuarded("unsetVXRuntime", [this] {
        // First, so that no remote call reaches a service being taken apart.
        _impl->rpcServer.reset();
        _impl->rpcClient.reset();
        // On the host thread first, so that neither the presence timer nor a settings change
        // can restart a channel once they are stopped below.
        ON_HOST_THREAD("unsetVXRuntime", WhenRefused::RunHere, [this] {
            _common->stopPresenceTimer();
            _common->settingsConnections.clear();
        });
        _common->stopChannels();
        _common->grabThread.stop();
        // Cleared last: stopPresenceTimer reads the runtime to stop its timer, and with a null
        // runtime it would only forget the timer id.
        _impl->runtime = nullptr;
    });
}

void CentralControlProtocolProxy::setSettingPath(const std::string& path) {
    TK::callGuarded("setSettingPath", [&] {
        _common->settingsFile.setFilePath(path);
        // A secondary instance only takes the path; the compatibility flag is read and written on
        // the primary alone.
        if (!_impl->isPrimaryInstance()) {
            return;
        }
        // Read with default 0 and written back unchanged; any positive value turns numbering
        // compatibility on, e.g. 1 gives true, while 0 or -1 gives false.
        const int compatibility = _common->settingsFile.readInt(
            centralinfo::kSection, centralinfo::kCompatibilityOldR5, 0);
        _common->settingsFile.writeInt(centralinfo::kSection, centralinfo::kCompatibilityOldR5,
                                       compatibility);
        _common->state.numberingCompatibility = compatibility > 0;
    });
}

void CentralControlProtocolProxy::setOrlaSettings(orla::settings::IOrlaSettings* settings) {
    TK::callGuarded("setOrlaSettings", [&] {
        // Kept even when the host thread later refuses the connections below.
        _impl->settings = settings;
        if (!settings) {
            return;
        }
        ON_HOST_THREAD("setOrlaSettings", WhenRefused::Skip, [this, settings] {
            auto& connections = _common->settingsConnections;
            // Old connections go first, so a second call does not deliver each change twice.
            connections.clear();
            // The slots capture the raw CommonImpl; clearing settingsConnections in
            // unsetOrlaSettings or unsetVXRuntime disconnects them.
            CommonImpl* common = _common.get();
            connections.emplace_back(settings->tcpPortInfoChanged.connect(
                [common](orla::settings::STPortInfo info) { common->applyTcpPortInfo(info); }));
            connections.emplace_back(settings->udpPortInfoChanged.connect(
                [common](orla::settings::STPortInfo info) { common->applyUdpPortInfo(info); }));
            // The signals report only later changes, so the current ports are applied once here;
            // applying a value already in place returns at once.
            common->applyTcpPortInfo(settings->tcpPortInfo());
            common->applyUdpPortInfo(settings->udpPortInfo());
        });
    });
}

void CentralControlProtocolProxy::unsetOrlaSettings() {
    TK::callGuarded("unsetOrlaSettings", [this] {
        // Disconnected before the pointer is dropped, on the caller's thread if the host refuses.
        ON_HOST_THREAD("unsetOrlaSettings", WhenRefused::RunHere,
                       [this] { _common->settingsConnections.clear(); });
        _impl->settings = nullptr;
    });
}

void CentralControlProtocolProxy::setProgramDispatch(
    std::shared_ptr<orla::mediadispatch::IProgramDispatch> dispatch) {
    TK::callGuarded("setProgramDispatch", [&] {
        // Held by both Impl and CommonImpl, and released from both in unsetProgramDispatch.
        _impl->programDispatch.set(dispatch);
        _common->programDispatch.set(dispatch);
        // Only the primary instance has controllers to tell of program changes.
        if (_impl->isPrimaryInstance()) {
            // Capturing dispatch by reference holds because ON_HOST_THREAD returns only once the
            // work is over.
            ON_HOST_THREAD("setProgramDispatch", WhenRefused::Skip, [this, &dispatch] {
                _common->areas->notifications.followDispatch(dispatch);
            });
        }
    });
}

void CentralControlProtocolProxy::unsetProgramDispatch() {
    TK::callGuarded("unsetProgramDispatch", [this] {
        // Followers let go before the holders are reset; they are told null on every instance,
        // though only a primary followed.
        ON_HOST_THREAD("unsetProgramDispatch", WhenRefused::RunHere,
                       [this] { _common->areas->notifications.followDispatch(nullptr); });
        _impl->programDispatch.reset();
        _common->programDispatch.reset();
    });
}

void CentralControlProtocolProxy::setGlobalCtrl(
    std::weak_ptr<orla::mediaoutput::IGlobalCtrl> globalCtrl) {
    TK::callGuarded("setGlobalCtrl", [&] {
        // Locked before the move below empties globalCtrl; an expired pointer yields null, so the
        // areas stop following.
        const auto global = globalCtrl.lock();
        _impl->globalCtrl.set(std::move(globalCtrl));
        // Its general commands carry the host's side of media replacements and the stage scale.
        ON_HOST_THREAD("setGlobalCtrl", WhenRefused::Skip, [this, &global] {
            _common->areas->generalCommands.follow(global);
            _common->areas->notifications.followGlobalCtrl(global);
        });
    });
}

void CentralControlProtocolProxy::unsetGlobalCtrl() {
    TK::callGuarded("unsetGlobalCtrl", [this] {
        ON_HOST_THREAD("unsetGlobalCtrl", WhenRefused::RunHere, [this] {
            _common->areas->generalCommands.follow(nullptr);
            _common->areas->notifications.followGlobalCtrl(nullptr);
        });
        _impl->globalCtrl.reset();
    });
}

void CentralControlProtocolProxy::setMediaOutputLayoutMgr(
    std::shared_ptr<orla::mediaoutput::IMediaOutputLayoutMgr> layoutMgr) {
    TK::callGuarded("setMediaOutputLayoutMgr", [&] {
        // Stored on every instance; only the primary hooks patch signals and notifications to it.
        _common->outputLayoutMgr.set(layoutMgr);
        // Only the primary instance has controllers to tell of patch changes.
        if (_impl->isPrimaryInstance()) {
            ON_HOST_THREAD("setMediaOutputLayoutMgr", WhenRefused::Skip, [this, &layoutMgr] {
                _common->areas->patchSignals.follow(layoutMgr);
                _common->areas->notifications.followLayoutMgr(layoutMgr);
            });
        }
    });
}

void CentralControlProtocolProxy::unsetMediaOutputLayoutMgr() {
    TK::callGuarded("unsetMediaOutputLayoutMgr", [this] {
        ON_HOST_THREAD("unsetMediaOutputLayoutMgr", WhenRefused::RunHere, [this] {
            _common->areas->patchSignals.follow(nullptr);
            _common->areas->notifications.followLayoutMgr(nullptr);
        });
        _common->outputLayoutMgr.reset();
    });
}

void CentralControlProtocolProxy::setOutputMgr(
    std::shared_ptr<orla::mediaoutput::IOutputMgr> outputMgr) {
    // Output manager, link manager, timeline dispatch and render facade are only stored; no area
    // follows them here.
    TK::callGuarded("setOutputMgr", [&] { _common->outputMgr.set(std::move(outputMgr)); });
}

void CentralControlProtocolProxy::unsetOutputMgr() {
    TK::callGuarded("unsetOutputMgr", [this] { _common->outputMgr.reset(); });
}

void CentralControlProtocolProxy::setTimelineDispatch(
    std::weak_ptr<orla::mediadispatch::ITimelineDispatch> timeline) {
    // Held weakly, so the service never keeps the timeline alive.
    TK::callGuarded("setTimelineDispatch",
                    [&] { _impl->timelineDispatch.set(std::move(timeline)); });
}

void CentralControlProtocolProxy::unsetTimelineDispatch() {
    TK::callGuarded("unsetTimelineDispatch", [this] { _impl->timelineDispatch.reset(); });
}

void CentralControlProtocolProxy::setLinkMgr(
    std::shared_ptr<orla::mediadispatch::ILinkMgr> linkMgr) {
    TK::callGuarded("setLinkMgr", [&] { _common->linkMgr.set(std::move(linkMgr)); });
}

void CentralControlProtocolProxy::unsetLinkMgr() {
    TK::callGuarded("unsetLinkMgr", [this] { _common->linkMgr.reset(); });
}

namespace {

using Keeper = ResourceNotices::Keeper;

}  // namespace

// Host thread. Only the primary instance has controllers to tell of resource changes; a null
// source stops following the keeper, also when the host thread refuses the call.
void CentralControlProtocolProxy::followResourceSource(
    const char* name, int keeper, std::shared_ptr<vireo::resource::IResourceSource> source) {
    // A set on a secondary stops here; a null source goes on for every instance, so the unset
    // always releases the keeper.
    if (source && !_impl->isPrimaryInstance()) {
        return;
    }
    // Example: unsetResourceMgr passes null, so RunHere; setResourceMgr with a manager uses Skip.
    ON_HOST_THREAD(name, source ? WhenRefused::Skip : WhenRefused::RunHere,
                   [this, &source, keeper] {
                       // keeper travels as int and is cast back to the Keeper it came from.
                       _common->areas->resourceNotices.follow(static_cast<Keeper>(keeper), source);
                   });
}

void CentralControlProtocolProxy::setResourceMgr(
    std::shared_ptr<vireo::resource::IResourceMgr> resourceMgr) {
    TK::callGuarded("setResourceMgr", [&] {
        _impl->resourceMgr.set(resourceMgr);
        followResourceSource("setResourceMgr", static_cast<int>(Keeper::MediaLibrary), resourceMgr);
    });
}

void CentralControlProtocolProxy::unsetResourceMgr() {
    TK::callGuarded("unsetResourceMgr", [this] {
        followResourceSource("unsetResourceMgr", static_cast<int>(Keeper::MediaLibrary), nullptr);
        _impl->resourceMgr.reset();
    });
}

void CentralControlProtocolProxy::setInputSourceMgr(
    std::shared_ptr<vireo::resource::IInputSourceMgr> inputSourceMgr) {
    TK::callGuarded("setInputSourceMgr", [&] {
        // Stored before either area follows, so the manager is held even when the host refuses
        // both.
        _impl->inputSourceMgr.set(inputSourceMgr);
        followResourceSource("setInputSourceMgr", static_cast<int>(Keeper::InputSources),
                             inputSourceMgr);
        // Network media are fetched for the assistant too, on every instance.
        ON_HOST_THREAD("setInputSourceMgr", WhenRefused::Skip, [this, &inputSourceMgr] {
            _common->areas->networkMedia.follow(inputSourceMgr);
        });
    });
}

void CentralControlProtocolProxy::unsetInputSourceMgr() {
    TK::callGuarded("unsetInputSourceMgr", [this] {
        // Both followers are released: resource notices through followResourceSource, network
        // media just below.
        followResourceSource("unsetInputSourceMgr", static_cast<int>(Keeper::InputSources),
                             nullptr);
        ON_HOST_THREAD("unsetInputSourceMgr", WhenRefused::RunHere,
                       [this] { _common->areas->networkMedia.follow(nullptr); });
        _impl->inputSourceMgr.reset();
    });
}

void CentralControlProtocolProxy::setOutputCtrlMgr(
    std::shared_ptr<vireo::resource::IOutputCtrlMgr> outputCtrlMgr) {
    TK::callGuarded("setOutputCtrlMgr", [&] {
        _impl->outputCtrlMgr.set(outputCtrlMgr);
        followResourceSource("setOutputCtrlMgr", static_cast<int>(Keeper::OutputSources),
                             outputCtrlMgr);
    });
}

void CentralControlProtocolProxy::unsetOutputCtrlMgr() {
    TK::callGuarded("unsetOutputCtrlMgr", [this] {
        followResourceSource("unsetOutputCtrlMgr", static_cast<int>(Keeper::OutputSources),
                             nullptr);
        _impl->outputCtrlMgr.reset();
    });
}

void CentralControlProtocolProxy::setRenderFacadeMgr(
    std::shared_ptr<vireo::render::IRenderFacade> renderFacade) {
    TK::callGuarded("setRenderFacadeMgr",
                    [&] { _impl->renderFacade.set(std::move(renderFacade)); });
}

void CentralControlProtocolProxy::unsetRenderFacadeMgr() {
    TK::callGuarded("unsetRenderFacadeMgr", [this] { _impl->renderFacade.reset(); });
}

void CentralControlProtocolProxy::setAiController(
    std::shared_ptr<vireo::aiassistant::IAiController> controller) {
    TK::callGuarded("setAiController", [&] {
        // The controller is only handed to the ai area, not stored on the proxy; unAiController
        // attaches null.
        ON_HOST_THREAD("setAiController", WhenRefused::Skip,
                       [this, &controller] { _common->areas->ai.attach(controller); });
    });
}

void CentralControlProtocolProxy::unAiController() {
    TK::callGuarded("unAiController", [this] {
        ON_HOST_THREAD("unAiController", WhenRefused::RunHere,
                       [this] { _common->areas->ai.attach(nullptr); });
    });
}

std::vector<std::string> CentralControlProtocolProxy::searchCom() {
    return TK::callGuarded("searchCom", std::vector<std::string>{}, [this] {
        // Empty when there is no serial channel: on a secondary instance or before the first
        // runtime.
        return _common->comChannel ? _common->comChannel->searchCom() : std::vector<std::string>{};
    });
}

void CentralControlProtocolProxy::openCom(const std::string& portName,
                                          const std::string& settings) {
    TK::callGuarded("openCom", [&] {
        if (!_common->comChannel) {
            return;
        }
        // The name is recorded before opening, whether or not the open succeeds.
        _common->comPortName.set(portName);
        _common->comChannel->openCom(portName, settings);
    });
}

void CentralControlProtocolProxy::closeCom(const std::string& portName) {
    TK::callGuarded("closeCom", [&] {
        if (!_common->comChannel) {
            return;
        }
        _common->comChannel->closeCom(portName);
        // Cleared after closing, also when portName differs from the recorded name.
        _common->comPortName.set({});
    });
}

// The switched value is ignored; the switch is the same whatever it carries.
void CentralControlProtocolProxy::getTernCentralControlSwitched(uint64_t /*value*/) {
    TK::callGuarded("getTernCentralControlSwitched", [this] { _common->switchToTernController(); });
}

void CentralControlProtocolProxy::onSystemRestor() {
    TK::callGuarded("onSystemRestor", [this] { _common->areas->ternSwitch.restore(); });
}

// Stops only the stage picture thread; channels, relays and followers stay until unsetVXRuntime.
void CentralControlProtocolProxy::unInit() {
    TK::callGuarded("unInit", [this] { _common->grabThread.stop(); });
}

}  // namespace orla::centralcontrol
