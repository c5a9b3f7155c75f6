#pragma once

#include <memory>
#include <string>

#include "consolecommands.h"

class QSocketNotifier;

namespace vireo::server {

// Reads the operator's commands from a file descriptor (standard input) on the Qt event loop,
// so each runs on the host thread like every other change of the show, and writes the answers
// to standard output. Lines are carried out as they are completed; at the end of the input the
// console falls silent and the server goes on serving.
class ShowConsole {
public:
    ShowConsole(host::MediaEngine& engine, host::Assistant* assistant, int fd);
    ~ShowConsole();
    ShowConsole(const ShowConsole&) = delete;
    ShowConsole& operator=(const ShowConsole&) = delete;

    // A line longer than this is refused whole, so a stuck writer cannot grow the buffer.
    static constexpr std::size_t kMaxLine = 4096;

private:
    void readAvailable();
    static void print(const std::string& text);

    ConsoleCommands _commands;
    const int _fd;
    std::unique_ptr<QSocketNotifier> _notifier;
    std::string _pending;
    bool _skipping = false;
};

}  // namespace vireo::server
