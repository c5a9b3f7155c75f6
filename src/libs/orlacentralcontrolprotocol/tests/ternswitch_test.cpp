/*
 * Tests the tern switch request and what follows it, using ServiceFixture and a SmallShow engine.
 * Most cases send a 68-byte payload built by ternRequest. They then check the TCP frames the
 * double logged, the values recorded from ternCentralControlSwitched, the general commands from
 * the engine's global control, and the log lines. Later cases call the proxy's restore and
 * switched callbacks directly and check their effects only after runtime.runPending(). A second
 * fixture checks that a secondary service listens on the tern port.
 */
#include <algorithm>

#include "doubles/servicefixture.h"
#include "doubles/smallshow.h"

namespace orla::centralcontrol {
namespace {

using testing::bytesOf;
using testing::ServiceFixture;
using testing::SmallShow;

// Returns 68 zero bytes with the text written from offset 36. replace swaps text.size() bytes for
// as many, so the length stays 68; for example, "ZELK" fills bytes 36 to 39 and "ZELKA" fills
// bytes 36 to 40.
std::string ternRequest(const std::string& text) {
    std::string payload(68, '\0');
    payload.replace(36, text.size(), text);
    return payload;
}

class TernSwitchTest : public ServiceFixture {
protected:
    // The recorders are connected right after start(). Every switched value and every general
    // command is appended in arrival order, so tests can assert on both counts and contents.
    void SetUp() override {
        start();
        proxy->ternCentralControlSwitched.connect(
            [this](uint64_t value) { switched.push_back(value); });
        show.engine.globalCtrl()->generalCommand.connect(
            [this](orla::mediaoutput::GlobalCommonInfo info) { commands.push_back(info); });
    }
    // Kept out of SetUp so the refusal case can run with no program dispatch set.
    void withServices() {
        proxy->setProgramDispatch(show.engine.programDispatch());
        proxy->setGlobalCtrl(show.engine.globalCtrl());
    }
    // Collects the bytes of every TCP call the double logged under the given operation, in log
    // order.
    std::vector<std::string> tcpFrames(const char* operation) const {
        std::vector<std::string> frames;
        for (const auto& call : tcp->log.calls(operation)) {
            frames.push_back(call.bytes);
        }
        return frames;
    }

    SmallShow show;
    std::vector<uint64_t> switched;
    std::vector<orla::mediaoutput::GlobalCommonInfo> commands;
};

TEST_F(TernSwitchTest, MatchingRequestSwitchesAndAnnounces) {
    withServices();
    request(309, ternRequest("ZELK"));

    // Exactly one answer frame is sent, the switch is announced with 0, and one TernSwitch command
    // is emitted.
    EXPECT_EQ(tcpFrames("send"), std::vector<std::string>{bytesOf({0x35, 0x01, 1, 0, 1})});
    EXPECT_EQ(switched, std::vector<uint64_t>{0});
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].type, orla::mediaoutput::GlobalCommonInfo::TernSwitch);
    EXPECT_EQ(commands[0].patchId, UINT64_MAX);
    EXPECT_EQ(commands[0].resourceId, 0u);
}

TEST_F(TernSwitchTest, OtherTextIsAnsweredWithoutSwitching) {
    withServices();
    // One extra character makes the text differ, so the request gets one answer frame but nothing
    // switches.
    request(309, ternRequest("ZELKA"));
    EXPECT_EQ(tcpFrames("send").size(), 1u);
    EXPECT_TRUE(switched.empty());
    // Not in tern switch mode: a restore does nothing.
    proxy->onSystemRestor();
    runtime.runPending();
    EXPECT_TRUE(tcpFrames("broadcast").empty());
    const auto infos = log.messages(spdlog::level::info);
    // rfind at position 0 only matches at the start, so this counts lines that begin with the
    // prefix.
    EXPECT_EQ(
        std::count_if(infos.begin(), infos.end(),
                      [](const std::string& line) { return line.rfind("onSystemRestor", 0) == 0; }),
        0);
}

