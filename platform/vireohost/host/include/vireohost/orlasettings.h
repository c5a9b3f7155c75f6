#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <orla/settings/iorlasettings.h>

namespace vireo::host {

// IOrlaSettings of the replacement media server: the channel settings of an INI file
// (docs/settings-format.md). Getters may be called from any thread; setters on the host
// thread, where they emit.
class OrlaSettings final : public orla::settings::IOrlaSettings {
public:
    static constexpr uint16_t kDefaultTcpPort = 17613;
    static constexpr uint16_t kDefaultUdpPort = 17614;

    // All defaults: both channels open, TCP on 17613, UDP on 17614.
    OrlaSettings();
    ~OrlaSettings() override;
    OrlaSettings(const OrlaSettings&) = delete;
    OrlaSettings& operator=(const OrlaSettings&) = delete;

    // Reads the section [CentralInfo] of the INI file at path; an empty path, a missing file or
    // a missing key means the default. A value that cannot be read (an open flag that is no
    // boolean, a port that is no whole number from 1 to 65535) refuses the whole file: nullptr,
    // and the problem, naming the file, key and value, put in *error (logged when no error is
    // asked for).
    static std::unique_ptr<OrlaSettings> load(const std::string& path, std::string* error);

    orla::settings::STPortInfo tcpPortInfo() const override;
    orla::settings::STPortInfo udpPortInfo() const override;

    // What a settings dialog does: change the value (in memory only) and emit the matching
    // signal when it differs from the current one.
    void setTcpPortInfo(orla::settings::STPortInfo info);
    void setUdpPortInfo(orla::settings::STPortInfo info);

private:
    OrlaSettings(orla::settings::STPortInfo tcp, orla::settings::STPortInfo udp);

    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace vireo::host
