#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include <vireohost/orlasettings.h>

#include "tempdir.h"

namespace orla::settings {
// Failures show ports, not bytes.
void PrintTo(const STPortInfo& info, std::ostream* out) {
    *out << (info.open ? "open on " : "closed on ") << info.port;
}
}  // namespace orla::settings

namespace {

using orla::settings::STPortInfo;
using vireo::host::OrlaSettings;
using vireo::host::testing::TempDir;

constexpr STPortInfo kDefaultTcp{17613, true};
constexpr STPortInfo kDefaultUdp{17614, true};

TEST(OrlaSettingsTest, ReadsCentralInfoKeysAndFallsBackPerKey) {
    struct Case {
        const char* what;
        bool writeFile;
        std::string ini;
        STPortInfo tcp;
        STPortInfo udp;
    };
    const std::vector<Case> cases = {
        {"no file", false, "", kDefaultTcp, kDefaultUdp},
        {"other section", true, "[Other]\nTcpPort=1\nUdpOpen=0\n", kDefaultTcp, kDefaultUdp},
        {"all keys",
         true,
         "[CentralInfo]\nTcpOpen=0\nTcpPort=20000\nUdpOpen=1\nUdpPort=20001\n",
         {20000, false},
         {20001, true}},
        {"any non-zero opens", true, "[CentralInfo]\nTcpOpen=7\nUdpOpen=-1\n", kDefaultTcp,
         kDefaultUdp},
        {"only UDP closed", true, "[CentralInfo]\nUdpOpen=0\n", kDefaultTcp, {17614, false}},
        {"ports out of range", true, "[CentralInfo]\nTcpPort=0\nUdpPort=65536\n", kDefaultTcp,
         kDefaultUdp},
        {"ports not numbers", true, "[CentralInfo]\nTcpPort=abc\nUdpPort=12.5\n", kDefaultTcp,
         kDefaultUdp},
        {"highest port",
         true,
         "[CentralInfo]\nTcpPort=65535\nUdpPort=1\n",
         {65535, true},
         {1, true}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string path =
            c.writeFile ? dir.write("settings.ini", c.ini) : dir.path("missing.ini");
        const OrlaSettings settings(path);
        EXPECT_EQ(settings.tcpPortInfo(), c.tcp) << c.what;
        EXPECT_EQ(settings.udpPortInfo(), c.udp) << c.what;
    }
    const OrlaSettings noPath;
    EXPECT_EQ(noPath.tcpPortInfo(), kDefaultTcp);
    EXPECT_EQ(noPath.udpPortInfo(), kDefaultUdp);
}

TEST(OrlaSettingsTest, SettersSignalTheirOwnChannelOnlyOnChange) {
    OrlaSettings settings;
    std::vector<STPortInfo> tcpSeen;
    std::vector<STPortInfo> udpSeen;
    sigslot::scoped_connection tcp =
        settings.tcpPortInfoChanged.connect([&](STPortInfo info) { tcpSeen.push_back(info); });
    sigslot::scoped_connection udp =
        settings.udpPortInfoChanged.connect([&](STPortInfo info) { udpSeen.push_back(info); });

    settings.setTcpPortInfo(kDefaultTcp);
    settings.setTcpPortInfo({18000, true});
    settings.setTcpPortInfo({18000, true});
    settings.setTcpPortInfo({18000, false});
    settings.setUdpPortInfo({17614, false});

    EXPECT_EQ(tcpSeen, (std::vector<STPortInfo>{{18000, true}, {18000, false}}));
    EXPECT_EQ(udpSeen, (std::vector<STPortInfo>{{17614, false}}));
    EXPECT_EQ(settings.tcpPortInfo(), (STPortInfo{18000, false}));
    EXPECT_EQ(settings.udpPortInfo(), (STPortInfo{17614, false}));
}

}  // namespace
