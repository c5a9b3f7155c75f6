#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace vireo::server::testing {

// A program run as a child process, its standard output and error going to a log file. The
// destructor kills it if it still runs.
class ChildProcess {
public:
    explicit ChildProcess(std::filesystem::path log) : _log(std::move(log)) {}
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Runs `arguments` (the program first, found on PATH when it names no folder) on `cpu`
    // through taskset when one is given. False when it could not be started.
    bool spawn(const std::vector<std::string>& arguments, std::optional<int> cpu = {});
    // Sends the signal (none when it has exited already) and waits for the exit: the exit
    // status, 128 + the signal that ended it, or -1 when it did not end in time.
    int stop(int signalNumber);
    // Sends the signal and returns at once; false when the process has ended.
    bool signal(int signalNumber);
    // Collects the exit status once the process has ended.
    bool hasExited();
    // Writes to the child's standard input, a pipe of its own (never the test's terminal).
    // False when the child no longer reads it.
    bool writeInput(const std::string& text);
    // Output so far.
    std::string output() const;
    bool waitForOutput(const std::string& text, std::chrono::milliseconds timeout);
    // The child's process id, -1 before spawn().
    pid_t pid() const { return _pid; }

private:
    std::filesystem::path _log;
    pid_t _pid = -1;
    // Our end of the child's standard input, -1 when there is none.
    int _input = -1;
    int _exitStatus = -1;
};

// Waits until something accepts TCP connections on 127.0.0.1:port, or `child` has ended.
bool waitUntilAccepting(uint16_t port, ChildProcess& child, std::chrono::milliseconds timeout);

}  // namespace vireo::server::testing
