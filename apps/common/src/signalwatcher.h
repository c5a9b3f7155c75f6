#pragma once

#include <QObject>

class QSocketNotifier;

namespace vireo::apps {

// Turns SIGINT and SIGTERM (and on request SIGUSR1) into a Qt signal on the event loop, where it is
// safe to shut down (a signal handler may only write to a pipe).
class SignalWatcher : public QObject {
    Q_OBJECT
public:
    explicit SignalWatcher(QObject* parent = nullptr);
    ~SignalWatcher() override;

    bool isWatching() const { return _notifier != nullptr; }
    // Also turns SIGUSR1 into userSignalReceived (by default SIGUSR1 keeps its default action,
    // which ends the process).
    void watchUserSignal();

Q_SIGNALS:
    void terminationRequested(int signalNumber);
    void userSignalReceived();

private:
    void readSignal();

    QSocketNotifier* _notifier = nullptr;
    bool _watchingUserSignal = false;
};

}  // namespace vireo::apps
