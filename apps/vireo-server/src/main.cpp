// vireo-server: a media server playing a show in memory, driven by central
// controllers through the control service.

#include <memory>

#include <unistd.h>

#include <QApplication>

#include <tkspdlog/spdlogapplication.h>
#include <tkspdlog/tklog.h>
#include <vireohost/headlessplatform.h>
#include <vireohost/mediaengine.h>

#include "mediaserver.h"
#include "serveroptions.h"
#include "showconsole.h"
#include "signalwatcher.h"
#include "stagepreview.h"

int main(int argc, char* argv[]) {
    const bool preview = vireo::server::wantsPreview(argc, argv);
    if (!preview) {
        // The stage picture's fonts need a GUI application, but no display.
        vireo::host::chooseHeadlessPlatform(true);
    }
    QApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vireo-server"));
    // The preview is a view of the server, not the server: closing it leaves it running.
    QApplication::setQuitOnLastWindowClosed(false);

    int exitCode = 0;
    const auto options =
        vireo::server::parseServerOptions(QCoreApplication::arguments(), &exitCode);
    if (!options) {
        return exitCode;
    }

    auto& logging = TK::SpdlogApplication::instance();
    logging.appendConsoleSink();
    logging.setupLogger("vireo-server", options->logLevel);

    vireo::apps::SignalWatcher watcher;
    QObject::connect(&watcher, &vireo::apps::SignalWatcher::terminationRequested, &application,
                     [&application](int signalNumber) {
                         TK_INFO("signal {}: shutting down", signalNumber);
                         application.quit();
                     });

    vireo::server::MediaServer server;
    // SIGUSR1 stands for the system restore of a real media server.
    watcher.watchUserSignal();
    QObject::connect(&watcher, &vireo::apps::SignalWatcher::userSignalReceived, &application,
                     [&server] { server.raiseSystemRestore(); });
    if (!server.start(*options)) {
        return 1;
    }
    // The console edits the show on the host thread; it goes before the engine does.
    std::unique_ptr<vireo::server::ShowConsole> console;
    if (options->console || ::isatty(STDIN_FILENO) == 1) {
        console = std::make_unique<vireo::server::ShowConsole>(*server.engine(), server.assistant(),
                                                               STDIN_FILENO);
    }
    std::unique_ptr<vireo::server::StagePreview> window;
    if (preview) {
        window = std::make_unique<vireo::server::StagePreview>(server.renderer(),
                                                               server.engine()->programDispatch());
        window->show();
    }
    const int result = application.exec();
    window.reset();
    console.reset();
    server.stop();
    TK_INFO("stopped");
    logging.shutdownLogger();
    return result;
}
