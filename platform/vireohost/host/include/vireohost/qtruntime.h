#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <vireo/ivxruntime.h>

namespace vireo::host {

// IVXRuntime on the Qt event loop. The thread that constructs it is the host thread: it must
// run a Qt event loop (the QCoreApplication main thread) and must also destroy it. Everything
// else may be called from any thread.
class QtRuntime final : public vireo::IVXRuntime {
public:
    explicit QtRuntime(bool primaryInstance = true);
    // Host thread. Shuts down, destroys the posted tasks that have not run, and joins the
    // workers once their running tasks are done.
    ~QtRuntime() override;
    QtRuntime(const QtRuntime&) = delete;
    QtRuntime& operator=(const QtRuntime&) = delete;

    // Dropped (logged at debug) once shutdown has begun. Tasks queued before still run, so a
    // caller already waiting for one is released.
    void post(Task task, const char* file, int line, const char* name) override;
    // repeat is kTimerOnce or kTimerEndless; intervalMs >= 0. The id is positive and valid at
    // once; -1 for bad arguments or once shutdown has begun.
    int32_t startTimer(int32_t intervalMs, Task task, int32_t repeat) override;
    // A timer stopped before it fires never runs its task. Unknown or finished ids are ignored.
    void stopTimer(int32_t id) override;
    bool isPrimaryInstance() const override;
    bool isHostThread() const override;
    bool mayRun(const char* file, int line, const char* name) const override;

    // There is no transport to other media servers yet: registered functions are reached only
    // through receiveRemoteCall, and callRemoteFunction returns false.
    bool registerRemoteFunction(const std::string& name, RemoteHandler handler) override;
    void unregisterRemoteFunction(const std::string& name) override;
    bool callRemoteFunction(const std::string& name, const std::string& payload) override;
    // What a transport calls when another media server calls `name`: the registered function
    // runs on a worker thread. False when nothing is registered under the name, or once
    // shutdown has begun.
    bool receiveRemoteCall(const std::string& name, const std::string& payload);

    bool subscribeLocalEvent(const std::string& event, const std::string& subscriber,
                             EventHandler handler) override;
    void unsubscribeLocalEvent(const std::string& event, const std::string& subscriber) override;
    // Runs the event's subscribers, in subscriber-name order, on the host thread: queued like a
    // post, reaching those still subscribed when it runs.
    void raiseLocalEvent(const std::string& event);

    // Queues the task for the worker pool, whose size is workerCount(). False (task destroyed)
    // once shutdown has begun.
    bool runOnWorker(Task task, const char* file, int line, const char* name) override;
    std::size_t workerCount() const;
    // Blocks until every queued and running worker task has finished. Not from a worker task,
    // which would wait for itself (it returns at once, with a warning).
    void waitForWorkers();
    // From now on mayRun() is false, timers are stopped, posts and worker tasks are refused, and
    // worker tasks still queued are destroyed unrun; running ones finish.
    void beginShutdown();
    bool isShuttingDown() const;
    // Timers started and neither stopped nor finished.
    int activeTimerCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace vireo::host
