/*
 * Runs a task over and over on one background thread, with a wait between passes that stop() can
 * cut short. start() and stop() move the std::thread out of the object under the mutex (through
 * takeThread) and join it only after releasing the lock, because the loop takes the same lock
 * between passes. The loop drops the lock while the task runs and waits on the condition variable
 * with the flag as its predicate.
 */
#include "core/periodicthread.h"

#include <system_error>

#include <tkspdlog/guarded.h>
#include <tkspdlog/tklog.h>

namespace orla::centralcontrol {

PeriodicThread::~PeriodicThread() {
    stop();
}

bool PeriodicThread::start(std::chrono::milliseconds interval, std::function<void()> task) {
    std::thread finished;
    {
        std::lock_guard lock(_mutex);
        if (_run) {
            return true;
        }
        // With _run false, any thread object still held belongs to a loop already told to stop, so
        // it is taken out here to be joined before a new one is made.
        finished = takeThread();
    }
    // A thread told to stop earlier is collected outside the lock: its loop takes the lock
    // on its way out.
    if (finished.joinable()) {
        finished.join();
    }
    std::lock_guard lock(_mutex);
    if (_run || _thread.joinable()) {
        return _run;  // another caller started it meanwhile, or it stopped itself and waits
    }
    try {
        // _run is set before the thread exists so the loop's first check sees true; the catch puts
        // it back when std::thread's constructor throws.
        _run = true;
        _thread = std::thread([this, interval, task = std::move(task)] { loop(interval, task); });
    } catch (const std::system_error& e) {
        _run = false;
        TK_ERROR("{}: cannot start a thread: {}", _name, e.what());
        return false;
    }
    return true;
}

void PeriodicThread::stop() {
    std::thread finished;
    {
        std::lock_guard lock(_mutex);
        _run = false;
        finished = takeThread();
    }
    _wake.notify_all();
    if (finished.joinable()) {
        finished.join();
    }
}

bool PeriodicThread::running() const {
    std::lock_guard lock(_mutex);
    return _run;
}

std::thread PeriodicThread::takeThread() {
    // Called from the task itself, the object stays in place, because joining it would make the
    // thread wait on itself.
    if (_thread.get_id() == std::this_thread::get_id()) {
        return {};
    }
    return std::move(_thread);
}

void PeriodicThread::loop(std::chrono::milliseconds interval, const std::function<void()>& task) {
    std::unique_lock lock(_mutex);
    while (_run) {
        lock.unlock();
        TK::callGuarded(_name, task);
        lock.lock();
        // The predicate covers spurious wakeups and a stop() that cleared the flag before this
        // wait began, so the wait returns at once instead of sleeping a full interval.
        _wake.wait_for(lock, interval, [this] { return !_run; });
    }
}

}  // namespace orla::centralcontrol
