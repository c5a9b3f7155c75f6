/*
 * Runs submitted tasks on up to _size threads, each started by submit only when the idle threads
 * cannot cover the queue. Every thread loops in work(): it waits on _wake for a task or a stop and
 * runs one task at a time outside the lock. It keeps _waiting and _running current, for submit's
 * decision and for waitIdle. shutdown sets _stopping and empties the queue; threads then wake to
 * an empty queue and end, and join collects them. A thread_local pointer marks a pool's own
 * threads, so waitIdle can refuse to wait on itself.
 */
#include "runtime/workerpool.h"

#include <algorithm>
#include <system_error>

#include <tkspdlog/tklog.h>

#include "runtime/guardedtask.h"

namespace vireo::host::detail {

namespace {

// The pool whose worker this thread is, if any.
thread_local const WorkerPool* tCurrentPool = nullptr;

}  // namespace

std::size_t WorkerPool::defaultSize() {
    // One hardware thread gives 2, eight give 4, and 0 (count unknown) gives 2.
    return std::min<std::size_t>(4, std::max<std::size_t>(2, std::thread::hardware_concurrency()));
}

// A size of 0 is raised to 1, so a pool can always start a thread.
WorkerPool::WorkerPool(std::size_t size) : _size(std::max<std::size_t>(size, 1)) {}

WorkerPool::~WorkerPool() {
    shutdown();
    join();
}

bool WorkerPool::submit(Task task, std::string name) {
    std::unique_lock lock(_mutex);
    if (_stopping) {
        lock.unlock();
        TK_DEBUG("worker task '{}' dropped, shutting down", name);
        return false;
    }
    _queue.push_back({std::move(task), std::move(name)});
    // A new thread only when the idle ones cannot take everything queued.
    if (_queue.size() > _waiting && _threads.size() < _size) {
        try {
            _threads.emplace_back([this] { work(); });
        } catch (const std::system_error& e) {
            // The queued task waits for a thread that exists or a later start.
            TK_ERROR("worker pool: cannot start a thread: {}", e.what());
        }
    }
    // A newly started thread sees the queue non-empty in its wait predicate, so it needs no
    // notification of its own.
    _wake.notify_one();
    return true;
}

void WorkerPool::waitIdle() {
    if (onWorker()) {
        TK_WARN("worker pool: a worker task cannot wait for the workers");
        return;
    }
    std::unique_lock lock(_mutex);
    // shutdown also signals _idle, but this returns only when the queue is empty and nothing runs.
    _idle.wait(lock, [this] { return _queue.empty() && _running == 0; });
}

void WorkerPool::shutdown() {
    std::deque<Entry> dropped;
    {
        const std::lock_guard lock(_mutex);
        _stopping = true;
        // The dropped tasks are destroyed when this function returns, after the lock is released.
        dropped.swap(_queue);
    }
    _wake.notify_all();
    _idle.notify_all();
    if (!dropped.empty()) {
        TK_DEBUG("worker pool: {} queued tasks dropped, shutting down", dropped.size());
    }
}

void WorkerPool::join() {
    std::vector<std::thread> threads;
    {
        const std::lock_guard lock(_mutex);
        // Joining happens outside the lock because the exiting threads must take it to leave
        // work().
        threads.swap(_threads);
    }
    for (auto& thread : threads) {
        thread.join();
    }
}

void WorkerPool::work() {
    tCurrentPool = this;
    std::unique_lock lock(_mutex);
    for (;;) {
        ++_waiting;
        _wake.wait(lock, [this] { return _stopping || !_queue.empty(); });
        --_waiting;
        // The queue is empty after a wake only when stopping, so the thread ends here.
        if (_queue.empty()) {
            return;
        }
        Entry entry = std::move(_queue.front());
        _queue.pop_front();
        ++_running;
        lock.unlock();
        runGuarded(entry.task, entry.name);
        // The task's captures go before the pool counts it done.
        entry = {};
        lock.lock();
        --_running;
        if (_queue.empty() && _running == 0) {
            _idle.notify_all();
        }
    }
}

bool WorkerPool::onWorker() const {
    return tCurrentPool == this;
}

}  // namespace vireo::host::detail
