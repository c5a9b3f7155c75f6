/*
 * Starts vireo-server in a temporary folder of its own, with a settings.ini and a project.json
 * written there and fresh loopback ports, then waits until its log reports it ready. freePort()
 * binds port 0 and reads the port the kernel gave; the socket is then closed, so another process
 * may take that port before the server binds it. projectJson() builds one group of programs, each
 * with video layers. ServerProcess owns a ChildProcess that logs to server.log in the folder; the
 * child is killed before the folder is removed.
 */
#include "serverprocess.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vireo::server::testing {

namespace {

constexpr auto kStartTimeout = std::chrono::seconds(10);

}  // namespace

// Returns 0 when the socket cannot be bound or named.
uint16_t freePort(int socketType) {
    const int fd = ::socket(AF_INET, socketType, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    uint16_t port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

// projectJson(1, 2) gives one program, "Program 0", with layers "Clip 0" and "Clip 1", each 60000
// ms of video.
std::string projectJson(int programs, int layers) {
    std::ostringstream json;
    json << R"({"groups": [{"name": "Test group", "programs": [)";
    for (int i = 0; i < programs; ++i) {
        json << (i ? "," : "") << R"({"name": "Program )" << i << R"(", "layers": [)";
        for (int layer = 0; layer < layers; ++layer) {
            json << (layer ? "," : "") << R"({"name": "Clip )" << layer
                 << R"(", "kind": "video", "durationMs": 60000})";
        }
        json << "]}";
    }
    json << "]}]}";
    return json.str();
}

ServerProcess::ServerProcess() {
    static int counter = 0;
    // The pid and the counter keep the folders of all objects in this process apart.
    _folder = std::filesystem::temp_directory_path() /
              ("vireo-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    std::filesystem::create_directories(_folder);
    _process = std::make_unique<ChildProcess>(_folder / "server.log");
}

ServerProcess::~ServerProcess() {
    // The child is killed first, so the server no longer writes into the folder while it is
    // removed.
    _process.reset();
    std::error_code ignored;
    std::filesystem::remove_all(_folder, ignored);
}

bool ServerProcess::start(const std::string& project, std::vector<std::string> extraArguments,
                          bool tcpOpen, std::optional<int> cpu) {
    // Every start takes new ports: TCP from a stream socket, UDP from a datagram socket.
    _ports = {freePort(SOCK_STREAM), freePort(SOCK_DGRAM)};
    const auto settings = _folder / "settings.ini";
    const auto projectFile = _folder / "project.json";
    std::ofstream(settings) << "[CentralInfo]\nTcpOpen=" << (tcpOpen ? 1 : 0)
                            << "\nTcpPort=" << _ports.tcp << "\nUdpOpen=1\nUdpPort=" << _ports.udp
                            << "\n";
    std::ofstream(projectFile) << project;

    // Ports given on the command line win over the settings file's, in the server and here.
    for (std::size_t i = 0; i + 1 < extraArguments.size(); ++i) {
        // A flag with no value after it is ignored, because the loop stops before the last
        // argument.
        if (extraArguments[i] == "--tcp-port") {
            _ports.tcp = static_cast<uint16_t>(std::stoi(extraArguments[i + 1]));
        } else if (extraArguments[i] == "--udp-port") {
            _ports.udp = static_cast<uint16_t>(std::stoi(extraArguments[i + 1]));
        }
    }
    std::vector<std::string> arguments{VIREO_SERVER_BINARY, "--project", projectFile.string(),
                                       "--settings", settings.string()};
    if (!_preview) {
        arguments.push_back("--headless");
    }
    arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
    if (!_process->spawn(arguments, cpu)) {
        return false;
    }
    const bool secondary = std::find(extraArguments.begin(), extraArguments.end(), "--secondary") !=
                           extraArguments.end();
    // A secondary opens no TCP port until a tern switch, and tcpOpen false opens none, so only a
    // primary with TCP open waits for a connection.
    if (!secondary && tcpOpen &&
        !testing::waitUntilAccepting(_ports.tcp, *_process, kStartTimeout)) {
        return false;
    }
    // Every start ends by waiting up to 10 s for "instance: TCP" in the log.
    return _process->waitForOutput("instance: TCP", kStartTimeout);
}

}  // namespace vireo::server::testing
