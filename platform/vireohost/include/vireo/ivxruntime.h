#pragma once

#include <cstdint>
#include <functional>

namespace vireo {

// The host's run-time service: its thread, timers and instance role.
class IVXRuntime {
public:
    using Task = std::function<void()>;

    static constexpr int32_t kTimerOnce = 1;
    static constexpr int32_t kTimerEndless = -1;

    virtual ~IVXRuntime() = default;

    // Queues a task for the host thread; tasks run in the order they were posted.
    // file, line and name say who posted it, for the host's diagnostics.
    virtual void post(Task task, const char* file, int line, const char* name) = 0;
    // Runs task after intervalMs, once (kTimerOnce) or repeatedly (kTimerEndless),
    // on the host thread. Returns an id for stopTimer, or -1 when it cannot.
    virtual int32_t startTimer(int32_t intervalMs, Task task, int32_t repeat) = 0;
    virtual void stopTimer(int32_t id) = 0;
    virtual bool isPrimaryInstance() const = 0;
    virtual bool isHostThread() const = 0;
    // False once the host has begun shutting down: a caller about to wait for
    // posted work must not start waiting then.
    virtual bool mayRun(const char* file, int line, const char* name) const = 0;
};

}  // namespace vireo
