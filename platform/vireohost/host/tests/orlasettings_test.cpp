/*
 * Checks how OrlaSettings loads TCP and UDP port info from an ini file and reports changes. load
 * returns settings when the [CentralInfo] keys it finds all parse, falling back to a default for
 * each absent key, and returns null for the whole file when any value is unreadable. That problem
 * goes into the caller's error string if one is passed, or is logged as a warning otherwise. The
 * setters emit only their own channel's signal, and only when the value really changes.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include <tkspdlog/testing/logcapture.h>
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

// Defaults for each channel, both open; every fallback case is compared against these.
constexpr STPortInfo kDefaultTcp{17613, true};
constexpr STPortInfo kDefaultUdp{17614, true};

// A missing file and a file without the section both yield the defaults, and each key present
// overrides only its own field.
TEST(OrlaSettingsTest, ReadsCentralInfoKeysAndFallsBackPerKey) {
    struct Case {
        const char* what;
        bool writeFile;
        std::string ini;
        STPortInfo tcp;
        STPortInfo udp;
    };
    // In the last case "\t017614" parses to 17614, which equals the default UDP port, so the
    // expectation is kDefaultUdp even though the key was read.
    const std::vector<Case> cases = {
        {"no file", false, "", kDefaultTcp, kDefaultUdp},
        {"other section", true, "[Other]\nTcpPort=1\nUdpOpen=0\n", kDefaultTcp, kDefaultUdp},
        {"all keys",
         true,
         "[CentralInfo]\nTcpOpen=0\nTcpPort=20000\nUdpOpen=1\nUdpPort=20001\n",
         {20000, false},
         {20001, true}},
        {"only UDP closed", true, "[CentralInfo]\nUdpOpen=0\n", kDefaultTcp, {17614, false}},
        {"highest and lowest port",
         true,
         "[CentralInfo]\nTcpPort=65535\nUdpPort=1\n",
         {65535, true},
         {1, true}},
        {"leading zeros and blanks",
         true,
         "[CentralInfo]\nTcpPort = 0020000 \nUdpPort=\t017614\n",
         {20000, true},
         kDefaultUdp},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string path =
            c.writeFile ? dir.write("settings.ini", c.ini) : dir.path("missing.ini");
        // Seeded with a non-empty value so that the empty-string check below proves load clears
        // the error on success rather than leaving it alone.
        std::string error = "stale";
        const auto settings = OrlaSettings::load(path, &error);
        ASSERT_NE(settings, nullptr) << c.what << ": " << error;
        EXPECT_EQ(error, "") << c.what;
        EXPECT_EQ(settings->tcpPortInfo(), c.tcp) << c.what;
        EXPECT_EQ(settings->udpPortInfo(), c.udp) << c.what;
    }
    // An empty path with no error pointer is treated like a missing file and still yields
    // defaults.
    const auto noPath = OrlaSettings::load("", nullptr);
    ASSERT_NE(noPath, nullptr);
    EXPECT_EQ(noPath->tcpPortInfo(), kDefaultTcp);
    EXPECT_EQ(noPath->udpPortInfo(), kDefaultUdp);
    // A default-constructed instance carries the same defaults as a load that found nothing.
    const OrlaSettings noFile;
    EXPECT_EQ(noFile.tcpPortInfo(), kDefaultTcp);
    EXPECT_EQ(noFile.udpPortInfo(), kDefaultUdp);
}

// "TcpOpen=false" used to leave the channel open: only 0 was read as closed.
TEST(OrlaSettingsTest, OpenFlagsTakeTheUsualBooleanSpellingsInAnyCase) {
    struct Case {
        const char* value;
        bool open;
    };
    // Matching ignores case, and " off " shows that blanks around the value are trimmed; short
    // forms such as "y" are refused in the next test.
    const Case cases[] = {
        {"false", false}, {"FALSE", false}, {"no", false},    {"No", false},  {"off", false},
        {"OFF", false},   {"0", false},     {" off ", false}, {"true", true}, {"True", true},
        {"yes", true},    {"YES", true},    {"on", true},     {"On", true},   {"1", true},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string path =
            dir.write("settings.ini", std::string("[CentralInfo]\nTcpOpen=") + c.value +
                                          "\nUdpOpen=" + c.value + "\n");
        const auto settings = OrlaSettings::load(path, nullptr);
        ASSERT_NE(settings, nullptr) << c.value;
        // Only the open flags are written, so the ports must stay at their defaults.
        EXPECT_EQ(settings->tcpPortInfo(), (STPortInfo{17613, c.open})) << c.value;
        EXPECT_EQ(settings->udpPortInfo(), (STPortInfo{17614, c.open})) << c.value;
    }
}

// Each case holds one bad value; load must return null and build the message from path, section,
// the raw key=value text and a problem phrase chosen by the key's type.
TEST(OrlaSettingsTest, UnreadableValueRefusesTheFileNamingFileKeyAndValue) {
    struct Case {
        std::string ini;
        std::string problem;
    };
    const std::string booleans = " is not a boolean (true/false, yes/no, on/off, 1/0)";
    const std::string ports = " is not a port (a whole number from 1 to 65535)";
    // Ports accept only plain digits in 1..65535: zero, 65536, signs, decimals, empty values and
    // numbers too long for any integer are all refused.
    const std::vector<Case> cases = {
        {"TcpOpen=maybe", "TcpOpen=maybe" + booleans},
        {"UdpOpen=2", "UdpOpen=2" + booleans},
        {"UdpOpen=-1", "UdpOpen=-1" + booleans},
        {"TcpOpen=", "TcpOpen=" + booleans},
        {"TcpOpen=y", "TcpOpen=y" + booleans},
        {"TcpPort=0", "TcpPort=0" + ports},
        {"UdpPort=65536", "UdpPort=65536" + ports},
        {"TcpPort=abc", "TcpPort=abc" + ports},
        {"UdpPort=12.5", "UdpPort=12.5" + ports},
        {"TcpPort=-17613", "TcpPort=-17613" + ports},
        {"TcpPort=+17613", "TcpPort=+17613" + ports},
        {"UdpPort=99999999999999999999", "UdpPort=99999999999999999999" + ports},
        {"TcpPort=", "TcpPort=" + ports},
        // The first bad value is the one reported.
        {"TcpPort=x\nUdpOpen=maybe", "TcpPort=x" + ports},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        TempDir dir;
        const std::string path = dir.write("settings.ini", "[CentralInfo]\n" + c.ini + "\n");
        // For example, for "TcpPort=0" the message is the temp path followed by ": [CentralInfo]
        // TcpPort=0 is not a port (a whole number from 1 to 65535)".
        const std::string expected = path + ": [CentralInfo] " + c.problem;
        TK::testing::LogCapture log;
        std::string error;
        // With an error pointer the message goes only to the caller, so nothing may be logged at
        // warn level.
        EXPECT_EQ(OrlaSettings::load(path, &error), nullptr);
        EXPECT_EQ(error, expected);
        // The caller that asks for the problem reports it; otherwise the loader logs it.
        EXPECT_TRUE(log.messages(spdlog::level::warn).empty());
        // The same load without a pointer must log exactly that message once at warn level.
        EXPECT_EQ(OrlaSettings::load(path, nullptr), nullptr);
        EXPECT_EQ(log.messages(spdlog::level::warn), std::vector<std::string>{expected});
    }
}

// Each setter compares against the stored value and emits only on change, on its own channel.
TEST(OrlaSettingsTest, SettersSignalTheirOwnChannelOnlyOnChange) {
    OrlaSettings settings;
    std::vector<STPortInfo> tcpSeen;
    std::vector<STPortInfo> udpSeen;
    sigslot::scoped_connection tcp =
        settings.tcpPortInfoChanged.connect([&](STPortInfo info) { tcpSeen.push_back(info); });
    sigslot::scoped_connection udp =
        settings.udpPortInfoChanged.connect([&](STPortInfo info) { udpSeen.push_back(info); });

    // This equals the initial TCP value, so it emits nothing; the repeated 18000 call below is
    // also silent, leaving two TCP events and one UDP event.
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
