#pragma once

#include <cstdint>
#include <optional>

#include <QString>
#include <QStringList>

#include <spdlog/common.h>

namespace vireo::server {

struct ServerOptions {
    QString projectFile;   // empty: the built-in demo show
    QString mediaFolder;   // empty: a few demo pictures
    QString settingsFile;  // empty: channel defaults (TCP 17613, UDP 17614, both open)
    // Ports given on the command line, in place of the settings file's.
    std::optional<uint16_t> tcpPort;
    std::optional<uint16_t> udpPort;
    QString listenAddress = QStringLiteral("127.0.0.1");
    QString broadcastAddress = QStringLiteral("127.255.255.255");
    bool secondary = false;
    // Remote calls between media servers: the inbox port (on listenAddress) and, on a
    // secondary, the primary's inbox. Off unless a port or a primary is given.
    std::optional<uint16_t> rpcPort;
    QString primaryHost;
    uint16_t primaryPort = 0;
    // Read show-editing commands from standard input (also on when it is a terminal).
    bool console = false;
    spdlog::level::level_enum logLevel = spdlog::level::info;
};

// Parses the command line; prints help, version or the error itself and
// returns no value when the program should exit (with *exitCode).
std::optional<ServerOptions> parseServerOptions(const QStringList& arguments, int* exitCode);

// Before the application exists, which must know whether to reach a display: the preview
// window opens unless the command line says --headless, no display is named (DISPLAY or
// WAYLAND_DISPLAY) or CI is set.
bool wantsPreview(int argc, char* argv[]);

}  // namespace vireo::server
