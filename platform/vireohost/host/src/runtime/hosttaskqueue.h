#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <string>

class QObject;

namespace vireo::host::detail {

// The queue of tasks posted to the host thread. Tasks run on the context object's thread, one
// per turn of its event loop, in the order they were pushed. The queue owns the tasks until
// they run, so closing it destroys those left.
class HostTaskQueue {
public:
    using Task = std::function<void()>;

    // context must outlive every push; close the queue before destroying it.
    explicit HostTaskQueue(QObject* context);
    HostTaskQueue(const HostTaskQueue&) = delete;
    HostTaskQueue& operator=(const HostTaskQueue&) = delete;

    // False, with the task destroyed unrun, once closed.
    bool push(Task task, std::string name);
    // Refuses further tasks and destroys the queued ones unrun, on the calling thread.
    void close();

private:
    struct Entry {
        Task task;
        std::string name;
    };

    // Context thread.
    void runNext();

    QObject* const _context;
    std::mutex _mutex;
    std::deque<Entry> _tasks;
    bool _closed = false;
};

}  // namespace vireo::host::detail
