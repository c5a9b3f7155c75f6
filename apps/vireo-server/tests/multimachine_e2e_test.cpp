// Two vireo-server processes, a primary and a secondary, kept in step by remote calls.

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <sys/socket.h>

#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <orlacentralcontrolwire/frame.h>
#include <vireoctl/controlclient.h>

#include "e2ewaits.h"
#include "serverprocess.h"
#include "ternswitch.h"

namespace vireo::server::testing {
namespace {

using ctl::ControlClient;
using namespace std::chrono_literals;

constexpr uint16_t kSystemRestore = 11000;

bool answered(ControlClient& client, uint16_t type, int timeoutMs = kAnswerTimeoutMs) {
    const auto deadline = in(timeoutMs);
    while (auto frame = client.receive(deadline)) {
        if (frame->type == type) {
            return true;
        }
    }
    return false;
}

// Starts a primary taking remote calls and a secondary that joins it, with the secondary's TCP
// channel open or closed in its settings.
::testing::AssertionResult startJoined(ServerProcess& primary, ServerProcess& secondary,
                                       bool secondaryTcpOpen = true) {
    const uint16_t rpcPort = freePort(SOCK_STREAM);
    if (rpcPort == 0) {
        return ::testing::AssertionFailure() << "no free port for the remote calls";
    }
    if (!primary.start(projectJson(2), {"--rpc-port", std::to_string(rpcPort)})) {
        return ::testing::AssertionFailure() << primary.output();
    }
    if (!secondary.start(projectJson(2),
                         {"--secondary", "--primary", "127.0.0.1:" + std::to_string(rpcPort)},
                         secondaryTcpOpen)) {
        return ::testing::AssertionFailure() << secondary.output();
    }
    // The primary knows the secondary once its first hello arrived.
    if (!primary.waitForOutput("joined", 5s)) {
        return ::testing::AssertionFailure() << primary.output();
    }
    return ::testing::AssertionSuccess();
}

TEST(Multimachine, ATernSwitchReachesTheSecondaryAndItsRestoreComesBack) {
    ServerProcess primary;
    ServerProcess secondary;
    ASSERT_TRUE(startJoined(primary, secondary));

    ControlClient controller;
    ASSERT_TRUE(controller.connectTcp("127.0.0.1", primary.ports().tcp, kAnswerTimeoutMs))
        << controller.lastError();
    ASSERT_TRUE(ternSwitchReachesTheSecondary(controller, secondary)) << secondary.output();
    EXPECT_NE(secondary.output().find(":ternCentralControlSwitched()#"), std::string::npos);

    // A restore of the secondary: the primary tells its controllers where to reconnect.
    ASSERT_TRUE(secondary.signal(SIGUSR1));
    EXPECT_TRUE(secondary.waitForOutput("raising OnSystemRestore", 5s)) << secondary.output();
    EXPECT_TRUE(answered(controller, kSystemRestore, 5000)) << primary.output();
    EXPECT_NE(primary.output().find("onSystemRestor_ _localIpFromtern 127.0.0.1"),
              std::string::npos)
        << primary.output();

    controller.close();
    EXPECT_EQ(secondary.stop(SIGTERM), 0) << secondary.output();
    EXPECT_EQ(primary.stop(SIGTERM), 0) << primary.output();
}

// How long ten stage pictures (one every 100 ms) may take to arrive; the sanitizers slow the
// grab thread down.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr double kTenPicturesSeconds = 5.0;
#else
constexpr double kTenPicturesSeconds = 1.5;
#endif

// A secondary whose TCP channel is closed follows the primary's tern switch: it listens on the
// tern port and streams the stage to its controllers, which vireo-ctl saves.
TEST(Multimachine, ATernSwitchMakesTheSecondaryStreamTheStage) {
    ServerProcess primary;
    ServerProcess secondary;
    ASSERT_TRUE(startJoined(primary, secondary, false));
    ControlClient controller;
    ASSERT_TRUE(controller.connectTcp("127.0.0.1", primary.ports().tcp, kAnswerTimeoutMs))
        << controller.lastError();
    ASSERT_TRUE(ternSwitchReachesTheSecondary(controller, secondary)) << secondary.output();
    const uint16_t ternPort = orla::centralcontrol::wire::kTernSwitchTcpPort;
    ASSERT_TRUE(secondary.waitUntilAccepting(ternPort, 5s)) << secondary.output();

    const auto folder = secondary.folder() / "stage";
    const auto log = secondary.folder() / "stage.log";
    const std::string command = std::string(VIREO_CTL_BINARY) + " --tcp-port " +
                                std::to_string(ternPort) + " stage --count 10 --seconds " +
                                std::to_string(kTenPicturesSeconds) + " --out " + folder.string() +
                                " > " + log.string() + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << std::ifstream(log).rdbuf() << "\n"
                                               << secondary.output();
    for (int i = 1; i <= 10; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "stage-%04d.jpg", i);
        const QImage picture(QString::fromStdString((folder / name).string()), "JPG");
        EXPECT_EQ(picture.size(), QSize(800, 400)) << name;
    }

