/*
 * Turns the server's command line into ServerOptions. parseServerOptions declares every option on
 * a QCommandLineParser and answers help and version itself. It then copies the plain values and
 * checks the ports, the log level, both addresses, the primary's HOST:PORT and any stray argument,
 * keeping only the first problem. Each early end returns no value and leaves 0 or 2 in *exitCode.
 * wantsPreview stands apart: it reads the raw argv and the environment, because it runs before any
 * Qt application exists.
 */
#include "serveroptions.h"

#include <cstdio>
#include <cstring>

#include <QCommandLineParser>
#include <QHostAddress>

namespace vireo::server {

namespace {

// Maps a level name through spdlog's from_str. Because from_str answers off for any unknown text,
// off is accepted only when it was written, so "warn" gives warn and "loud" gives no value.
std::optional<spdlog::level::level_enum> levelNamed(const QString& name) {
    const auto level = spdlog::level::from_str(name.toStdString());
    // from_str answers "off" for anything it does not know.
    if (level == spdlog::level::off && name != QLatin1String("off")) {
        return std::nullopt;
    }
    return level;
}

// toUInt refuses text that is not an unsigned decimal, such as "-1" or "80a". The range check then
// turns away 0 and anything above 65535, so "8080" gives 8080 while "0" and "70000" give no value.
std::optional<uint16_t> portNamed(const QString& text) {
    bool ok = false;
    const uint value = text.toUInt(&ok);
    if (!ok || value < 1 || value > 65535) {
        return std::nullopt;
    }
    return static_cast<uint16_t>(value);
}

// setAddress also parses IPv6 text, so the protocol check is what refuses "::1"; setAddress does
// not resolve host names, so "localhost" is refused as well.
bool isIpv4(const QString& text) {
    QHostAddress address;
    return address.setAddress(text) && address.protocol() == QAbstractSocket::IPv4Protocol;
}

}  // namespace

// *exitCode is written only on the paths that return no value, so a caller must pass a valid
// pointer and must read it only when no options come back.
std::optional<ServerOptions> parseServerOptions(const QStringList& arguments, int* exitCode) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Replacement media server: plays a show in memory and serves central controllers "
        "over TCP, UDP and serial lines.");
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption project("project", "Load the show from a JSON project FILE.", "FILE");
    const QCommandLineOption media(
        "media", "Offer the files of DIR (and of its sub-folders) as the media library.", "DIR");
    const QCommandLineOption settings(
        "settings", "INI FILE with the \"CentralInfo\" channel settings.", "FILE");
    const QCommandLineOption tcpPort("tcp-port", "TCP PORT, in place of the settings file's.",
                                     "PORT");
    const QCommandLineOption udpPort("udp-port", "UDP PORT, in place of the settings file's.",
                                     "PORT");
    const QCommandLineOption listen("listen", "Address TCP and UDP listen on (default 127.0.0.1).",
                                    "ADDR", "127.0.0.1");
    const QCommandLineOption broadcast("broadcast",
                                       "UDP broadcast address (default 127.255.255.255; a LAN "
                                       "needs its subnet's broadcast address).",
                                       "ADDR", "127.255.255.255");
    const QCommandLineOption secondary("secondary",
                                       "Run as a secondary instance: serve no controller.");
    const QCommandLineOption rpcPort(
        "rpc-port",
        "PORT for remote calls between media servers, on the --listen address (default: off, "
        "or any free port with --primary).",
        "PORT");
    const QCommandLineOption primary(
        "primary", "With --secondary: the primary's remote-call address, HOST:PORT.", "HOST:PORT");
    const QCommandLineOption console(
        "console", "Read show-editing commands from standard input (on when it is a terminal).");
    parser.addOption(console);
    // Read before the application exists (wantsPreview); listed here for --help and so that
    // the parser accepts it.
    const QCommandLineOption headless(
        "headless",
        "Open no preview window of the stage and use no display (also so without DISPLAY or "
        "WAYLAND_DISPLAY, or with CI set).");
    const QCommandLineOption logLevel(
        "log-level", "trace, debug, info, warn, err, critical or off.", "LEVEL", "info");
    // An option is accepted only if it was registered, here or by addOption above; a declared but
    // unregistered option would fail parse as unknown.
    parser.addOptions({project, media, settings, tcpPort, udpPort, listen, broadcast, secondary,
                       rpcPort, primary, headless, logLevel});

    // A parse failure, such as an unknown option or a missing value, prints the parser's message
    // and the whole help to stderr and asks for exit code 2.
    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "vireo-server: %s\n\n%s", qPrintable(parser.errorText()),
                     qPrintable(parser.helpText()));
        *exitCode = 2;
        return std::nullopt;
    }
    // When both are given, help wins over version.
    if (parser.isSet("help") || parser.isSet("version")) {
        std::printf("%s",
                    qPrintable(parser.isSet("help") ? parser.helpText()
                                                    : QStringLiteral("vireo-server 0.1.0\n")));
        *exitCode = 0;
        return std::nullopt;
    }

    ServerOptions options;
    options.projectFile = parser.value(project);
    options.mediaFolder = parser.value(media);
    options.settingsFile = parser.value(settings);
    options.listenAddress = parser.value(listen);
    options.broadcastAddress = parser.value(broadcast);
    options.secondary = parser.isSet(secondary);
    options.console = parser.isSet(console);

    // The first problem found is reported.
    QString problem;
    const auto complain = [&problem](const QString& text) {
        if (problem.isEmpty()) {
            problem = text;
        }
    };
    // Each pair ties an option to the field it fills. The assignment inside the condition stores
    // the parsed port, or no value, and the negation tests it. An unset option leaves its field
    // empty; a bad one reports, for example, "--tcp-port needs a port from 1 to 65535, not 'abc'",
    // with the long name from names().
    for (const auto& [option, port] :
         {std::pair{&tcpPort, &options.tcpPort}, std::pair{&udpPort, &options.udpPort},
          std::pair{&rpcPort, &options.rpcPort}}) {
        if (parser.isSet(*option) && !(*port = portNamed(parser.value(*option)))) {
            complain(QStringLiteral("--%1 needs a port from 1 to 65535, not '%2'")
                         .arg(option->names().first(), parser.value(*option)));
        }
    }
    // The option always has a value, since it defaults to "info".
    const auto level = levelNamed(parser.value(logLevel));
    if (!level) {
        complain(QStringLiteral("unknown log level '%1'").arg(parser.value(logLevel)));
    }
    // Both addresses always have values because both options have defaults, so only a value given
    // on the command line can fail here.
    if (!isIpv4(options.listenAddress)) {
        complain(
            QStringLiteral("--listen needs an IPv4 address, not '%1'").arg(options.listenAddress));
    }
    if (!isIpv4(options.broadcastAddress)) {
        complain(QStringLiteral("--broadcast needs an IPv4 address, not '%1'")
                     .arg(options.broadcastAddress));
    }
    if (parser.isSet(primary)) {
        const QString address = parser.value(primary);
        const int colon = address.lastIndexOf(QLatin1Char(':'));
        const auto port = colon < 0 ? std::nullopt : portNamed(address.mid(colon + 1));
        // A missing --secondary is reported before any fault in the address itself, and nothing is
        // stored in either case.
        if (!options.secondary) {
            complain(QStringLiteral("--primary is for a --secondary instance"));
        } else if (colon < 0 || !isIpv4(address.left(colon)) || !port) {
            complain(QStringLiteral("--primary needs HOST:PORT with an IPv4 host, not '%1'")
                         .arg(address));
        } else {
            options.primaryHost = address.left(colon);
            options.primaryPort = *port;
        }
    }
    // Only the first positional argument is named, even when there are several.
    if (!parser.positionalArguments().isEmpty()) {
        complain(
            QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()));
    }
    // Any problem discards all the options parsed so far, after printing a single line to stderr.
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "vireo-server: %s\n", qPrintable(problem));
        *exitCode = 2;
        return std::nullopt;
    }
    // level holds a value here, since an unknown level would have set problem and returned above.
    options.logLevel = *level;
    return options;
}

// This scans the raw arguments for an exact "--headless" only, because the parser cannot run
// before the application is made. Any other spelling leaves the decision to the environment.
bool wantsPreview(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--headless") == 0) {
            return false;
        }
    }
    const bool display =
        !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    // qEnvironmentVariableIsEmpty is true for a variable that is unset or empty. A preview
    // therefore needs DISPLAY or WAYLAND_DISPLAY to be non-empty, and CI to be unset or empty.
    return display && qEnvironmentVariableIsEmpty("CI");
}

}  // namespace vireo::server
