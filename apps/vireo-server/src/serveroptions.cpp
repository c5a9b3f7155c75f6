#include "serveroptions.h"

#include <cstdio>

#include <QCommandLineParser>
#include <QHostAddress>

namespace vireo::server {

namespace {

std::optional<spdlog::level::level_enum> levelNamed(const QString& name) {
    const auto level = spdlog::level::from_str(name.toStdString());
    // from_str answers "off" for anything it does not know.
    if (level == spdlog::level::off && name != QLatin1String("off")) {
        return std::nullopt;
    }
    return level;
}

bool isIpv4(const QString& text) {
    QHostAddress address;
    return address.setAddress(text) && address.protocol() == QAbstractSocket::IPv4Protocol;
}

}  // namespace

std::optional<ServerOptions> parseServerOptions(const QStringList& arguments, int* exitCode) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Replacement media server: plays a show in memory and serves central controllers "
        "over TCP, UDP and serial lines.");
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption project("project", "Load the show from a JSON project FILE.", "FILE");
    const QCommandLineOption settings(
        "settings", "INI FILE with the \"CentralInfo\" channel settings.", "FILE");
    const QCommandLineOption listen("listen", "Address TCP and UDP listen on (default 127.0.0.1).",
                                    "ADDR", "127.0.0.1");
    const QCommandLineOption broadcast("broadcast",
                                       "UDP broadcast address (default 127.255.255.255; a LAN "
                                       "needs its subnet's broadcast address).",
                                       "ADDR", "127.255.255.255");
    const QCommandLineOption secondary("secondary",
                                       "Run as a secondary instance: serve no controller.");
    const QCommandLineOption logLevel(
        "log-level", "trace, debug, info, warn, err, critical or off.", "LEVEL", "info");
    const QCommandLineOption headless("headless", "Run without any window (this server has none).");
    parser.addOptions({project, settings, listen, broadcast, secondary, logLevel, headless});

    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "vireo-server: %s\n\n%s", qPrintable(parser.errorText()),
                     qPrintable(parser.helpText()));
        *exitCode = 2;
        return std::nullopt;
    }
    if (parser.isSet("help") || parser.isSet("version")) {
        std::printf("%s",
                    qPrintable(parser.isSet("help") ? parser.helpText()
                                                    : QStringLiteral("vireo-server 0.1.0\n")));
        *exitCode = 0;
        return std::nullopt;
    }

    ServerOptions options;
    options.projectFile = parser.value(project);
    options.settingsFile = parser.value(settings);
    options.listenAddress = parser.value(listen);
    options.broadcastAddress = parser.value(broadcast);
    options.secondary = parser.isSet(secondary);
    options.headless = parser.isSet(headless);

    QString problem;
    const auto level = levelNamed(parser.value(logLevel));
    if (!level) {
        problem = QStringLiteral("unknown log level '%1'").arg(parser.value(logLevel));
    } else if (!isIpv4(options.listenAddress)) {
        problem =
            QStringLiteral("--listen needs an IPv4 address, not '%1'").arg(options.listenAddress);
    } else if (!isIpv4(options.broadcastAddress)) {
        problem = QStringLiteral("--broadcast needs an IPv4 address, not '%1'")
                      .arg(options.broadcastAddress);
    } else if (!parser.positionalArguments().isEmpty()) {
        problem =
            QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first());
    }
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "vireo-server: %s\n", qPrintable(problem));
        *exitCode = 2;
        return std::nullopt;
    }
    options.logLevel = *level;
    return options;
}

}  // namespace vireo::server
