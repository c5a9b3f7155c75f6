#include "runtime/hosttaskqueue.h"

#include <QMetaObject>
#include <QObject>

#include "runtime/guardedtask.h"

namespace vireo::host::detail {

HostTaskQueue::HostTaskQueue(QObject* context) : _context(context) {}

bool HostTaskQueue::push(Task task, std::string name) {
    const std::lock_guard lock(_mutex);
    if (_closed) {
        return false;
    }
    _tasks.push_back({std::move(task), std::move(name)});
    // Under the lock, so close() cannot return (and the context go) while this still uses it.
    QMetaObject::invokeMethod(
        _context, [this] { runNext(); }, Qt::QueuedConnection);
    return true;
}

void HostTaskQueue::close() {
    std::deque<Entry> dropped;
    {
        const std::lock_guard lock(_mutex);
        _closed = true;
        dropped.swap(_tasks);
    }
    // A task's captures may post again on their way out; the lock is free by then.
}

void HostTaskQueue::runNext() {
    Entry entry;
    {
        const std::lock_guard lock(_mutex);
        if (_tasks.empty()) {
            return;
        }
        entry = std::move(_tasks.front());
        _tasks.pop_front();
    }
    runGuarded(entry.task, entry.name);
}

}  // namespace vireo::host::detail
