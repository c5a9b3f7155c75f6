// vireo-server as a process, driven over real sockets the way a controller drives it.

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <memory>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <vireoctl/controlclient.h>
#include <vireoctl/requests.h>

#include "e2ewaits.h"
#include "serverprocess.h"

namespace vireo::server::testing {
namespace {

using ctl::Bytes;
using ctl::ControlClient;
using ctl::Frame;

// Reads four bytes from `offset` as a little-endian signed 32-bit value, lowest byte first: FF FF
// FF FF gives -1. The top byte is widened to uint32_t before the 24-bit shift so a byte of 0x80 or
// more does not overflow int. The caller must make sure the four bytes exist.
int32_t i32At(const Bytes& bytes, std::size_t offset) {
    return static_cast<int32_t>(bytes[offset] | (bytes[offset + 1] << 8) |
                                (bytes[offset + 2] << 16) |
                                (static_cast<uint32_t>(bytes[offset + 3]) << 24));
}

// Keeps the frames' order and duplicates, so a test can compare the exact sequence of types it
// received.
std::vector<uint16_t> typesOf(const std::vector<Frame>& frames) {
    std::vector<uint16_t> types;
    for (const auto& frame : frames) {
        types.push_back(frame.type);
    }
    return types;
}

// One deadline covers the whole wait. Frames of other types are read and dropped, so they are gone
// for later calls. Returns nullopt once `receive` gives nothing before the deadline.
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
    // The server must be up before the client can connect to its TCP port. TearDown closes the
    // client before stopping the server, and expects the server to exit with 0.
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
        // Asks with type 294 and an empty payload, then waits for a type 29 answer. Its 9-byte
        // payload skips byte 0 and holds the number at offset 1 and the state at offset 5. A
        // missing or odd-sized answer returns {-2, -2}, which matches no step, so the caller's
        // check fails.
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
    // A list gives no count, so `collect` ends after kQuietMs with no frame, or at the deadline.
    // The project of three programs should give three type 129 frames.
    const auto programs = client.collect(kQuietMs, in(kAnswerTimeoutMs));
    EXPECT_EQ(typesOf(programs), (std::vector<uint16_t>{129, 129, 129}));

