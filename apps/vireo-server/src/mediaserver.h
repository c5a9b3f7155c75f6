#pragma once

#include <memory>

#include <QTimer>

#include <sigslot/signal.hpp>

#include "serveroptions.h"

namespace orla::centralcontrol {
class CentralControlProtocolProxy;
}

namespace vireo::host {
class Assistant;
class InputSources;
class MediaEngine;
class MediaFolder;
class MediaLibrary;
class OrlaSettings;
class QtRuntime;
class RenderFacade;
template <typename Keeper>
class ResourceShelf;
}  // namespace vireo::host
namespace vireo::resource {
class IOutputCtrlMgr;
}  // namespace vireo::resource

namespace vireo::server {

// The media server around the control service: its runtime, its engine with
// the show, its settings, and the service wired to them as a host wires it.
class MediaServer {
public:
    MediaServer();
    ~MediaServer();
    MediaServer(const MediaServer&) = delete;
    MediaServer& operator=(const MediaServer&) = delete;

    // Loads the show and starts the service; false (logged) when the show cannot be loaded.
    // Must run on the thread of the Qt event loop, which becomes the host thread.
    bool start(const ServerOptions& options);
    // Takes every service back from the control service in reverse order, then stops the
    // runtime. Safe to call twice.
    void stop();
    // Host thread: as after restoring the system, raises the runtime's local event
    // "OnSystemRestore" (a secondary then tells its primary).
    void raiseSystemRestore();
    // The engine holding the show, between start and stop; nullptr otherwise.
    host::MediaEngine* engine() const { return _engine.get(); }
    // The AI assistant the console drives, between start and stop; nullptr otherwise.
    host::Assistant* assistant() const { return _assistant.get(); }
    // The stage picture's renderer, between start and stop; nullptr otherwise.
    std::shared_ptr<host::RenderFacade> renderer() const { return _renderer; }

private:
    // The media library, from the media folder, and the (empty) inputs and output sources.
    bool startResources(const ServerOptions& options);
    // A picture or clip of the media folder becomes a resource of the engine too, so that a
    // layer can be made to show it (replace) and the stage draws its thumbnail.
    void offerToEngine(uint64_t resourceId);

    std::unique_ptr<host::QtRuntime> _runtime;
    std::unique_ptr<host::MediaEngine> _engine;
    std::unique_ptr<host::OrlaSettings> _settings;
    std::shared_ptr<host::MediaLibrary> _library;
    std::shared_ptr<host::InputSources> _inputs;
    std::shared_ptr<host::ResourceShelf<resource::IOutputCtrlMgr>> _outputs;
    std::unique_ptr<host::MediaFolder> _mediaFolder;
    sigslot::scoped_connection _folderToEngine;
    std::shared_ptr<host::RenderFacade> _renderer;
    std::shared_ptr<host::Assistant> _assistant;
    // Redraws the stage picture while a tern controller watches it.
    std::unique_ptr<QTimer> _redrawTimer;
    std::shared_ptr<orla::centralcontrol::CentralControlProtocolProxy> _proxy;
};

}  // namespace vireo::server