TEST_F(TernSwitchTest, RefusedWithoutDispatcherOrWithTheWrongLength) {
    request(309, ternRequest("ZELK"));
    // 67 bytes breaks the Exact 68 rule, which is reported as "<name> len error". The warnings
    // therefore follow the order of the two requests.
    request(309, ternRequest("ZELK").substr(0, 67));
    EXPECT_TRUE(tcpFrames("send").empty());
    EXPECT_TRUE(switched.empty());
    EXPECT_EQ(log.messages(spdlog::level::warn),
              (std::vector<std::string>{"programDispatch is null",
                                        "ternCentralControlSwitch len error, msgS.len 67"}));
}

TEST_F(TernSwitchTest, RestoreTellsEveryTcpControllerWhereToReconnect) {
    withServices();
    request(309, ternRequest("ZELK"));
    // Cleared so that only the restore's own effects are counted below.
    switched.clear();
    commands.clear();

    proxy->onSystemRestor();
    runtime.runPending();

    const auto broadcasts = tcpFrames("broadcast");
    ASSERT_EQ(broadcasts.size(), 1u);
    // The address fills a 16-byte area: nine characters plus seven zero bytes.
    const std::string address = "127.0.0.1" + std::string(7, '\0');
    EXPECT_EQ(broadcasts[0], bytesOf({0xF8, 0x2A, 20, 0}) + address + bytesOf({0x0A, 0x4E, 0, 0}));
    // The restore announces the switch again and emits one more command.
    EXPECT_EQ(switched, std::vector<uint64_t>{0});
    EXPECT_EQ(commands.size(), 1u);
    const auto infos = log.messages(spdlog::level::info);
    EXPECT_NE(std::find(infos.begin(), infos.end(), "onSystemRestor_ _localIpFromtern 127.0.0.1"),
              infos.end());
}

TEST_F(TernSwitchTest, FollowingASwitchOpensTcpOnTheTernPortOnlyWhenClosed) {
    tcp->log.clear();
    proxy->getTernCentralControlSwitched(0);
    runtime.runPending();
    EXPECT_TRUE(tcp->log.calls().empty());  // TCP already open on its own port

    // Marking TCP closed on the default port makes the next switch restart the channel on the tern
    // port.
    settings.changeTcp({wire::kDefaultTcpPort, false});
    tcp->log.clear();
    proxy->getTernCentralControlSwitched(0);
    // The channel is restarted on the host thread, where the settings change it too.
    EXPECT_TRUE(tcp->log.calls().empty());
    runtime.runPending();
    EXPECT_EQ(tcp->log.calls("init").size(), 1u);
    EXPECT_EQ(tcp->log.calls("init")[0].port, wire::kTernSwitchTcpPort);

    // Answers flow again: TCP counts as open, on the tern port.
    request(370, "");
    EXPECT_EQ(tcpFrames("send").size(), 1u);

    proxy->unInit();
    proxy->unInit();  // harmless twice
}

}  // namespace
}  // namespace orla::centralcontrol

namespace orla::centralcontrol {
namespace {

class SecondaryTernSwitchTest : public testing::ServiceFixture {
protected:
    // Passing false builds the fixture as a secondary, which starts with no TCP calls logged.
    SecondaryTernSwitchTest() : ServiceFixture(false) {}
};

// A secondary runs no channel, whatever its settings say; when the primary's controller
// switches to the tern system, the secondary listens on the tern port for the stage stream.
TEST_F(SecondaryTernSwitchTest, ListensOnTheTernPortAfterTheSwitch) {
    start();
    ASSERT_NE(tcp, nullptr);
    EXPECT_TRUE(tcp->log.calls().empty());

    // The first switch leads to exactly one init, on the tern port; the second switch adds none.
    proxy->getTernCentralControlSwitched(0);
    runtime.runPending();
    const auto inits = tcp->log.calls("init");
    ASSERT_EQ(inits.size(), 1u);
    EXPECT_EQ(inits[0].port, wire::kTernSwitchTcpPort);

    tcp->log.clear();
    proxy->getTernCentralControlSwitched(0);  // already listening
    runtime.runPending();
    EXPECT_TRUE(tcp->log.calls("init").empty());
}

}  // namespace
}  // namespace orla::centralcontrol