    const struct {
        uint16_t type;
        uint32_t number;
        std::pair<int32_t, int32_t> stage;
    } steps[] = {{131, 2, {2, 0}}, {133, 2, {2, 1}}, {131, 1, {1, 0}}, {272, 1, {1, 2}}};
    for (const auto& step : steps) {
        ASSERT_TRUE(client.send(step.type, ctl::u32Payload(step.number)));
        // Printing type and number names the failing row.
        EXPECT_EQ(stageProgram(), step.stage) << step.type << '/' << step.number;
    }
    EXPECT_NE(server.output().find("program 'Program 1'"), std::string::npos);
}

TEST_F(ServerOverTcp, HandshakeAndStatusAreAnsweredAtOnce) {
    ASSERT_TRUE(client.send(128, ctl::identifyPayload("Talor")));
    const auto identity = answerOfType(client, 1);
    ASSERT_TRUE(identity.has_value());
    // The identity answer is a fixed 144 bytes. The name at offset 80 is compared as a C string,
    // so it must end with a NUL inside the payload.
    ASSERT_EQ(identity->payload.size(), 144u);
    EXPECT_STREQ(reinterpret_cast<const char*>(identity->payload.data() + 80), "[P]_Vireo DU4 Max");

    ASSERT_TRUE(client.send(370, {}));
    const auto status = answerOfType(client, 95);
    ASSERT_TRUE(status.has_value());
    // A 1 followed by four 0xFF bytes; read with i32At at offset 1, those bytes give -1.
    EXPECT_EQ(status->payload, (Bytes{1, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST_F(ServerOverTcp, VireoCtlDrivesTheServer) {
    const std::string command = std::string(VIREO_CTL_BINARY) + " --tcp-port " +
                                std::to_string(server.ports().tcp) + " status 2>&1";
    // Runs vireo-ctl through the shell, with stderr merged into stdout so failures show in the
    // output.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe.get())) {
        output += buffer;
    }
    // `release` hands the FILE to this pclose so the unique_ptr does not close it a second time.
    // pclose returns the wait status, which is 0 only when the program exited with 0.
    EXPECT_EQ(::pclose(pipe.release()), 0) << output;
    EXPECT_NE(output.find("status"), std::string::npos) << output;
}

TEST(ServerLifecycle, StopsCleanlyOnEitherSignal) {
    for (const int signalNumber : {SIGINT, SIGTERM}) {
        // Each signal gets a fresh server, so one stop cannot affect the other.
        ServerProcess server;
        ASSERT_TRUE(server.start(projectJson(1))) << server.output();
        EXPECT_EQ(server.stop(signalNumber), 0) << server.output();
        EXPECT_NE(server.output().find("stopped"), std::string::npos);
    }
}

TEST(ServerLifecycle, RefusesABrokenProject) {
    ServerProcess server;
    // A project whose "groups" is a number must make `start` fail; the server's exit status is
    // then checked.
    EXPECT_FALSE(server.start("{\"groups\": 7}"));
    EXPECT_EQ(server.stop(SIGTERM), 1) << server.output();
    EXPECT_NE(server.output().find("cannot load the show"), std::string::npos) << server.output();
}

// A socket of this test holding a loopback port, as another program would.
class HeldPort {
public:
    // The address is zero-initialised, so the port is 0 and the kernel picks a free loopback port;
    // getsockname reads it back. A stream socket must also listen before the port counts as held.
    // If any step fails, _port stays 0 and port() returns "0".
    explicit HeldPort(int socketType) : _fd(::socket(AF_INET, socketType, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::getsockname(_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
            (socketType != SOCK_STREAM || ::listen(_fd, 1) == 0)) {
            _port = ntohs(address.sin_port);
        }
    }
    // Closing the descriptor frees the port. Copying is deleted so the descriptor is closed only
    // once.
    ~HeldPort() { ::close(_fd); }
    HeldPort(const HeldPort&) = delete;
    HeldPort& operator=(const HeldPort&) = delete;

    std::string port() const { return std::to_string(_port); }

private:
    int _fd;
    uint16_t _port = 0;
};

// A server that cannot have the port it is told to serve says so and does not run.
TEST(ServerLifecycle, RefusesToRunWithoutItsPorts) {
    const struct {
        int socketType;
        const char* option;
        const char* channel;
    } cases[] = {{SOCK_STREAM, "--tcp-port", "TCP"}, {SOCK_DGRAM, "--udp-port", "UDP"}};
    for (const auto& c : cases) {
        // `taken` lives for the whole loop body, so the port stays held while the server tries to
        // bind it.
        HeldPort taken(c.socketType);
        ServerProcess server;
        EXPECT_FALSE(server.start(projectJson(1), {c.option, taken.port()})) << c.channel;
        EXPECT_EQ(server.stop(SIGTERM), 1) << server.output();
        // The match stops after ": ", so any system error text may follow.
        const std::string message =
            std::string("cannot listen on ") + c.channel + " 127.0.0.1:" + taken.port() + ": ";
        EXPECT_NE(server.output().find(message), std::string::npos) << server.output();
    }
}

TEST(ServerLifecycle, RefusesSettingsItCannotRead) {
    ServerProcess server;
    const auto settings = server.folder() / "unreadable.ini";
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before the server reads it.
    std::ofstream(settings) << "[CentralInfo]\nTcpOpen=maybe\n";
    EXPECT_FALSE(server.start(projectJson(1), {"--settings", settings.string()}));
    EXPECT_EQ(server.stop(SIGTERM), 1) << server.output();
    EXPECT_NE(server.output().find("unreadable.ini: [CentralInfo] TcpOpen=maybe is not a boolean"),
              std::string::npos)
        << server.output();
}

TEST(ServerLifecycle, PortsFromTheCommandLineWinOverTheSettingsFile) {
    const uint16_t port = freePort(SOCK_STREAM);
    ServerProcess server;
    ASSERT_TRUE(server.start(projectJson(1), {"--tcp-port", std::to_string(port)}))
        << server.output();
    // The port from the command line must be the one the server reports, whatever the settings
    // file says.
    ASSERT_EQ(server.ports().tcp, port);
    ControlClient client;
    ASSERT_TRUE(client.connectTcp("127.0.0.1", port, kAnswerTimeoutMs))
        << client.lastError() << server.output();
    ASSERT_TRUE(client.send(370, {}));
    EXPECT_TRUE(answerOfType(client, 95).has_value());
    client.close();
    EXPECT_EQ(server.stop(SIGTERM), 0) << server.output();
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
        // Type 77 frames come from any server on this machine, so they are left out of the count.
        if (frame.type != 77) {  // presence of any server on this machine
            types.push_back(frame.type);
        }
    }
    // Sorting means the arrival order of the UDP frames does not matter. Two programs should give
    // two type 5 frames and two type 129 frames.
    std::sort(types.begin(), types.end());
    EXPECT_EQ(types, (std::vector<uint16_t>{5, 5, 129, 129}));
    EXPECT_EQ(server.stop(SIGTERM), 0) << server.output();
}

TEST(ControllerPort18961, SecondaryInstanceAnswersNothing) {
    ServerProcess server;
    ASSERT_TRUE(server.start(projectJson(2), {"--secondary"})) << server.output();

    ControlClient tcp;
    // A secondary is expected to refuse the TCP connection; the 500 ms limit keeps the failure
    // quick.
    EXPECT_FALSE(tcp.connectTcp("127.0.0.1", server.ports().tcp, 500));

    ControlClient udp;
    ASSERT_TRUE(udp.bindUdp()) << udp.lastError();
    ASSERT_TRUE(udp.connectUdp("127.0.0.1", server.ports().udp));
    ASSERT_TRUE(udp.send(370, {}));
    // Any frame other than type 77 fails the test. If nothing arrives at all, the test passes.
    for (const auto& frame : udp.collect(kQuietMs, in(1000))) {
        EXPECT_EQ(frame.type, 77) << "a secondary answered with type " << frame.type;
    }
    EXPECT_EQ(server.stop(SIGTERM), 0) << server.output();
}

}  // namespace
}  // namespace vireo::server::testing
