#include "orlacentralcontrolprotocol/centralcontrolprotocolproxy.h"

#include <tkspdlog/tklog.h>

#include "commonimpl.h"
#include "proxyimpl.h"

namespace orla::centralcontrol {

#define HOST_CALL(name, ...) _impl->runOnHostThread(__FILE__, __LINE__, name, __VA_ARGS__)

CentralControlProtocolProxy::CentralControlProtocolProxy()
    : _impl(std::make_shared<Impl>(this)), _common(std::make_unique<CommonImpl>(_impl)) {
    _impl->common = _common.get();
}

CentralControlProtocolProxy::~CentralControlProtocolProxy() {
    // A host that skipped unsetVXRuntime still must not leave threads delivering into us.
    _common->stopGrabThread();
    _common->stopChannels();
    _impl->common = nullptr;
}

void CentralControlProtocolProxy::setVXRuntime(vireo::IVXRuntime* runtime) {
    _impl->runtime = runtime;
    if (runtime && !_common->initialised) {
        _common->initialise();
    }
}

void CentralControlProtocolProxy::unsetVXRuntime() {
    // On the host thread first, so that neither the presence timer nor a settings change can
    // restart a channel once they are stopped below.
    HOST_CALL("unsetVXRuntime", [this] {
        _common->stopPresenceTimer();
        _common->settingsConnections.clear();
    });
    _common->stopChannels();
    _common->stopGrabThread();
    _impl->runtime = nullptr;
}

void CentralControlProtocolProxy::setSettingPath(const std::string& path) {
    _common->settingsFile.setFilePath(path);
    if (!_impl->isPrimaryInstance()) {
        return;
    }
    const int compatibility = _common->settingsFile.readInt("CentralInfo", "CompatibilityOldR5", 0);
    _common->settingsFile.writeInt("CentralInfo", "CompatibilityOldR5", compatibility);
    _common->numberingCompatibility = compatibility > 0;
}

void CentralControlProtocolProxy::setOrlaSettings(orla::settings::IOrlaSettings* settings) {
    _impl->settings = settings;
    if (!settings) {
        return;
    }
    HOST_CALL("setOrlaSettings", [this, settings] {
        auto& connections = _common->settingsConnections;
        connections.clear();
        connections.emplace_back(settings->tcpPortInfoChanged.connect(
            [common = _common.get()](orla::settings::STPortInfo info) {
                common->applyTcpPortInfo(info);
            }));
        connections.emplace_back(settings->udpPortInfoChanged.connect(
            [common = _common.get()](orla::settings::STPortInfo info) {
                common->applyUdpPortInfo(info);
            }));
        _common->applyTcpPortInfo(settings->tcpPortInfo());
        _common->applyUdpPortInfo(settings->udpPortInfo());
    });
}

void CentralControlProtocolProxy::unsetOrlaSettings() {
    HOST_CALL("unsetOrlaSettings", [this] { _common->settingsConnections.clear(); });
    _impl->settings = nullptr;
}

void CentralControlProtocolProxy::setProgramDispatch(
    std::shared_ptr<orla::mediadispatch::IProgramDispatch> dispatch) {
    HOST_CALL("setProgramDispatch", [this, dispatch] {
        _impl->programDispatch = dispatch;
        _common->programDispatch = dispatch;
    });
}

void CentralControlProtocolProxy::unsetProgramDispatch() {
    HOST_CALL("unsetProgramDispatch", [this] {
        _impl->programDispatch.reset();
        _common->programDispatch.reset();
    });
}

void CentralControlProtocolProxy::setGlobalCtrl(
    std::weak_ptr<orla::mediaoutput::IGlobalCtrl> globalCtrl) {
    HOST_CALL("setGlobalCtrl", [this, globalCtrl] { _impl->globalCtrl = globalCtrl; });
}

void CentralControlProtocolProxy::unsetGlobalCtrl() {
    HOST_CALL("unsetGlobalCtrl", [this] { _impl->globalCtrl.reset(); });
}

void CentralControlProtocolProxy::setMediaOutputLayoutMgr(
    std::shared_ptr<orla::mediaoutput::IMediaOutputLayoutMgr> layoutMgr) {
    HOST_CALL("setMediaOutputLayoutMgr",
              [this, layoutMgr] { _common->outputLayoutMgr = layoutMgr; });
}

void CentralControlProtocolProxy::unsetMediaOutputLayoutMgr() {
    HOST_CALL("unsetMediaOutputLayoutMgr", [this] { _common->outputLayoutMgr.reset(); });
}

std::vector<std::string> CentralControlProtocolProxy::searchCom() {
    return _common->comChannel ? _common->comChannel->searchCom() : std::vector<std::string>{};
}

void CentralControlProtocolProxy::openCom(const std::string& portName,
                                          const std::string& settings) {
    if (!_common->comChannel) {
        return;
    }
    _common->setComPortName(portName);
    _common->comChannel->openCom(portName, settings);
}

void CentralControlProtocolProxy::closeCom(const std::string& portName) {
    if (!_common->comChannel) {
        return;
    }
    _common->comChannel->closeCom(portName);
    _common->setComPortName({});
}

void CentralControlProtocolProxy::getTernCentralControlSwitched(uint64_t /*value*/) {
    _common->switchToTernController();
}

void CentralControlProtocolProxy::onSystemRestor() {
    _common->restoreAfterTernSwitch();
}

void CentralControlProtocolProxy::unInit() {
    _common->stopGrabThread();
}

}  // namespace orla::centralcontrol
