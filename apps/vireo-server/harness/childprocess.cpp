/*
 * Runs a program as a child process through posix_spawnp, with its standard output and error in a
 * log file and its standard input a pipe this object holds. A pid of -1 means no live child:
 * hasExited() sets it when waitpid reaps the child and keeps the exit status, and stop() and
 * signal() check it before signalling. stop() signals, then polls hasExited() every 20 ms for up
 * to 10 s before using SIGKILL. waitForOutput() and waitUntilAccepting() are polling loops that
 * stop early once the child has ended.
 */
#include "childprocess.h"

#include <cerrno>
#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vireoctl/controlclient.h>

extern char** environ;

namespace vireo::server::testing {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kStopTimeout = std::chrono::seconds(10);
constexpr auto kPollInterval = std::chrono::milliseconds(20);

}  // namespace

// stop(SIGKILL) waits for the exit, so the child is reaped before the log's owner removes its
// folder.
ChildProcess::~ChildProcess() {
    if (_pid > 0) {
        stop(SIGKILL);
    }
    if (_input >= 0) {
        ::close(_input);
    }
}

bool ChildProcess::spawn(const std::vector<std::string>& arguments, std::optional<int> cpu) {
    std::vector<std::string> command;
    if (cpu) {
        command = {"taskset", "--cpu-list", std::to_string(*cpu)};
    }
    command.insert(command.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& argument : command) {
        // argv points into the strings of `command`, so `command` must stay alive until
        // posix_spawnp has returned.
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    // Standard input is a pipe that only this object writes: a child never reads the test's
    // terminal, and a test may type into the child.
    int input[2];
    // Both ends are close-on-exec, so the write end never reaches the child; the dup2 onto
    // standard input makes a descriptor without that flag, which the child keeps.
    if (::pipe2(input, O_CLOEXEC) != 0) {
        return false;
    }
    // A second spawn drops the previous child's input pipe.
    if (_input >= 0) {
        ::close(_input);
    }
    _input = input[1];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    const std::string log = _log.string();
    // The child opens the log itself, truncating it, so each spawn starts with an empty log.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // This must come after the open so that standard error joins the log file.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    // taskset replaces itself with the program, so the child's pid stays the program's.
    const int spawned = posix_spawnp(&_pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    // On failure the new write end stays in _input, but there is no pid to signal.
    if (spawned != 0) {
        _pid = -1;
        return false;
    }
    // Clears the previous child's status so that nothing stale is reported.
    _exitStatus = -1;
    return true;
}

bool ChildProcess::signal(int signalNumber) {
    // hasExited() runs first so that a reaped pid is never signalled.
    return _pid > 0 && !hasExited() && ::kill(_pid, signalNumber) == 0;
}

int ChildProcess::stop(int signalNumber) {
    if (_pid > 0) {
        ::kill(_pid, signalNumber);
    }
    const auto deadline = Clock::now() + kStopTimeout;
    while (Clock::now() < deadline) {
        // With no live child this returns the stored status on the first pass.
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

bool ChildProcess::hasExited() {
    int status = 0;
    if (_pid > 0 && ::waitpid(_pid, &status, WNOHANG) == _pid) {
        _pid = -1;
        // A child ended by SIGTERM (15) gives 143.
        _exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return _pid <= 0;
}

bool ChildProcess::writeInput(const std::string& text) {
    // A child that has gone would otherwise end the test with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    std::size_t written = 0;
    // Repeats until every byte is written, because write may take only part of the text.
    while (_input >= 0 && written < text.size()) {
        const ssize_t n = ::write(_input, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return _input >= 0;
}

std::string ChildProcess::output() const {
    // Reads the whole log again on each call.
    std::ifstream in(_log);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool ChildProcess::waitForOutput(const std::string& text, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
        if (output().find(text) != std::string::npos) {
            return true;
        }
        // The log is checked before the exit, so text written just before the child ended still
        // counts.
        if (hasExited()) {
            return false;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    return false;
}

bool waitUntilAccepting(uint16_t port, ChildProcess& child, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    // Each try uses a new client with a 200 ms connect timeout.
    while (Clock::now() < deadline && !child.hasExited()) {
        ctl::ControlClient probe;
        if (probe.connectTcp("127.0.0.1", port, 200)) {
            return true;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    return false;
}

}  // namespace vireo::server::testing
