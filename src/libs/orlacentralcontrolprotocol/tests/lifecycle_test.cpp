/*
 * Tests the service's lifecycle against the doubles of ServiceFixture: recording channels whose
 * call logs are reduced to "operation port" strings, a ManualRuntime whose role, hand-advanced
 * clock and queue of host-thread work drive the proxy, and settings whose changes reach the
 * channels. Setting a runtime starts the channels, attaching settings applies their ports, and
 * unsetting stops everything for good. The later tests cover failure paths: failed channel starts,
 * host work that is dropped or throws, a host refusing work, and exceptions inside public calls.
 * SettingPathTest checks what the proxy does with a settings file on each role.
 */
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <unistd.h>

#include "doubles/servicefixture.h"

namespace orla::centralcontrol {
namespace {

using testing::ChannelCall;
using testing::ServiceFixture;

// Joins each recorded call into one string and leaves the port out when it is 0, so a TCP init on
// 17613 reads "init 17613" and a serial init reads just "init".
std::vector<std::string> operations(const testing::CallLog& log) {
    std::vector<std::string> out;
    for (const auto& call : log.calls()) {
        out.push_back(call.operation + (call.port ? " " + std::to_string(call.port) : ""));
    }
    return out;
}

using Ops = std::vector<std::string>;

class LifecycleTest : public ServiceFixture {};

// The proxy is built here rather than through start(), so the logs hold only what setting the
// runtime does: each channel is started once, on the default ports, before any settings are
// attached.
TEST_F(LifecycleTest, PrimaryStartsEveryChannelOnTheStartPorts) {
    proxy = std::make_shared<CentralControlProtocolProxy>();
    proxy->setVXRuntime(&runtime);

    EXPECT_EQ(operations(tcp->log), (Ops{"init 17613"}));
    EXPECT_EQ(operations(udp->log), (Ops{"init 17614"}));
    EXPECT_EQ(operations(com->log), (Ops{"init"}));
}

// On a secondary only the TCP channel is created, UDP and serial stay null, and no serial port is
// listed.
TEST_F(LifecycleTest, SecondaryStartsNoChannelAndAnswersNothing) {
    testing::ManualRuntime secondary(false);
    proxy = std::make_shared<CentralControlProtocolProxy>();
    proxy->setVXRuntime(&secondary);
    proxy->setOrlaSettings(&settings);

    // The channel exists, but a secondary never listens: that is the primary's job.
    ASSERT_NE(tcp, nullptr);
    EXPECT_TRUE(tcp->log.calls().empty());
    EXPECT_EQ(udp, nullptr);
    EXPECT_EQ(com, nullptr);
    EXPECT_TRUE(proxy->searchCom().empty());
    // The proxy must drop its pointer to the local `secondary` before that runtime is destroyed at
    // the end of the test.
    proxy->unsetVXRuntime();
    proxy.reset();
}

TEST_F(LifecycleTest, PortSettingsRestartOnlyOnChange) {
    start();
    struct Step {
        orla::settings::STPortInfo info;
        Ops expected;
    };
    // Trace: 17613 open matches what start() applied, so nothing happens; 17700 restarts the
    // channel; the same info again does nothing; closing only stops it; reopening stops and then
    // inits, even from the closed state.
    const Step steps[] = {
        {{17613, true}, {}},        {{17700, true}, {"stop", "init 17700"}}, {{17700, true}, {}},
        {{17700, false}, {"stop"}}, {{17700, true}, {"stop", "init 17700"}},
    };
    for (const auto& step : steps) {
        // Clearing before each step keeps every expectation limited to that one change.
        tcp->log.clear();
        settings.changeTcp(step.info);
        EXPECT_EQ(operations(tcp->log), step.expected) << step.info.port << '/' << step.info.open;
    }
}

TEST_F(LifecycleTest, FailedStartsAreLoggedAndTheServiceGoesOn) {
    start(false);
    // The failures are armed before settings are attached, because attaching them is what starts
    // the channels on their configured ports.
    tcp->initSucceeds = false;
    udp->initSucceeds = false;
    proxy->setOrlaSettings(&settings);

    EXPECT_EQ(
        log.messages(spdlog::level::err),
        (std::vector<std::string>{"_tcpChannel->init err! 17613", "_udpChannel->init err! 17614"}));
    // A UDP channel that failed to start sends no presence frame and leaves no timer running.
    EXPECT_TRUE(udp->log.calls("broadcastSendData").empty());
    EXPECT_EQ(runtime.activeTimers(), 0u);
}

TEST_F(LifecycleTest, PresenceOnOpeningUdpAndEveryTenSeconds) {
    start(false);
    proxy->setOrlaSettings(&settings);
    const auto presences = [&] { return udp->log.calls("broadcastSendData").size(); };

    // One presence frame goes out as soon as UDP opens. The next goes out at 10000 ms, not 9999,
    // and 25000 ms more bring the clock to 35000, with frames at 20000 and 30000, for 4 in all.
    EXPECT_EQ(presences(), 1u);
    runtime.advance(9999);
    EXPECT_EQ(presences(), 1u);
    runtime.advance(1);
    EXPECT_EQ(presences(), 2u);
    runtime.advance(25000);
    EXPECT_EQ(presences(), 4u);

    // Reopening on another port starts a fresh period; the old timer is gone.
    settings.changeUdp({17800, true});
    EXPECT_EQ(presences(), 5u);
    EXPECT_EQ(runtime.activeTimers(), 1u);

    // Closed UDP announces nothing any more.
    settings.changeUdp({17800, false});
    EXPECT_EQ(runtime.activeTimers(), 0u);
}

// With no settings attached both channels count as off, so a valid request is processed but never
// answered, and a warning says why.
TEST_F(LifecycleTest, WithoutSettingsRequestsRunButNothingIsAnswered) {
    start(false);
    request(370, "");
    EXPECT_TRUE(tcp->log.calls("send").empty());
    EXPECT_EQ(log.messages(spdlog::level::warn),
              std::vector<std::string>{"Both TCP and UDP are turned off!"});
}

TEST_F(LifecycleTest, UnsetStopsChannelsAndTimersForGood) {
    start();
    proxy->unsetVXRuntime();

    EXPECT_EQ(operations(tcp->log), (Ops{"stop"}));
    EXPECT_EQ(operations(udp->log), (Ops{"stop"}));
    // The serial channel started without a port, so its log shows that init followed by the stop.
    EXPECT_EQ(operations(com->log), (Ops{"init", "stop"}));
    EXPECT_EQ(runtime.activeTimers(), 0u);

    tcp->log.clear();
    // After unset, neither a settings change nor a second setVXRuntime brings any channel back.
    settings.changeTcp({17900, true});
    EXPECT_TRUE(tcp->log.calls().empty());
    // A second runtime does not start the service again.
    proxy->setVXRuntime(&runtime);
    EXPECT_TRUE(tcp->log.calls().empty());
}

TEST_F(LifecycleTest, SerialPortOperationsReachTheChannel) {
    // A proxy that never got a runtime has no serial channel, so its search comes back empty.
    EXPECT_TRUE(CentralControlProtocolProxy().searchCom().empty());
    start();
    std::vector<std::pair<std::string, bool>> notices;
    proxy->comPortStateChanged.connect(
        [&](const std::string& port, bool open) { notices.emplace_back(port, open); });
    com->portStateChanged("/dev/ttyUSB0", true);
    const std::vector<std::pair<std::string, bool>> expected{{"/dev/ttyUSB0", true}};
    EXPECT_EQ(notices, expected);

    // A serial request is answered on the port that was opened.
    proxy->openCom("/dev/ttyUSB0", "115200,8,N,1");
    com->receivedData(
        testing::received(testing::frameOf(370, ""), ChannelType::Com, "/dev/ttyUSB0"));
    ASSERT_EQ(com->log.calls("send").size(), 1u);
    EXPECT_EQ(com->log.calls("send")[0].host, "/dev/ttyUSB0");

    // After closeCom the same frame gets no answer, so the count of sends stays at 1.
    proxy->closeCom("/dev/ttyUSB0");
    com->receivedData(
        testing::received(testing::frameOf(370, ""), ChannelType::Com, "/dev/ttyUSB0"));
    EXPECT_EQ(com->log.calls("send").size(), 1u);
}

TEST_F(LifecycleTest, EveryChannelExistsBeforeTheFirstStarts) {
    // A real channel may deliver bytes as soon as it starts, and answering reads the others.
    bool othersMade = false;
    // The TCP factory is replaced so that, at the moment TCP starts, the test can record whether
    // the UDP and serial channels already exist.
    channelFactory().makeTcp = [this, &othersMade] {
        tcp = std::make_shared<testing::RecordingNetworkChannel>();
        tcp->onInit = [this, &othersMade] { othersMade = udp && com; };
        return tcp;
    };
    start();
    EXPECT_TRUE(othersMade);
}

// Settings whose every read throws, as a broken host component might.
class ThrowingSettings final : public orla::settings::IOrlaSettings {
public:
    // Only the TCP read throws; the UDP read returns a default port info.
    orla::settings::STPortInfo tcpPortInfo() const override {
        throw std::runtime_error("settings store unreadable");
    }
    orla::settings::STPortInfo udpPortInfo() const override { return {}; }
};

// A call that waits for the host thread must come back whatever becomes of the work there.
TEST_F(LifecycleTest, BlockingHostCallsAlwaysReturn) {
    start(false);
    // setOrlaSettings runs on another thread and waits for the host. The test waits until that
    // work is queued, then empties the queue on this thread, and join() returns only if the
    // blocked call came back.
    const auto fromAnotherThread = [this](orla::settings::IOrlaSettings* chosen,
                                          const std::function<void()>& onHost) {
        std::thread caller([this, chosen] { proxy->setOrlaSettings(chosen); });
        ASSERT_TRUE(runtime.waitForQueued(1, std::chrono::seconds(10)));
        onHost();
        caller.join();
    };

    // The runtime goes away with the work still queued.
    fromAnotherThread(&settings, [this] { runtime.dropPending(); });
    EXPECT_EQ(log.messages(spdlog::level::warn),
              std::vector<std::string>{
                  "setOrlaSettings: the host dropped the work before it ran; not done"});
    EXPECT_TRUE(tcp->log.calls().empty());

    // The work throws on the host thread.
    ThrowingSettings broken;
    fromAnotherThread(&broken, [this] { runtime.runPending(); });
    EXPECT_EQ(log.messages(spdlog::level::err),
              std::vector<std::string>{"setOrlaSettings: unexpected exception: settings store "
                                       "unreadable"});
    // Settings are detached before the local `broken` goes out of scope, so the proxy keeps no
    // pointer to it.
    proxy->unsetOrlaSettings();
}

// Taking something back must drop it even when the host refuses to run work any more.
TEST_F(LifecycleTest, TakingBackWorksWhileTheHostShutsDown) {
    start();
    // With the runtime refusing work, unsetting still cuts the link: later changes reach no
    // channel.
    runtime.refusing = true;
    proxy->unsetOrlaSettings();
    tcp->log.clear();
    settings.changeTcp({17700, true});
    EXPECT_TRUE(tcp->log.calls().empty());

    // Setting up is what a shutting-down host refuses.
    proxy->setOrlaSettings(&settings);
    settings.changeTcp({17800, true});
    EXPECT_TRUE(tcp->log.calls().empty());

    runtime.refusing = false;
    proxy->setOrlaSettings(&settings);
    // The port was changed to 17800 while the host refused work; once setup succeeds, that current
    // value is what gets applied.
    EXPECT_EQ(operations(tcp->log), (Ops{"stop", "init 17800"}));
    runtime.refusing = true;
    proxy->unsetVXRuntime();
    // Unsetting the runtime clears every timer even while the host refuses work.
    EXPECT_EQ(runtime.activeTimers(), 0u);
}

TEST_F(LifecycleTest, NoExceptionLeavesAPublicOperation) {
    start();
    // The serial double throws from its search; the proxy returns an empty list and logs the
    // exception text instead.
    com->searchFails = true;
    EXPECT_TRUE(proxy->searchCom().empty());
    EXPECT_EQ(log.messages(spdlog::level::err),
              std::vector<std::string>{"searchCom: unexpected exception: no serial ports today"});
}

class SettingPathTest : public ServiceFixture {
protected:
    // The file name carries the process id, so test processes running at once do not share a file;
    // the destructor removes it.
    std::filesystem::path file = std::filesystem::temp_directory_path() /
                                 ("occp_settings_" + std::to_string(::getpid()) + ".ini");
    ~SettingPathTest() override { std::filesystem::remove(file); }

    std::string content() const {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(SettingPathTest, PrimaryReadsAndWritesBackTheCompatibilityKey) {
    {
        // The stream is closed at the end of this block, so the text is on disk before the proxy
        // reads it.
        std::ofstream out(file);
        out << "[CentralInfo]\nTcpPort=17613\n";
    }
    start();
    proxy->setSettingPath(file.string());
    // A primary writes the compatibility key into the file as 0 and keeps the keys that were
    // already there.
    EXPECT_NE(content().find("CompatibilityOldR5=0"), std::string::npos) << content();
    EXPECT_NE(content().find("TcpPort=17613"), std::string::npos);
}

TEST_F(SettingPathTest, SecondaryLeavesTheFileAlone) {
    testing::ManualRuntime secondary(false);
    proxy = std::make_shared<CentralControlProtocolProxy>();
    proxy->setVXRuntime(&secondary);
    proxy->setSettingPath(file.string());
    // A secondary neither reads nor writes the path, so the file is never created.
    EXPECT_FALSE(std::filesystem::exists(file));
    proxy->unsetVXRuntime();
    proxy.reset();
}

}  // namespace
}  // namespace orla::centralcontrol
