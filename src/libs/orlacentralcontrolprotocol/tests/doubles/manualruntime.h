#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <vireo/ivxruntime.h>

namespace orla::centralcontrol::testing {

// A host runtime driven by the test: the test's thread is the host thread,
// posted tasks wait until runPending(), and time moves only with advance().
// Work for the worker pool waits until runWorkers(), on a thread of its own.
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
    bool runOnWorker(Task task, const char*, int, const char*) override {
        std::lock_guard lock(_mutex);
        _workerTasks.push_back(std::move(task));
        return true;
    }
    bool isPrimaryInstance() const override { return _primary; }
    bool isHostThread() const override { return std::this_thread::get_id() == _hostThread; }
    bool mayRun(const char*, int, const char*) const override { return !refusing; }
    // Remote functions and local events are kept as a runtime keeps them; remote calls are
    // recorded and reach another machine only when the test says one listens.
    bool registerRemoteFunction(const std::string& name, RemoteHandler handler) override {
        std::lock_guard lock(_mutex);
        return !name.empty() && handler && _remote.emplace(name, std::move(handler)).second;
    }
    void unregisterRemoteFunction(const std::string& name) override {
        std::lock_guard lock(_mutex);
        _remote.erase(name);
    }
    bool callRemoteFunction(const std::string& name, const std::string& payload) override {
        std::lock_guard lock(_mutex);
        _remoteCalls.emplace_back(name, payload);
        return peerListens;
    }
    bool subscribeLocalEvent(const std::string& event, const std::string& subscriber,
                             EventHandler handler) override {
        std::lock_guard lock(_mutex);
        return !event.empty() && !subscriber.empty() && handler &&
               _events.emplace(std::make_pair(event, subscriber), std::move(handler)).second;
    }
    void unsubscribeLocalEvent(const std::string& event, const std::string& subscriber) override {
        std::lock_guard lock(_mutex);
        _events.erase({event, subscriber});
    }

    // What callRemoteFunction answers: whether another machine took the call.
    std::atomic<bool> peerListens{false};

    // As another machine calling `name` here: runs its function on this thread. False when
    // nothing is registered under the name.
    bool deliverRemoteCall(const std::string& name, const std::string& payload) {
        RemoteHandler handler;
        {
            std::lock_guard lock(_mutex);
            const auto it = _remote.find(name);
            if (it == _remote.end()) {
                return false;
            }
            handler = it->second;
        }
        handler(name, reinterpret_cast<const uint8_t*>(payload.data()), payload.size());
        return true;
    }
    // Runs the event's subscribers on this thread; returns how many ran.
    int raiseLocalEvent(const std::string& event) {
        std::vector<EventHandler> handlers;
        {
            std::lock_guard lock(_mutex);
            for (const auto& [key, handler] : _events) {
                if (key.first == event) {
                    handlers.push_back(handler);
                }
            }
        }
        for (const auto& handler : handlers) {
            handler();
        }
        return static_cast<int>(handlers.size());
    }
    std::vector<std::string> remoteFunctions() const {
        std::lock_guard lock(_mutex);
        std::vector<std::string> names;
        for (const auto& entry : _remote) {
            names.push_back(entry.first);
        }
        return names;
    }
    std::vector<std::pair<std::string, std::string>> localSubscriptions() const {
        std::lock_guard lock(_mutex);
        std::vector<std::pair<std::string, std::string>> keys;
        for (const auto& entry : _events) {
            keys.push_back(entry.first);
        }
        return keys;
    }
    // (name, payload) of every remote call, oldest first.
    std::vector<std::pair<std::string, std::string>> remoteCalls() const {
        std::lock_guard lock(_mutex);
        return _remoteCalls;
    }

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

    // Runs the work queued for the worker pool on another thread, as a pool would, and waits
    // for it; then runs what it posted to the host thread.
    void runWorkers() {
        std::deque<Task> work;
        {
            std::lock_guard lock(_mutex);
            work.swap(_workerTasks);
        }
        std::thread worker([&work] {
            for (Task& task : work) {
                task();
            }
        });
        worker.join();
        runPending();
    }
    std::size_t queuedWorkers() const {
        std::lock_guard lock(_mutex);
        return _workerTasks.size();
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
    std::deque<Task> _workerTasks;
    std::map<int32_t, Timer> _timers;
    int32_t _lastTimerId = 0;
    int64_t _nowMs = 0;
    std::map<std::string, RemoteHandler> _remote;
    std::map<std::pair<std::string, std::string>, EventHandler> _events;
    std::vector<std::pair<std::string, std::string>> _remoteCalls;
};

}  // namespace orla::centralcontrol::testing
