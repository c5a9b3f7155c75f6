#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include <vireo/ivxruntime.h>

namespace orla::centralcontrol::testing {

// A host runtime driven by the test: the test's thread is the host thread,
// posted tasks wait until runPending(), and time moves only with advance().
// It has no workers: runOnWorker refuses.
class ManualRuntime final : public vireo::IVXRuntime {
public:
    explicit ManualRuntime(bool primary = true) : _primary(primary) {}

    void post(Task task, const char*, int, const char*) override {
        {
            std::lock_guard lock(_mutex);
            _tasks.push_back(std::move(task));
        }
        _posted.notify_all();
    }
    int32_t startTimer(int32_t intervalMs, Task task, int32_t repeat) override {
        std::lock_guard lock(_mutex);
        const int32_t id = ++_lastTimerId;
        _timers[id] = {_nowMs + intervalMs, intervalMs, repeat, std::move(task)};
        return id;
    }
    void stopTimer(int32_t id) override {
        std::lock_guard lock(_mutex);
        _timers.erase(id);
    }
    bool runOnWorker(Task, const char*, int, const char*) override { return false; }
    bool isPrimaryInstance() const override { return _primary; }
    bool isHostThread() const override { return std::this_thread::get_id() == _hostThread; }
    bool mayRun(const char*, int, const char*) const override { return !refusing; }
    bool registerRemoteFunction(const std::string&, RemoteHandler) override { return false; }
    void unregisterRemoteFunction(const std::string&) override {}
    bool callRemoteFunction(const std::string&, const std::string&) override { return false; }
    bool subscribeLocalEvent(const std::string&, const std::string&, EventHandler) override {
        return false;
    }
    void unsubscribeLocalEvent(const std::string&, const std::string&) override {}

    // As a runtime that is shutting down: mayRun() answers false.
    std::atomic<bool> refusing{false};

    // Waits until `count` tasks are queued (posted from other threads).
    bool waitForQueued(std::size_t count, std::chrono::milliseconds timeout) {
        std::unique_lock lock(_mutex);
        return _posted.wait_for(lock, timeout, [&] { return _tasks.size() >= count; });
    }
    // Destroys the queued tasks unrun, as a runtime that goes away with work queued.
    void dropPending() {
        std::deque<Task> dropped;
        {
            std::lock_guard lock(_mutex);
            dropped.swap(_tasks);
        }
    }

    // Runs queued tasks, including tasks they queue, until none is left.
    void runPending() {
        for (;;) {
            Task next;
            {
                std::lock_guard lock(_mutex);
                if (_tasks.empty()) {
                    return;
                }
                next = std::move(_tasks.front());
                _tasks.pop_front();
            }
            next();
        }
    }

    // Moves the clock forward, firing due timers in time order, then runs posted tasks.
    void advance(int64_t ms) {
        const int64_t until = _nowMs + ms;
        for (;;) {
            Task due;
            {
                std::lock_guard lock(_mutex);
                auto first = _timers.end();
                for (auto it = _timers.begin(); it != _timers.end(); ++it) {
                    if (it->second.dueMs <= until &&
                        (first == _timers.end() || it->second.dueMs < first->second.dueMs)) {
                        first = it;
                    }
                }
                if (first == _timers.end()) {
                    break;
                }
                _nowMs = first->second.dueMs;
                due = first->second.task;
                if (first->second.repeat == kTimerOnce) {
                    _timers.erase(first);
                } else {
                    first->second.dueMs += first->second.intervalMs;
                }
            }
            due();
            runPending();
        }
        _nowMs = until;
        runPending();
    }

    std::size_t activeTimers() const {
        std::lock_guard lock(_mutex);
        return _timers.size();
    }

private:
    struct Timer {
        int64_t dueMs;
        int32_t intervalMs;
        int32_t repeat;
        Task task;
    };

    const bool _primary;
    const std::thread::id _hostThread = std::this_thread::get_id();
    mutable std::mutex _mutex;
    std::condition_variable _posted;
    std::deque<Task> _tasks;
    std::map<int32_t, Timer> _timers;
    int32_t _lastTimerId = 0;
    int64_t _nowMs = 0;
};

}  // namespace orla::centralcontrol::testing
