/*
 * Turns bytes from a descriptor into lines for ConsoleCommands. A QSocketNotifier wakes
 * readAvailable on the event loop, which appends characters to _pending, runs the line at each
 * newline and prints the answer to stdout. An overlong line switches on skipping until the next
 * newline. At the end of the input any unfinished last line is run and the notifier is switched
 * off.
 */
#include "showconsole.h"

#include <cerrno>
#include <cstdio>

#include <unistd.h>

#include <QSocketNotifier>

#include <tkspdlog/tklog.h>

namespace vireo::server {

ShowConsole::ShowConsole(host::MediaEngine& engine, host::Assistant* assistant, int fd)
    : _commands(engine, assistant),
      _fd(fd),
      _notifier(std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read)) {
    // Using the notifier as the context object ties the connection's life to the notifier, which
    // this object owns.
    QObject::connect(_notifier.get(), &QSocketNotifier::activated, _notifier.get(),
                     [this] { readAvailable(); });
    print("console: type help for the commands\n");
}

ShowConsole::~ShowConsole() = default;

void ShowConsole::readAvailable() {
    char buffer[4096];
    const ssize_t got = ::read(_fd, buffer, sizeof buffer);
    // An interrupted or would-block read has taken nothing, and the notifier fires again when
    // input is ready.
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
        return;
    }
    if (got <= 0) {
        // The input ended (or broke): nothing more will come, and a notifier left on would
        // fire for ever.
        _notifier->setEnabled(false);
        if (!_pending.empty() && !_skipping) {
            print(_commands.execute(_pending));
        }
        _pending.clear();
        TK_INFO("console: input closed");
        return;
    }
    for (ssize_t i = 0; i < got; ++i) {
        const char c = buffer[i];
        if (c != '\n') {
            if (_skipping) {
                continue;
            }
            // The error is printed once, when _pending reaches kMaxLine. Every further byte up to
            // the newline is dropped, and the newline then clears _skipping without running
            // anything.
            if (_pending.size() == kMaxLine) {
                print("error: line too long, ignored\n");
                _pending.clear();
                _skipping = true;
                continue;
            }
            _pending += c;
            continue;
        }
        if (!_skipping) {
            print(_commands.execute(_pending));
        }
        _pending.clear();
        _skipping = false;
    }
}

void ShowConsole::print(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

}  // namespace vireo::server
