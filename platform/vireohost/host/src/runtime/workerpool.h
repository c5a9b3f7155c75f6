#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vireo::host::detail {

// A fixed number of worker threads fed by one queue. Threads start as work arrives (never more
// than the pool's size) and stay until the pool is shut down.
class WorkerPool {
public:
    using Task = std::function<void()>;

    // min(4, max(2, hardware threads)): enough for the runtime's occasional jobs, without
    // claiming a big machine.
    static std::size_t defaultSize();

    explicit WorkerPool(std::size_t size);
    // Shuts down and joins.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    std::size_t size() const { return _size; }
    // Queues the task. False, with the task destroyed unrun, once shut down.
    bool submit(Task task, std::string name);
    // Blocks until every queued and running task has finished. Called from a worker it would
    // wait for itself: it logs a warning and returns at once.
    void waitIdle();
    // Refuses new tasks and destroys the queued ones unrun (on the calling thread, outside the
    // pool's lock); running tasks go on. The threads end once they are done.
    void shutdown();
    // After shutdown: waits for the running tasks and joins the threads. Not from a worker.
    void join();

private:
    struct Entry {
        Task task;
        std::string name;
    };

    void work();
    bool onWorker() const;

    const std::size_t _size;
    std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _idle;
    std::deque<Entry> _queue;
    std::vector<std::thread> _threads;
    std::size_t _waiting = 0;
    std::size_t _running = 0;
    bool _stopping = false;
};

}  // namespace vireo::host::detail