    controller.close();
    EXPECT_EQ(secondary.stop(SIGTERM), 0) << secondary.output();
    EXPECT_EQ(primary.stop(SIGTERM), 0) << primary.output();
}

// Raises the secondary's restore until the primary's controller hears of it: a restore raised
// before the secondary's connection to a (re)started primary stands is not delivered.
bool restoreReachesThePrimary(ServerProcess& secondary, ControlClient& controller) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (!secondary.signal(SIGUSR1)) {
            return false;
        }
        if (answered(controller, kSystemRestore, 500)) {
            return true;
        }
    }
    return false;
}

// Neither the order of starting nor a restart of the primary stops the relay.
TEST(Multimachine, RelaysWhateverTheOrderOfStartingAndAfterThePrimaryRestarts) {
    const uint16_t rpcPort = freePort(SOCK_STREAM);
    ASSERT_NE(rpcPort, 0);
    const std::vector<std::string> primaryArguments{"--rpc-port", std::to_string(rpcPort)};
    ServerProcess secondary;
    ASSERT_TRUE(secondary.start(
        projectJson(1), {"--secondary", "--primary", "127.0.0.1:" + std::to_string(rpcPort)}))
        << secondary.output();

    for (const char* round : {"primary started after the secondary", "primary restarted"}) {
        SCOPED_TRACE(round);
        ServerProcess primary;
        ASSERT_TRUE(primary.start(projectJson(1), primaryArguments)) << primary.output();
        ASSERT_TRUE(primary.waitForOutput("joined", 5s)) << primary.output();
        ControlClient controller;
        ASSERT_TRUE(controller.connectTcp("127.0.0.1", primary.ports().tcp, kAnswerTimeoutMs))
            << controller.lastError();
        // The primary tells its controllers of a restore only once they switched to the tern
        // system.
        EXPECT_TRUE(ternSwitchReachesTheSecondary(controller, secondary)) << secondary.output();
        EXPECT_TRUE(restoreReachesThePrimary(secondary, controller))
            << primary.output() << secondary.output();
        controller.close();
        EXPECT_EQ(primary.stop(SIGTERM), 0) << primary.output();
    }
    EXPECT_EQ(secondary.stop(SIGTERM), 0) << secondary.output();
}

TEST(Multimachine, RefusesRemoteCallOptionsThatCannotWork) {
    const uint16_t taken = freePort(SOCK_STREAM);
    ServerProcess first;
    ASSERT_TRUE(first.start(projectJson(1), {"--rpc-port", std::to_string(taken)}));
    // The remote-call port is taken: the second server must not run.
    ServerProcess clash;
    EXPECT_FALSE(clash.start(projectJson(1), {"--rpc-port", std::to_string(taken)}));
    EXPECT_NE(
        clash.output().find("remote calls: cannot listen on 127.0.0.1:" + std::to_string(taken)),
        std::string::npos)
        << clash.output();
    for (const auto& arguments : {std::vector<std::string>{"--primary", "127.0.0.1:17615"},
                                  std::vector<std::string>{"--secondary", "--primary", "here"},
                                  std::vector<std::string>{"--secondary", "--primary", "h:1"},
                                  std::vector<std::string>{"--rpc-port", "0"}}) {
        ServerProcess refused;
        EXPECT_FALSE(refused.start(projectJson(1), arguments)) << arguments.back();
        EXPECT_NE(refused.output().find("vireo-server: --"), std::string::npos) << refused.output();
    }
    EXPECT_EQ(first.stop(SIGTERM), 0) << first.output();
}

}  // namespace
}  // namespace vireo::server::testing
