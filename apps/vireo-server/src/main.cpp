// vireo-server: a media server playing a show in memory, driven by central
// controllers through the control service.

#include <QCoreApplication>

#include <tkspdlog/spdlogapplication.h>
#include <tkspdlog/tklog.h>

#include "mediaserver.h"
#include "serveroptions.h"
#include "signalwatcher.h"

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vireo-server"));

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
    if (!server.start(*options)) {
        return 1;
    }
    const int result = application.exec();
    server.stop();
    TK_INFO("stopped");
    logging.shutdownLogger();
    return result;
}
