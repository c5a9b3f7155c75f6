#include "mediaserver.h"

#include <utility>

#include <orlacentralcontrolnetwork/networkconfig.h>
#include <orlacentralcontrolprotocol/centralcontrolprotocolproxy.h>
#include <tkspdlog/tklog.h>
#include <vireohost/assistant.h>
#include <vireohost/globalctrl.h>
#include <vireohost/linkmgr.h>
#include <vireohost/mediaengine.h>
#include <vireohost/mediafolder.h>
#include <vireohost/medialibrary.h>
#include <vireohost/orlasettings.h>
#include <vireohost/outputlayoutmgr.h>
#include <vireohost/outputmgr.h>
#include <vireohost/programdispatch.h>
#include <vireohost/projectloader.h>
#include <vireohost/qtruntime.h>
#include <vireohost/renderfacade.h>
#include <vireohost/timeline.h>

#include "channelstartwatch.h"

namespace vireo::server {

namespace {

// Ids of the media folder's files, apart from the show's own.
constexpr uint64_t kFirstMediaId = 20001;
// The group the show's own resources are listed under.
constexpr char kShowGroup[] = "Show";

// The show's resources are media of the layers' kinds; the keepers speak of resource kinds.
int32_t resourceKindOf(int32_t layerKind) {
    switch (layerKind) {
        case orla::mediadispatch::kProgramMediaVideo:
            return resource::kResourceVideo;
        case orla::mediadispatch::kProgramMediaImage:
            return resource::kResourceImage;
        case orla::mediadispatch::kProgramMediaPresentation:
            return resource::kResourcePresentation;
        case orla::mediadispatch::kProgramMediaLiveInput:
            return resource::kResourceLiveInput;
        default:
            return resource::kResourceUnknown;
    }
}

// The stage picture's pace: the stream to a tern controller sends ten a second.
constexpr int kRedrawMs = 100;

}  // namespace

MediaServer::MediaServer() = default;

MediaServer::~MediaServer() {
    stop();
}

bool MediaServer::start(const ServerOptions& options) {
    _engine = std::make_unique<host::MediaEngine>();
    if (options.projectFile.isEmpty()) {
        host::loadDemoShow(*_engine);
        TK_INFO("show: built-in demo ({} programs)", _engine->programCount());
    } else {
        QString error;
        if (!host::loadProject(*_engine, options.projectFile, &error)) {
            TK_ERROR("cannot load the show: {}", error.toStdString());
            return false;
        }
        TK_INFO("show: {} ({} programs)", options.projectFile.toStdString(),
                _engine->programCount());
    }

    // The channels read these when the service starts them.
    orla::centralcontrolnetwork::NetworkConfig::setListenAddress(
        options.listenAddress.toStdString());
    orla::centralcontrolnetwork::NetworkConfig::setBroadcastAddress(
        options.broadcastAddress.toStdString());

    _runtime = std::make_unique<host::QtRuntime>(!options.secondary);
    // Before the service gets the runtime: its relay to the other media servers uses them.
    if (options.rpcPort || !options.primaryHost.isEmpty()) {
        host::RemoteCallOptions remote;
        remote.bindHost = options.listenAddress.toStdString();
        remote.port = options.rpcPort.value_or(0);
        remote.primaryHost = options.primaryHost.toStdString();
        remote.primaryPort = options.primaryPort;
        // Like the channels: a server that cannot take the calls it was told to must not run.
        if (!_runtime->startRemoteCalls(remote)) {
            return false;
        }
    }
    std::string settingsError;
    _settings = host::OrlaSettings::load(options.settingsFile.toStdString(), &settingsError);
    if (!_settings) {
        TK_ERROR("cannot load the settings: {}", settingsError);
        return false;
    }
    if (options.tcpPort) {
        _settings->setTcpPortInfo({*options.tcpPort, _settings->tcpPortInfo().open});
    }
    if (options.udpPort) {
        _settings->setUdpPortInfo({*options.udpPort, _settings->udpPortInfo().open});
    }

    if (!startResources(options)) {
        return false;
    }

    const ChannelStartWatch channelStarts;
    _proxy = std::make_shared<orla::centralcontrol::CentralControlProtocolProxy>();
    _proxy->setVXRuntime(_runtime.get());
    if (!options.settingsFile.isEmpty()) {
        _proxy->setSettingPath(options.settingsFile.toStdString());
    }
    _proxy->setProgramDispatch(_engine->programDispatch());
    _proxy->setMediaOutputLayoutMgr(_engine->outputLayoutMgr());
    _proxy->setGlobalCtrl(_engine->globalCtrl());
    _proxy->setOutputMgr(_engine->outputMgr());
    _proxy->setTimelineDispatch(_engine->timeline());
    _proxy->setLinkMgr(_engine->linkMgr());
    _proxy->setResourceMgr(_library);
    _proxy->setInputSourceMgr(_inputs);
    _proxy->setOutputCtrlMgr(_outputs);
    _proxy->setRenderFacadeMgr(_renderer);
    _proxy->setAiController(_assistant);
    _proxy->setOrlaSettings(_settings.get());
    // Controllers learn the stage scale from the host's reports, the first one included.
    _engine->globalCtrl()->announceStageScale();

    const auto tcp = _settings->tcpPortInfo();
    const auto udp = _settings->udpPortInfo();
    // A primary that cannot serve the ports it was given must not run as if it could.
    using orla::centralcontrolnetwork::ChannelType;
    for (const auto& [channel, info] :
         {std::pair{ChannelType::Tcp, tcp}, std::pair{ChannelType::Udp, udp}}) {
        const auto failure = channelStarts.failure(channel);
        if (!options.secondary && info.open && failure) {
            TK_ERROR("cannot listen on {}", *failure);
            return false;
        }
    }
    TK_INFO(
        "vireo-server {} instance: TCP {} ({}), UDP {} ({}), listening on {}, broadcasting to {}",
        options.secondary ? "secondary" : "primary", tcp.port, tcp.open ? "open" : "closed",
        udp.port, udp.open ? "open" : "closed", options.listenAddress.toStdString(),
        options.broadcastAddress.toStdString());
    return true;
}

bool MediaServer::startResources(const ServerOptions& options) {
    _library = std::make_shared<host::MediaLibrary>();
    _inputs = std::make_shared<host::InputSources>();
    _outputs = std::make_shared<host::OutputSources>();
    // The pictures a layer shows, on the stage and as its program's thumbnail, are those of
    // the library's files and of the inputs (network media among them).
    const host::ResourceFinder pictures =
        [library = std::weak_ptr(_library),
         inputs = std::weak_ptr(_inputs)](uint64_t id) -> std::shared_ptr<resource::IResource> {
        const auto fromLibrary = library.lock();
        if (auto found = fromLibrary ? fromLibrary->resource(id) : nullptr) {
            return found;
        }
        const auto fromInputs = inputs.lock();
        return fromInputs ? fromInputs->resource(id) : nullptr;
    };
    _engine->programDispatch()->setResourceFinder(pictures);
    _renderer = std::make_shared<host::RenderFacade>(*_engine, pictures);
    _redrawTimer = std::make_unique<QTimer>();
    QObject::connect(_redrawTimer.get(), &QTimer::timeout,
                     [renderer = _renderer.get()] { renderer->redrawIfWatched(); });
    _redrawTimer->start(kRedrawMs);
    _assistant = std::make_shared<host::Assistant>();
    // The show's resources first, so that a controller can list what `replace` takes: live
    // inputs among the inputs, the rest in the library.
    for (const host::ResourceSpec& spec : _engine->resources()) {
        const int32_t kind = resourceKindOf(spec.kind);
        const host::ResourceEntry entry{spec.id, spec.name, kind, kShowGroup, {}};
        if (kind == resource::kResourceLiveInput) {
            _inputs->add(entry);
        } else {
            _library->add(entry);
        }
    }
    _folderToEngine =
        _library->resourceInfo.connect([this](const resource::ResourceInfoToControlPro& info) {
            if (info.flag) {
                offerToEngine(info.id);
            }
        });
    _mediaFolder = std::make_unique<host::MediaFolder>(_library, kFirstMediaId);
    if (!options.mediaFolder.isEmpty()) {
        return _mediaFolder->watch(options.mediaFolder);
    }
    // Without media of its own the server still shows a library; one it cannot write is
    // no reason not to run.
    const QString demo = host::MediaFolder::demoFolder();
    if (demo.isEmpty() || !_mediaFolder->watch(demo)) {
        TK_WARN("no demo media: the media library is empty");
    }
    return true;
}

void MediaServer::offerToEngine(uint64_t resourceId) {
    const auto file = _library->resource(resourceId);
    if (!file || _engine->resource(resourceId)) {
        return;
    }
    if (const auto spec = host::engineResourceOf(*file)) {
        _engine->addResource(*spec);
    }
}

void MediaServer::raiseSystemRestore() {
    if (_runtime) {
        TK_INFO("system restore: raising OnSystemRestore");
        // The event the control service's relay follows on a secondary instance.
        _runtime->raiseLocalEvent("OnSystemRestore");
    }
}

void MediaServer::stop() {
    if (_proxy) {
        _proxy->unsetOrlaSettings();
        _proxy->unAiController();
        _proxy->unsetRenderFacadeMgr();
        _proxy->unsetOutputCtrlMgr();
        _proxy->unsetInputSourceMgr();
        _proxy->unsetResourceMgr();
        _proxy->unsetLinkMgr();
        _proxy->unsetTimelineDispatch();
        _proxy->unsetOutputMgr();
        _proxy->unsetGlobalCtrl();
        _proxy->unsetMediaOutputLayoutMgr();
        _proxy->unsetProgramDispatch();
        _proxy->unInit();
        _proxy->unsetVXRuntime();
        _proxy.reset();
    }
    if (_runtime) {
        _runtime->beginShutdown();
        _runtime->waitForWorkers();
    }
    _redrawTimer.reset();
    _assistant.reset();
    _renderer.reset();
    _folderToEngine.disconnect();
    _mediaFolder.reset();
    _outputs.reset();
    _inputs.reset();
    _library.reset();
    _settings.reset();
    _runtime.reset();
    _engine.reset();
}

}  // namespace vireo::server
