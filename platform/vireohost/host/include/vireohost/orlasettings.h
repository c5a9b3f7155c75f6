#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <orla/settings/iorlasettings.h>

namespace vireo::host {

// IOrlaSettings read once from an INI file: section "CentralInfo", integer keys "TcpOpen",
// "TcpPort", "UdpOpen", "UdpPort" (open when not 0). A missing file or key, or a port outside
// 1..65535, gives the default: both channels open, TCP on 17613, UDP on 17614.
// Getters may be called from any thread; setters on the host thread, where they emit.
class OrlaSettings final : public orla::settings::IOrlaSettings {
public:
    static constexpr uint16_t kDefaultTcpPort = 17613;
    static constexpr uint16_t kDefaultUdpPort = 17614;

    // An empty path means all defaults.
    explicit OrlaSettings(const std::string& iniPath = {});
    ~OrlaSettings() override;
    OrlaSettings(const OrlaSettings&) = delete;
    OrlaSettings& operator=(const OrlaSettings&) = delete;

    orla::settings::STPortInfo tcpPortInfo() const override;
    orla::settings::STPortInfo udpPortInfo() const override;

    // What a settings dialog does: change the value (in memory only) and emit the matching
    // signal when it differs from the current one.
    void setTcpPortInfo(orla::settings::STPortInfo info);
    void setUdpPortInfo(orla::settings::STPortInfo info);

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace vireo::host
