// CPU of vireo-server's stage picture stream: a secondary server follows its primary's tern
// switch and streams the stage (ten pictures a second) to 20 TCP controllers that read and
// discard it. The secondary's CPU time (/proc/<pid>/stat, user + system) while it streams,
// less its CPU time while it idles before the switch, as a percentage of one core.
//
// A secondary listens on TCP only once it follows a tern switch, and the stream starts with
// that: its idle figure is taken before the switch, with no controller connected (idle
// connections send nothing, so they would cost nothing either).
//
//   stage_stream_cpu [--seconds N]   the streaming window, 5 s unless given

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <netinet/in.h>

#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <orlacentralcontrolwire/frame.h>
#include <orlacentralcontrolwire/resources.h>
#include <vireoctl/controlclient.h>

#include "serverprocess.h"
#include "ternswitch.h"

namespace {

using namespace std::chrono_literals;
using vireo::server::testing::freePort;
using vireo::server::testing::projectJson;
using vireo::server::testing::ServerProcess;

constexpr int kControllers = 20;
constexpr auto kIdleWindow = 3s;
// The renderer draws only while the stage is watched: the stream settles before it is timed.
constexpr auto kSettle = 500ms;
constexpr int kAnswerTimeoutMs = 3000;

// User and system CPU the process has used so far, in seconds.
std::optional<double> cpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The command name is in parentheses and may hold blanks: fields are counted after it.
    const auto close = text.rfind(')');
    if (close == std::string::npos) {
        return std::nullopt;
    }
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    // utime and stime are fields 14 and 15; the state (field 3) comes first here.
    for (int i = 3; i < 14 && fields >> field; ++i) {
    }
    long long user = 0;
    long long system = 0;
    if (!(fields >> user >> system)) {
        return std::nullopt;
    }
    return static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The share of one core the process used over `window`.
std::optional<double> corePercent(pid_t pid, std::chrono::duration<double> window) {
    const auto before = cpuSeconds(pid);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(window);
    const auto after = cpuSeconds(pid);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (!before || !after) {
        return std::nullopt;
    }
    return 100.0 * (*after - *before) / elapsed.count();
}

sockaddr_in loopback(uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

int connectTo(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = loopback(port);
    if (fd >= 0 &&
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        return fd;
    }
    if (fd >= 0) {
        ::close(fd);
    }
    return -1;
}

// Controllers that read everything the server sends and keep only the count of stage pictures.
class Controllers {
public:
    ~Controllers() { stop(); }

    // Connects `count` controllers, retrying while the port does not listen yet.
    bool connect(uint16_t port, int count, std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (static_cast<int>(_links.size()) < count) {
            const int fd = connectTo(port);
            if (fd >= 0) {
                _links.push_back({fd, {}});
            } else if (std::chrono::steady_clock::now() > deadline) {
                return false;
            } else {
                std::this_thread::sleep_for(20ms);
            }
        }
        _reader = std::thread([this] { read(); });
        return true;
    }
    void stop() {
        _run = false;
        if (_reader.joinable()) {
            _reader.join();
        }
        for (const Link& link : _links) {
            ::close(link.fd);
        }
        _links.clear();
    }
    int64_t pictures() const { return _pictures; }
    int64_t bytes() const { return _bytes; }

private:
    struct Link {
        int fd;
        std::string pending;
    };

    void read() {
        std::vector<pollfd> polled;
        for (const Link& link : _links) {
            polled.push_back({link.fd, POLLIN, 0});
        }
        std::array<char, 65536> buffer{};
        while (_run) {
            if (::poll(polled.data(), polled.size(), 100) <= 0) {
                continue;
            }
            for (std::size_t i = 0; i < polled.size(); ++i) {
                if (!(polled[i].revents & POLLIN)) {
                    continue;
                }
                const ssize_t got = ::recv(polled[i].fd, buffer.data(), buffer.size(), 0);
                if (got > 0) {
                    _bytes += got;
                    _links[i].pending.append(buffer.data(), static_cast<std::size_t>(got));
                    countPictures(_links[i].pending);
                }
            }
        }
    }
    // Cuts whole pictures (a 26-byte header, then the JPEG) off the front of `pending`.
    void countPictures(std::string& pending) {
        constexpr std::size_t kHeaderSize =
            orla::centralcontrol::wire::kSizeOf<orla::centralcontrol::wire::StageImageHeader>;
        std::size_t at = 0;
        while (pending.size() - at >= kHeaderSize) {
            const auto header =
                orla::centralcontrol::wire::decode<orla::centralcontrol::wire::StageImageHeader>(
                    orla::centralcontrol::wire::ByteView(
                        std::string_view(pending).substr(at, kHeaderSize)));
            if (!header || header->magic != orla::centralcontrol::wire::StageImageHeader{}.magic ||
                header->length < 0) {
                // Not a picture: the rest is counted as bytes only.
                pending.clear();
                return;
            }
            const std::size_t size = kHeaderSize + static_cast<std::size_t>(header->length);
            if (pending.size() - at < size) {
                break;
            }
            at += size;
            ++_pictures;
        }
        pending.erase(0, at);
    }

    std::vector<Link> _links;
    std::thread _reader;
    std::atomic<bool> _run{true};
    std::atomic<int64_t> _pictures{0};
    std::atomic<int64_t> _bytes{0};
};

bool portIsFree(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = loopback(port);
    const bool free = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return free;
}

int fail(const std::string& message, const ServerProcess* server = nullptr) {
    std::fprintf(stderr, "stage_stream_cpu: %s\n", message.c_str());
    if (server) {
        std::fprintf(stderr, "%s\n", server->output().c_str());
    }
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::chrono::duration<double> streamWindow = 5s;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--seconds" && i + 1 < argc) {
            streamWindow = std::chrono::duration<double>(std::stod(argv[++i]));
        }
        // Other arguments (make bench's --benchmark_min_time) are not ours.
    }
    const uint16_t ternPort = orla::centralcontrol::wire::kTernSwitchTcpPort;
    if (!portIsFree(ternPort)) {
        return fail("port " + std::to_string(ternPort) +
                    " (where a switched secondary listens) is taken");
    }

