#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <vireo/ivxruntime.h>

namespace vireo::host {

// Where a runtime listens for remote calls and, on a secondary, where its primary listens.
struct RemoteCallOptions {
    // The inbox: loopback unless the host is told otherwise.
    std::string bindHost = "127.0.0.1";
    // 0: any free port (see QtRuntime::remoteCallPort).
    uint16_t port = 0;
    // Set on a secondary only: the primary's inbox.
    std::string primaryHost;
    uint16_t primaryPort = 0;
    // How often a secondary tells its primary where it listens, so that a primary that
    // (re)starts after it learns of it within this time.
    int32_t helloIntervalMs = 1000;
};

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

    // Remote calls travel over ZeroMQ once startRemoteCalls succeeded (docs/multimachine.md).
    // A call goes to every peer: a primary's secondaries, a secondary's primary.
    bool registerRemoteFunction(const std::string& name, RemoteHandler handler) override;
    void unregisterRemoteFunction(const std::string& name) override;
    // Never waits. True when at least one peer with a live connection took the call; false
    // before startRemoteCalls, once shutdown has begun, or when every peer is away (the call
    // is then dropped, not kept for later).
    bool callRemoteFunction(const std::string& name, const std::string& payload) override;
    // Host thread. Opens the inbox and, on a secondary, the way to the primary. False (logged)
    // when the inbox cannot be bound; remote calls stay off then.
    bool startRemoteCalls(const RemoteCallOptions& options);
    // Host thread. Closes every remote-call socket; also done by the destructor.
    void stopRemoteCalls();
    // The inbox's port once started, else 0.
    uint16_t remoteCallPort() const;
    // Peers known: the primary (on a secondary), the secondaries that said hello (on a primary).
    std::size_t remotePeerCount() const;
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
