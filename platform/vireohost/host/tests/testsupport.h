#pragma once

#include <chrono>
#include <functional>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace vireo::host::testing {

// Runs the host thread's event loop until condition() holds or the deadline passes; returns
// whether it holds. A ticking timer keeps the loop waking up to re-check.
inline bool waitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds deadline = std::chrono::seconds(5)) {
    QTimer tick;
    tick.start(5);
    const QDeadlineTimer until(static_cast<qint64>(deadline.count()));
    while (!condition()) {
        if (until.hasExpired()) {
            return condition();
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

}  // namespace vireo::host::testing
