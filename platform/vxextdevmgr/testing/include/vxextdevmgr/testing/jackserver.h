#pragma once

// A private JACK server (dummy driver, no real time) for one test process: started under a
// name of its own, made this process's default server, stopped at the end.

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <jack/jack.h>

namespace vx::midi::testing {

class JackServer {
public:
    explicit JackServer(std::string name,
                        std::chrono::milliseconds deadline = std::chrono::seconds(20))
        : _name(std::move(name)) {
        jack_set_error_function([](const char*) {});
        jack_set_info_function([](const char*) {});
        ::setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
        ::setenv("JACK_DEFAULT_SERVER", _name.c_str(), 1);
        std::vector<std::string> args{"jackd", "-n", _name, "--no-realtime", "-d", "dummy", "-r",
                                      "48000", "-p", "256"};
        std::vector<char*> argv;
        for (auto& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        const pid_t parent = ::getpid();
        _pid = ::fork();
        if (_pid == 0) {
            // The server goes with this process even when a test aborts (sanitizer halt).
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != parent) {
                ::_exit(1);
            }
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            ::execvp("jackd", argv.data());
            ::_exit(errno == ENOENT ? kNotInstalled : 1);
        }
        if (_pid < 0) {
            return;
        }
        // Ready once a client can connect; a poll with a deadline, since jackd gives no signal.
        const auto until = std::chrono::steady_clock::now() + deadline;
        while (std::chrono::steady_clock::now() < until && running()) {
            jack_status_t status{};
            if (jack_client_t* client = jack_client_open("readiness", JackNoStartServer, &status)) {
                jack_client_close(client);
                _ready = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    ~JackServer() {
        if (_pid <= 0) {
            return;
        }
        ::kill(_pid, SIGTERM);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            if (::waitpid(_pid, nullptr, WNOHANG) == _pid) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ::kill(_pid, SIGKILL);
        ::waitpid(_pid, nullptr, 0);
    }

    JackServer(const JackServer&) = delete;
    JackServer& operator=(const JackServer&) = delete;

    bool ready() const { return _ready; }
    // False when there is no jackd to start: the tests skip rather than fail.
    bool installed() const { return _installed; }
    const std::string& name() const { return _name; }

private:
    bool running() {
        if (_pid <= 0) {
            return false;
        }
        int status = 0;
        if (::waitpid(_pid, &status, WNOHANG) != _pid) {
            return true;
        }
        _installed = !(WIFEXITED(status) && WEXITSTATUS(status) == kNotInstalled);
        _pid = -1;
        return false;
    }

    static constexpr int kNotInstalled = 127;

    std::string _name;
    pid_t _pid = -1;
    bool _ready = false;
    bool _installed = true;
};

// A server name no other process uses: tests run in parallel and a developer may run a server.
inline std::string uniqueJackServerName(const std::string& stem) {
    return stem + "-" + std::to_string(::getpid());
}

}  // namespace vx::midi::testing
