#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "childprocess.h"

namespace vireo::server::testing {

// A free port on 127.0.0.1 for the given socket type (SOCK_STREAM or SOCK_DGRAM).
uint16_t freePort(int socketType);

// A project with one group of `programs` programs named "Program 0", "Program 1", ...
// each with `layers` video layers.
std::string projectJson(int programs, int layers = 1);

// vireo-server running as a child process with its own settings and project in a
// temporary folder. The destructor stops it if the test did not.
class ServerProcess {
public:
    struct Ports {
        uint16_t tcp;
        uint16_t udp;
    };

    ServerProcess();
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Lets the next start open the preview window where there is a display; otherwise the
    // server runs --headless.
    void allowPreview() { _preview = true; }
    // Starts the server on fresh ports and waits until TCP accepts (unless the instance is
    // secondary or TCP is closed, where it waits for the start-up log line). Ports named in
    // the extra arguments (--tcp-port, --udp-port) replace the fresh ones. With a `cpu`, the
    // server runs on that CPU alone (through taskset).
    bool start(const std::string& project, std::vector<std::string> extraArguments = {},
               bool tcpOpen = true, std::optional<int> cpu = {});
    // Sends the signal (none when it has exited already) and waits for the exit: the exit
    // status, 128 + the signal that ended it, or -1 when it did not end in time.
    int stop(int signalNumber) { return _process->stop(signalNumber); }
    // Sends the signal without waiting (SIGUSR1: a system restore); false once it has exited.
    bool signal(int signalNumber) { return _process->signal(signalNumber); }
    // Output of the server so far (its log).
    std::string output() const { return _process->output(); }
    // Types a line into the server's console (started with --console).
    bool typeLine(const std::string& line) { return _process->writeInput(line + "\n"); }
    bool waitForOutput(const std::string& text, std::chrono::milliseconds timeout) {
        return _process->waitForOutput(text, timeout);
    }

    // Waits until the server accepts connections on `port` (a port it opens later, such as the
    // tern port); false when it exits first or the time runs out.
    bool waitUntilAccepting(uint16_t port, std::chrono::milliseconds timeout) {
        return testing::waitUntilAccepting(port, *_process, timeout);
    }

    const Ports& ports() const { return _ports; }
    pid_t pid() const { return _process->pid(); }
    const std::filesystem::path& folder() const { return _folder; }

private:
    std::filesystem::path _folder;
    // Made after the folder that holds its log, and gone before the folder is removed.
    std::unique_ptr<ChildProcess> _process;
    Ports _ports{};
    bool _preview = false;
};

}  // namespace vireo::server::testing
