/*
 * Forwards SIGINT, SIGTERM and, once watchUserSignal has been called, SIGUSR1 from an async-signal
 * handler to the Qt event loop through a socket pair held in a file-scope array. The handler
 * writes the signal number as one byte into one end. A QSocketNotifier on the other end calls
 * readSignal, which emits the matching Qt signal. The destructor restores the default actions and
 * closes both ends.
 */
#include "signalwatcher.h"

#include <csignal>

#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>

namespace vireo::apps {

namespace {

// The handler writes to index 0, and the notifier watches and reads index 1; both hold -1 before
// construction and after destruction.
int gSignalPipe[2] = {-1, -1};

extern "C" void forwardSignal(int signalNumber) {
    const unsigned char number = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const auto written = ::write(gSignalPipe[0], &number, 1);
}

}  // namespace

SignalWatcher::SignalWatcher(QObject* parent) : QObject(parent) {
    // On failure no notifier is made and no handler is installed, so isWatching reports false and
    // the destructor leaves the signals alone.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gSignalPipe) != 0) {
        return;
    }
    _notifier = new QSocketNotifier(gSignalPipe[1], QSocketNotifier::Read, this);
    connect(_notifier, &QSocketNotifier::activated, this, &SignalWatcher::readSignal);

    struct sigaction action = {};
    action.sa_handler = forwardSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

void SignalWatcher::watchUserSignal() {
    if (!_notifier || _watchingUserSignal) {
        return;
    }
    struct sigaction action = {};
    action.sa_handler = forwardSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    _watchingUserSignal = ::sigaction(SIGUSR1, &action, nullptr) == 0;
}

SignalWatcher::~SignalWatcher() {
    if (_notifier) {
        if (_watchingUserSignal) {
            ::signal(SIGUSR1, SIG_DFL);
        }
        ::signal(SIGINT, SIG_DFL);
        ::signal(SIGTERM, SIG_DFL);
        ::close(gSignalPipe[0]);
        ::close(gSignalPipe[1]);
        gSignalPipe[0] = gSignalPipe[1] = -1;
    }
}

void SignalWatcher::readSignal() {
    unsigned char number = 0;
    if (::read(gSignalPipe[1], &number, 1) != 1) {
        return;
    }
    // Any other byte came from SIGINT or SIGTERM and is passed on with its number.
    if (number == SIGUSR1) {
        Q_EMIT userSignalReceived();
    } else {
        Q_EMIT terminationRequested(number);
    }
}

}  // namespace vireo::apps
