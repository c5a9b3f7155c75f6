// The server's console: lines typed into its standard input change the show that controllers
// see, and a bad line changes nothing.

#include <chrono>
#include <csignal>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vireoctl/controlclient.h>
#include <vireoctl/replies.h>

#include "e2ewaits.h"
#include "serverprocess.h"

namespace vireo::server::testing {
namespace {

using ctl::ControlClient;

// The program names a controller reads from the program list.
std::vector<std::string> programLines(uint16_t port) {
    ControlClient client;
    std::vector<std::string> lines;
    if (!client.connectTcp("127.0.0.1", port, kAnswerTimeoutMs)) {
        return {"cannot connect: " + client.lastError()};
    }
    client.send(129, {});
    const auto frames = client.collect(
        kQuietMs, ControlClient::Clock::now() + std::chrono::milliseconds(kAnswerTimeoutMs));
    for (const auto& frame : frames) {
        if (frame.type == 129) {
            lines.push_back(ctl::renderText(ctl::decodeFrame(frame)));
        }
    }
    return lines;
}

TEST(ServerConsole, TypedEditsReachTheControllersAndBadLinesChangeNothing) {
    ServerProcess server;
    // One group (1001) of two programs: 1002 with layer 1004, 1006 with layer 1008.
    ASSERT_TRUE(server.start(projectJson(2), {"--console"})) << server.output();
    ASSERT_TRUE(server.waitForOutput("console: type help", kDeadline)) << server.output();
    const std::vector<std::string> before = programLines(server.ports().tcp);
    ASSERT_EQ(before.size(), 2u) << server.output();

    struct Step {
        std::string line;
        std::string printed;
    };
    const std::vector<Step> refused{
        {"frobnicate", "error: unknown command \"frobnicate\" (help lists them)"},
        {"add-program 4242 Late", "error: no group 4242"},
        {"add-program 1001 \"Late", "error: a quote is not closed"},
        {"remove-program 1001", "error: no program 1001"},
        {"add-layer 1002 Clip film", "error: unknown layer kind \"film\""},
    };
    for (const Step& step : refused) {
        ASSERT_TRUE(server.typeLine(step.line));
        ASSERT_TRUE(server.waitForOutput(step.printed, kDeadline)) << step.line << server.output();
    }
    EXPECT_EQ(programLines(server.ports().tcp), before);

    ASSERT_TRUE(server.typeLine("add-program 1001 \"Late show\""));
    ASSERT_TRUE(server.waitForOutput("added program 1010 \"Late show\" to group 1001", kDeadline))
        << server.output();
    ASSERT_TRUE(server.typeLine("add-layer 1010 Ticker image"));
    ASSERT_TRUE(server.waitForOutput("added layer 1012 \"Ticker\" to program 1010", kDeadline))
        << server.output();
    auto lines = programLines(server.ports().tcp);
    ASSERT_EQ(lines.size(), 3u) << server.output();
    EXPECT_EQ(lines[2], "program group=0 position=2 number=2 name=\"Late show\" hasMedia=yes");

    ASSERT_TRUE(server.typeLine("remove-program 1002"));
    ASSERT_TRUE(server.waitForOutput("removed program 1002", kDeadline)) << server.output();
    lines = programLines(server.ports().tcp);
    ASSERT_EQ(lines.size(), 2u) << server.output();
    EXPECT_NE(lines[1].find("name=\"Late show\""), std::string::npos) << lines[1];

    EXPECT_EQ(server.stop(SIGTERM), 0) << server.output();
}

// Whether the controllers see the block screen on (query 326, answered with one flag byte).
bool blockScreenOn(uint16_t port) {
    ControlClient client;
    if (!client.connectTcp("127.0.0.1", port, kAnswerTimeoutMs) || !client.send(326, {})) {
        return false;
    }
    while (const auto frame = client.receive(in(kAnswerTimeoutMs))) {
        if (frame->type == 326) {
            return frame->payload == ctl::Bytes{1};
        }
    }
    return false;
}

// The assistant takes its commands from the console and carries them out like a controller's.
TEST(ServerConsole, TheAssistantCarriesOutTypedCommands) {
    ServerProcess server;
    ASSERT_TRUE(server.start(projectJson(1), {"--console"})) << server.output();
    ASSERT_TRUE(server.waitForOutput("console: type help", kDeadline)) << server.output();
    EXPECT_FALSE(blockScreenOn(server.ports().tcp));
    ASSERT_TRUE(server.typeLine(R"(ai {"type": 2})"));
    ASSERT_TRUE(server.waitForOutput("gave the assistant 1 command", kDeadline)) << server.output();
    EXPECT_TRUE(blockScreenOn(server.ports().tcp)) << server.output();

    ASSERT_TRUE(server.typeLine("ai-open"));
    ASSERT_TRUE(server.waitForOutput("assistant: told of", kDeadline)) << server.output();
    EXPECT_EQ(server.stop(SIGTERM), 0) << server.output();
}

TEST(ServerConsole, WithoutTheOptionStandardInputIsNotRead) {
    ServerProcess server;
    ASSERT_TRUE(server.start(projectJson(1))) << server.output();
    ASSERT_TRUE(server.typeLine("remove-program 1002"));
    // A console is made before the event loop runs, so once a controller has been answered
    // its greeting would be in the log.
    EXPECT_EQ(programLines(server.ports().tcp).size(), 1u);
    EXPECT_EQ(server.output().find("console:"), std::string::npos) << server.output();
    EXPECT_EQ(server.stop(SIGTERM), 0) << server.output();
}

}  // namespace
}  // namespace vireo::server::testing