    // Free ports are only free until someone binds them: the primary's TCP port is chosen here
    // too, so that it cannot be the remote-call port chosen a moment before.
    const uint16_t rpcPort = freePort(SOCK_STREAM);
    uint16_t tcpPort = freePort(SOCK_STREAM);
    while (tcpPort == rpcPort) {
        tcpPort = freePort(SOCK_STREAM);
    }
    ServerProcess primary;
    if (!primary.start(projectJson(8), {"--rpc-port", std::to_string(rpcPort), "--tcp-port",
                                        std::to_string(tcpPort)})) {
        return fail("the primary did not start", &primary);
    }
    ServerProcess secondary;
    if (!secondary.start(projectJson(8),
                         {"--secondary", "--primary", "127.0.0.1:" + std::to_string(rpcPort)}) ||
        !primary.waitForOutput("joined", 5s)) {
        return fail("the secondary did not join", &secondary);
    }

    const auto idle = corePercent(secondary.pid(), kIdleWindow);

    vireo::ctl::ControlClient controller;
    if (!controller.connectTcp("127.0.0.1", primary.ports().tcp, kAnswerTimeoutMs) ||
        !vireo::server::testing::ternSwitchReachesTheSecondary(controller, secondary)) {
        return fail("the secondary did not follow the tern switch", &secondary);
    }
    Controllers controllers;
    if (!controllers.connect(ternPort, kControllers, 3000ms)) {
        return fail("the secondary's stage stream cannot be reached", &secondary);
    }
    std::this_thread::sleep_for(kSettle);
    const int64_t picturesBefore = controllers.pictures();
    const int64_t bytesBefore = controllers.bytes();
    const auto streaming = corePercent(secondary.pid(), streamWindow);
    const double pictures = static_cast<double>(controllers.pictures() - picturesBefore);
    const double bytes = static_cast<double>(controllers.bytes() - bytesBefore);
    controllers.stop();
    secondary.stop(SIGTERM);
    primary.stop(SIGTERM);

    if (!idle || !streaming) {
        return fail("cannot read the secondary's CPU time");
    }
    const double seconds = streamWindow.count();
    std::printf(
        "stage stream to %d TCP controllers over %.1f s: %.1f pictures/s each, %.0f kB/s "
        "in all\n",
        kControllers, seconds, pictures / seconds / kControllers, bytes / seconds / 1000);
    std::printf("secondary's CPU: idle %.2f %%, streaming %.2f %% of one core\n", *idle,
                *streaming);
    std::printf("stage stream CPU: %.2f %% of one core (aim: under 5 %%)\n", *streaming - *idle);
    return pictures > 0 ? 0 : fail("no stage picture arrived");
}
