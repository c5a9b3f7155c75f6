#pragma once

#include <QObject>

class QSocketNotifier;

namespace vireo::apps {

// Turns SIGINT and SIGTERM into a Qt signal on the event loop, where it is safe
// to shut down (a signal handler may only write to a pipe).
class SignalWatcher : public QObject {
    Q_OBJECT
public:
    explicit SignalWatcher(QObject* parent = nullptr);
    ~SignalWatcher() override;

    bool isWatching() const { return _notifier != nullptr; }

Q_SIGNALS:
    void terminationRequested(int signalNumber);

private:
    void readSignal();

    QSocketNotifier* _notifier = nullptr;
};

}  // namespace vireo::apps
