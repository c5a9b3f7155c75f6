// vireo-server as a process, driven over real sockets the way a controller drives it.

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>

#include <gtest/gtest.h>

#include <vireoctl/controlclient.h>
#include <vireoctl/requests.h>

#include "serverprocess.h"

namespace vireo::server::testing {
namespace {

using ctl::Bytes;
using ctl::ControlClient;
using ctl::Frame;

constexpr int kAnswerTimeoutMs = 3000;
constexpr int kQuietMs = 300;

ControlClient::Clock::time_point in(int ms) {
    return ControlClient::Clock::now() + std::chrono::milliseconds(ms);
}

int32_t i32At(const Bytes& bytes, std::size_t offset) {
    return static_cast<int32_t>(bytes[offset] | (bytes[offset + 1] << 8) |
                                (bytes[offset + 2] << 16) |
                                (static_cast<uint32_t>(bytes[offset + 3]) << 24));
}

std::vector<uint16_t> typesOf(const std::vector<Frame>& frames) {
    std::vector<uint16_t> types;
    for (const auto& frame : frames) {
        types.push_back(frame.type);
    }
    return types;
}

std::optional<Frame> answerOfType(ControlClient& client, uint16_t type) {
    const auto deadline = in(kAnswerTimeoutMs);
    while (auto frame = client.receive(deadline)) {
        if (frame->type == type) {
            return frame;
        }
    }
    return std::nullopt;
}

class ServerOverTcp : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start(projectJson(3))) << server.output();
        ASSERT_TRUE(client.connectTcp("127.0.0.1", server.ports().tcp, kAnswerTimeoutMs))
            << client.lastError();
    }
    void TearDown() override {
        client.close();
        EXPECT_EQ(server.stop(SIGTERM), 0) << server.output();
    }

    // (controller number, controller play state) of the program on stage.
    std::pair<int32_t, int32_t> stageProgram() {
        client.send(294, {});
        const auto answer = answerOfType(client, 29);
        EXPECT_TRUE(answer.has_value());
        if (!answer || answer->payload.size() != 9) {
            return {-2, -2};
        }
        return {i32At(answer->payload, 1), i32At(answer->payload, 5)};
    }

    ServerProcess server;
    ControlClient client;
};

TEST_F(ServerOverTcp, PlayAndPauseByNumberChangeTheProgramOnStage) {
    ASSERT_TRUE(client.send(129, {}));
    const auto programs = client.collect(kQuietMs, in(kAnswerTimeoutMs));
    EXPECT_EQ(typesOf(programs), (std::vector<uint16_t>{129, 129, 129}));

    const struct {
        uint16_t type;
        uint32_t number;
        std::pair<int32_t, int32_t> stage;
    } steps[] = {{131, 2, {2, 0}}, {133, 2, {2, 1}}, {131, 1, {1, 0}}, {272, 1, {1, 2}}};
    for (const auto& step : steps) {
        ASSERT_TRUE(client.send(step.type, ctl::u32Payload(step.number)));
        EXPECT_EQ(stageProgram(), step.stage) << step.type << '/' << step.number;
    }
    EXPECT_NE(server.output().find("program 'Program 1'"), std::string::npos);
}

TEST_F(ServerOverTcp, HandshakeAndStatusAreAnsweredAtOnce) {
    ASSERT_TRUE(client.send(128, ctl::identifyPayload("Talor")));
    const auto identity = answerOfType(client, 1);
    ASSERT_TRUE(identity.has_value());
    ASSERT_EQ(identity->payload.size(), 144u);
    EXPECT_STREQ(reinterpret_cast<const char*>(identity->payload.data() + 80), "[P]_Vireo DU4 Max");

    ASSERT_TRUE(client.send(370, {}));
    const auto status = answerOfType(client, 95);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->payload, (Bytes{1, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST_F(ServerOverTcp, VireoCtlDrivesTheServer) {
    const std::string command = std::string(VIREO_CTL_BINARY) + " --tcp-port " +
                                std::to_string(server.ports().tcp) + " status 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe.get())) {
        output += buffer;
    }
    EXPECT_EQ(::pclose(pipe.release()), 0) << output;
    EXPECT_NE(output.find("status"), std::string::npos) << output;
}

TEST(ServerLifecycle, StopsCleanlyOnEitherSignal) {
    for (const int signalNumber : {SIGINT, SIGTERM}) {
        ServerProcess server;
        ASSERT_TRUE(server.start(projectJson(1))) << server.output();
        EXPECT_EQ(server.stop(signalNumber), 0) << server.output();
        EXPECT_NE(server.output().find("stopped"), std::string::npos);
    }
}

TEST(ServerLifecycle, RefusesABrokenProject) {
    ServerProcess server;
    EXPECT_FALSE(server.start("{\"groups\": 7}"));
    EXPECT_EQ(server.stop(SIGTERM), 1) << server.output();
    EXPECT_NE(server.output().find("cannot load the show"), std::string::npos) << server.output();
}

// These bind the controllers' fixed UDP port: ctest runs them one at a time.
TEST(ControllerPort18961, ListOverUdpIsAnsweredAndAnnounced) {
    ServerProcess server;
    ASSERT_TRUE(server.start(projectJson(2))) << server.output();
    ControlClient client;
    ASSERT_TRUE(client.bindUdp()) << client.lastError();
    ASSERT_TRUE(client.connectUdp("127.0.0.1", server.ports().udp)) << client.lastError();

    ASSERT_TRUE(client.send(129, {}));
    std::vector<uint16_t> types;
    for (const auto& frame : client.collect(kQuietMs, in(kAnswerTimeoutMs))) {
        if (frame.type != 77) {  // presence of any server on this machine
            types.push_back(frame.type);
        }
    }
    std::sort(types.begin(), types.end());
    EXPECT_EQ(types, (std::vector<uint16_t>{5, 5, 129, 129}));
    EXPECT_EQ(server.stop(SIGTERM), 0) << server.output();
}

TEST(ControllerPort18961, SecondaryInstanceAnswersNothing) {
    ServerProcess server;
    ASSERT_TRUE(server.start(projectJson(2), {"--secondary"})) << server.output();

    ControlClient tcp;
    EXPECT_FALSE(tcp.connectTcp("127.0.0.1", server.ports().tcp, 500));

    ControlClient udp;
    ASSERT_TRUE(udp.bindUdp()) << udp.lastError();
    ASSERT_TRUE(udp.connectUdp("127.0.0.1", server.ports().udp));
    ASSERT_TRUE(udp.send(370, {}));
    for (const auto& frame : udp.collect(kQuietMs, in(1000))) {
        EXPECT_EQ(frame.type, 77) << "a secondary answered with type " << frame.type;
    }
    EXPECT_EQ(server.stop(SIGTERM), 0) << server.output();
}

}  // namespace
}  // namespace vireo::server::testing
