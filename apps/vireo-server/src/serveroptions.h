#pragma once

#include <cstdint>
#include <optional>

#include <QString>
#include <QStringList>

#include <spdlog/common.h>

namespace vireo::server {

struct ServerOptions {
    QString projectFile;   // empty: the built-in demo show
    QString settingsFile;  // empty: channel defaults (TCP 17613, UDP 17614, both open)
    // Ports given on the command line, in place of the settings file's.
    std::optional<uint16_t> tcpPort;
    std::optional<uint16_t> udpPort;
    QString listenAddress = QStringLiteral("127.0.0.1");
    QString broadcastAddress = QStringLiteral("127.255.255.255");
    bool secondary = false;
    spdlog::level::level_enum logLevel = spdlog::level::info;
};

// Parses the command line; prints help, version or the error itself and
// returns no value when the program should exit (with *exitCode).
std::optional<ServerOptions> parseServerOptions(const QStringList& arguments, int* exitCode);

}  // namespace vireo::server
