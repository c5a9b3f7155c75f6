#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace vireo {

// The host's run-time service: its thread, timers, worker pool, instance role, and the calls
// and events that cross between media servers.
class IVXRuntime {
public:
    using Task = std::function<void()>;
    // (function name, payload bytes, payload length)
    using RemoteHandler =
        std::function<void(const std::string& name, const uint8_t* payload, std::size_t length)>;
    using EventHandler = std::function<void()>;

    static constexpr int32_t kTimerOnce = 1;
    static constexpr int32_t kTimerEndless = -1;

    virtual ~IVXRuntime() = default;

    // Queues a task for the host thread; tasks run in the order they were posted.
    // file, line and name say who posted it, for the host's diagnostics. A task the runtime
    // will never run (it is shutting down, or goes away with the task queued) is destroyed
    // without being run.
    virtual void post(Task task, const char* file, int line, const char* name) = 0;
    // Runs task after intervalMs, once (kTimerOnce) or repeatedly (kTimerEndless),
    // on the host thread. Returns an id for stopTimer, or -1 when it cannot.
    virtual int32_t startTimer(int32_t intervalMs, Task task, int32_t repeat) = 0;
    virtual void stopTimer(int32_t id) = 0;
    // Runs the task away from the host thread, on a bounded pool of worker threads that the
    // runtime joins when it shuts down. False (the task destroyed unrun) once shutdown began.
    virtual bool runOnWorker(Task task, const char* file, int line, const char* name) = 0;
    virtual bool isPrimaryInstance() const = 0;
    virtual bool isHostThread() const = 0;
    // False once the host has begun shutting down: a caller about to wait for posted work
    // must not start waiting then.
    virtual bool mayRun(const char* file, int line, const char* name) const = 0;

    // Remote calls between media servers. A registered function is called, on a thread of
    // the runtime's choosing, when another media server calls it by name. False when the name
    // is taken (register) or the call cannot leave this machine (call).
    virtual bool registerRemoteFunction(const std::string& name, RemoteHandler handler) = 0;
    virtual void unregisterRemoteFunction(const std::string& name) = 0;
    virtual bool callRemoteFunction(const std::string& name, const std::string& payload) = 0;
    // Events raised inside this media server; one handler per (event, subscriber).
    virtual bool subscribeLocalEvent(const std::string& event, const std::string& subscriber,
                                     EventHandler handler) = 0;
    virtual void unsubscribeLocalEvent(const std::string& event, const std::string& subscriber) = 0;
};

}  // namespace vireo
