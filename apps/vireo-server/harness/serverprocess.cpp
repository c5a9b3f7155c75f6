#include "serverprocess.h"

#include <algorithm>
#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vireoctl/controlclient.h>

extern char** environ;

namespace vireo::server::testing {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kStartTimeout = std::chrono::seconds(10);
constexpr auto kPollInterval = std::chrono::milliseconds(20);

}  // namespace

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

std::string projectJson(int programs) {
    std::ostringstream json;
    json << R"({"groups": [{"name": "Test group", "programs": [)";
    for (int i = 0; i < programs; ++i) {
        json << (i ? "," : "") << R"({"name": "Program )" << i
             << R"(", "layers": [{"name": "Clip", "kind": "video", "durationMs": 60000}]})";
    }
    json << "]}]}";
    return json.str();
}

ServerProcess::ServerProcess() {
    static int counter = 0;
    _folder = std::filesystem::temp_directory_path() /
              ("vireo-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    std::filesystem::create_directories(_folder);
}

ServerProcess::~ServerProcess() {
    if (_pid > 0) {
        stop(SIGKILL);
    }
    std::error_code ignored;
    std::filesystem::remove_all(_folder, ignored);
}

bool ServerProcess::start(const std::string& project, std::vector<std::string> extraArguments,
                          bool tcpOpen) {
    _ports = {freePort(SOCK_STREAM), freePort(SOCK_DGRAM)};
    const auto settings = _folder / "settings.ini";
    const auto projectFile = _folder / "project.json";
    std::ofstream(settings) << "[CentralInfo]\nTcpOpen=" << (tcpOpen ? 1 : 0)
                            << "\nTcpPort=" << _ports.tcp << "\nUdpOpen=1\nUdpPort=" << _ports.udp
                            << "\n";
    std::ofstream(projectFile) << project;

    std::vector<std::string> arguments{VIREO_SERVER_BINARY, "--project", projectFile.string(),
                                       "--settings", settings.string()};
    arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
    std::vector<char*> argv;
    for (auto& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string log = (_folder / "server.log").string();
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    const int spawned = posix_spawn(&_pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        _pid = -1;
        return false;
    }

    const bool secondary = std::find(extraArguments.begin(), extraArguments.end(), "--secondary") !=
                           extraArguments.end();
    if (secondary || !tcpOpen) {
        return waitForOutput("instance: TCP", kStartTimeout);
    }
    const auto deadline = Clock::now() + kStartTimeout;
    while (Clock::now() < deadline && !hasExited()) {
        ctl::ControlClient probe;
        if (probe.connectTcp("127.0.0.1", _ports.tcp, 200)) {
            return waitForOutput("instance: TCP", kStartTimeout);
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    return false;
}

int ServerProcess::stop(int signalNumber) {
    if (_pid > 0) {
        ::kill(_pid, signalNumber);
    }
    const auto deadline = Clock::now() + kStartTimeout;
    while (Clock::now() < deadline) {
        if (hasExited()) {
            return _exitStatus;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    ::kill(_pid, SIGKILL);
    ::waitpid(_pid, nullptr, 0);
    _pid = -1;
    return -1;
}

bool ServerProcess::hasExited() {
    int status = 0;
    if (_pid > 0 && ::waitpid(_pid, &status, WNOHANG) == _pid) {
        _pid = -1;
        _exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return _pid <= 0;
}

std::string ServerProcess::output() const {
    std::ifstream in(_folder / "server.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool ServerProcess::waitForOutput(const std::string& text, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
        if (output().find(text) != std::string::npos) {
            return true;
        }
        if (hasExited()) {
            return false;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    return false;
}

}  // namespace vireo::server::testing
