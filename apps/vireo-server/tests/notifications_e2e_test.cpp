// What a watching controller hears while another one drives the server: `vireo-ctl watch` runs
// beside the server and prints every frame the server pushes of its own accord.

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <vireoctl/controlclient.h>
#include <vireoctl/requests.h>

#include "childprocess.h"
#include "e2ewaits.h"
#include "serverprocess.h"

namespace vireo::server::testing {
namespace {

using ctl::ControlClient;

std::size_t countOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// Waits until the watcher has printed the line `count` times, it has ended, or the deadline.
void waitForCount(ChildProcess& watch, const std::string& line, std::size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (countOf(watch.output(), line) < count && std::chrono::steady_clock::now() < deadline &&
           !watch.hasExited()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

TEST(ServerNotifications, WatchSeesPlayStatesAndTheMasterVolumeThatAnotherControllerSets) {
    ServerProcess server;
    ASSERT_TRUE(server.start(projectJson(3))) << server.output();
    ChildProcess watch(server.folder() / "watch.log");
    ASSERT_TRUE(startWatch(server, watch)) << server.output();

    ControlClient driver;
    ASSERT_TRUE(driver.connectTcp("127.0.0.1", server.ports().tcp, kAnswerTimeoutMs))
        << driver.lastError();
    // Listing the programs numbers them 0, 1, 2 for the controllers.
    driver.send(129, {});
    ASSERT_EQ(driver
                  .collect(kQuietMs, ControlClient::Clock::now() +
                                         std::chrono::milliseconds(kAnswerTimeoutMs))
                  .size(),
              3u);

    struct Step {
        std::string what;
        uint16_t type;
        ctl::Bytes payload;
        // The line watch prints for it, and how many it has printed by then.
        std::string line;
        std::size_t count;
    };
    const std::vector<Step> steps{
        {"play program 1", 131, ctl::u32Payload(1), "program-state state=playing number=1", 1},
        {"pause program 1", 133, ctl::u32Payload(1), "program-state state=paused number=1", 1},
        {"play program 1 again", 131, ctl::u32Payload(1), "program-state state=playing number=1",
         2},
        {"stop program 1", 272, ctl::u32Payload(1), "program-state state=stopped number=1", 1},
        {"master volume 40", 264, ctl::u16Payload(40), "global-volume volume=40 muted=no", 1},
        {"mute", 263, {}, "global-volume volume=40 muted=yes", 1},
        {"block screen on", 260, {}, "block-screen state=on", 1},
        {"play program 2", 131, ctl::u32Payload(2), "program-state state=playing number=2", 1},
    };
    for (const Step& step : steps) {
        ASSERT_TRUE(driver.send(step.type, step.payload)) << step.what;
        waitForCount(watch, step.line, step.count);
        EXPECT_EQ(countOf(watch.output(), step.line), step.count) << step.what << "\nwatch:\n"
                                                                  << watch.output() << "\nserver:\n"
                                                                  << server.output();
    }

    driver.close();
    EXPECT_EQ(watch.stop(SIGINT), 0) << watch.output();
    EXPECT_EQ(server.stop(SIGTERM), 0) << server.output();
}

TEST(ServerNotifications, ATernControllerIsToldToReadAgainWhatTheConsoleChanged) {
    ServerProcess server;
    // One group (1001): program 1002 (layer 1004), program 1006 (layer 1008).
    ASSERT_TRUE(server.start(projectJson(2), {"--console"})) << server.output();
    ChildProcess watch(server.folder() / "watch.log");
    ASSERT_TRUE(startWatch(server, watch)) << server.output();
    ControlClient driver;
    ASSERT_TRUE(driver.connectTcp("127.0.0.1", server.ports().tcp, kAnswerTimeoutMs))
        << driver.lastError();
    driver.send(129, {});
    driver.collect(kQuietMs,
                   ControlClient::Clock::now() + std::chrono::milliseconds(kAnswerTimeoutMs));
    ASSERT_TRUE(driver.send(309, ctl::ternSwitchPayload("ZELK")));
    bool switched = false;
    const auto until = ControlClient::Clock::now() + std::chrono::milliseconds(kAnswerTimeoutMs);
    while (auto frame = driver.receive(until)) {
        if (frame->type == 309) {
            switched = true;
            break;
        }
    }
    ASSERT_TRUE(switched);

    struct Step {
        std::string line;
        std::string heard;
        std::size_t count;
    };
    const std::vector<Step> steps{
        // The service follows the groups the host reports added, not those of the loaded show:
        // a program joining or leaving a new group means the list is to be read again.
        {"add-group Encore", "", 0},
        {"add-program 1010 Late", R"(program-list-changed server="DIruzidi")", 1},
        // A layer added to, then one taken from, numbered program 0 (1002): its medias.
        {"add-layer 1002 Ticker image", R"(program-medias-changed server="DIRuzidi" number=0)", 1},
        {"remove-layer 1004", R"(program-medias-changed server="DIRuzidi" number=0)", 2},
        {"remove-program 1011", R"(program-list-changed server="DIruzidi")", 2},
    };
    for (const Step& step : steps) {
        ASSERT_TRUE(server.typeLine(step.line));
        if (step.heard.empty()) {
            ASSERT_TRUE(server.waitForOutput("added group", kDeadline)) << server.output();
            continue;
        }
        waitForCount(watch, step.heard, step.count);
        EXPECT_EQ(countOf(watch.output(), step.heard), step.count)
            << step.line << "\nwatch:\n"
            << watch.output() << "\nserver:\n"
            << server.output();
    }

    driver.close();
    EXPECT_EQ(watch.stop(SIGINT), 0) << watch.output();
    EXPECT_EQ(server.stop(SIGTERM), 0) << server.output();
}

}  // namespace
}  // namespace vireo::server::testing
