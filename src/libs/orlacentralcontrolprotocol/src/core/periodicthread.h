#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace orla::centralcontrol {

// A thread that runs a task, then waits an interval, until it is stopped. Its owner must not
// be destroyed from inside the task (the thread cannot join itself), so the task must never
// hold the last reference to its owner.
class PeriodicThread {
public:
    explicit PeriodicThread(const char* name) : _name(name) {}
    // Stops the thread and waits for it.
    ~PeriodicThread();
    PeriodicThread(const PeriodicThread&) = delete;
    PeriodicThread& operator=(const PeriodicThread&) = delete;

    // Starts the thread unless it runs. False, with an error logged, when no thread could be
    // created.
    bool start(std::chrono::milliseconds interval, std::function<void()> task);
    // Ends the thread after its current pass and waits for it. Called from the task itself it
    // only ends the loop; the thread is collected by the next start(), stop() or the
    // destructor.
    void stop();
    bool running() const;

private:
    void loop(std::chrono::milliseconds interval, const std::function<void()>& task);
    // Takes the thread object out, unless it is the calling thread's own.
    std::thread takeThread();

    const char* const _name;
    // Guards the flag and the thread object only; never held while joining or running the task.
    mutable std::mutex _mutex;
    std::condition_variable _wake;
    bool _run = false;
    std::thread _thread;
};

}  // namespace orla::centralcontrol
