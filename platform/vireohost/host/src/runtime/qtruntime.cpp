/*
 * Runs work on the thread that constructed the runtime, called the host thread, or on a worker
 * pool. Host work comes from posted tasks, timers and raised local events. The runtime also
 * registers remote functions and local event handlers, and passes remote calls through a ZeroMQ
 * transport. The shuttingDown flag gates new posts, timers, worker tasks and outgoing remote
 * calls. beginShutdown sets it once, stops every timer and shuts the pool. The destructor then
 * stops the transport, joins the workers, closes the host queue and deletes the context object, in
 * that order. A shared TimerEntry's stopped flag decides whether a timer may still run, whichever
 * thread stopped it.
 */
#include <vireohost/qtruntime.h>

#include <atomic>
#include <limits>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <tkspdlog/tklog.h>

#include "runtime/guardedtask.h"
#include "runtime/handlerregistry.h"
#include "runtime/hosttaskqueue.h"
#include "runtime/workerpool.h"
#include "runtime/zmqtransport.h"

namespace vireo::host {

using detail::orEmpty;
using detail::runGuarded;

namespace {

// Shared by the timers map, the QTimer's timeout lambda and any queued arm or dispose call, so it
// lives until the last of them lets go.
struct TimerEntry {
    IVXRuntime::Task task;
    bool endless = false;
    // Set by stopTimer on any thread and checked before every run, so a stop takes effect
    // even when the timeout is already queued.
    std::atomic<bool> stopped{false};
    // Host thread only.
    QPointer<QTimer> timer;
};

}  // namespace

// Members initialise in declaration order, so context exists before hostTasks takes its pointer.
// Members are destroyed in reverse, so transport, the last member, is destroyed first.
struct QtRuntime::Impl {
    Impl(QtRuntime* runtime, bool primaryInstance)
        : owner(runtime),
          primary(primaryInstance),
          hostThread(QThread::currentThread()),
          context(std::make_unique<QObject>()),
          hostTasks(context.get()),
          workers(detail::WorkerPool::defaultSize()),
          transport([this](const std::string& name, const std::string& payload) {
              // Incoming calls go to receiveRemoteCall, which picks the registered function and
              // runs it on a worker.
              owner->receiveRemoteCall(name, payload);
          }) {}

    QtRuntime* const owner;
    const bool primary;
    QThread* const hostThread;
    // Receives the queued calls, so they run on the host thread.
    std::unique_ptr<QObject> context;
    detail::HostTaskQueue hostTasks;
    std::atomic<bool> shuttingDown{false};
    mutable std::mutex timersMutex;
    std::unordered_map<int32_t, std::shared_ptr<TimerEntry>> timers;
    int32_t lastTimerId = 0;
    detail::WorkerPool workers;
    detail::HandlerRegistry<std::string, RemoteHandler> remoteFunctions;
    // Keyed by (event, subscriber).
    detail::HandlerRegistry<std::pair<std::string, std::string>, EventHandler> localEvents;
    // Last: it delivers into the members above until it is stopped.
    detail::ZmqTransport transport;

    // Bypasses the shutdown check: the runtime's own housekeeping must still reach the host.
    void queue(std::function<void()> call) {
        QMetaObject::invokeMethod(context.get(), std::move(call), Qt::QueuedConnection);
    }

    // Under timersMutex. Ids stay positive and never name two live timers.
    int32_t allocateTimerId() {
        do {
            // Wraps from the largest int32_t back to 1, so 0 and negatives, including startTimer's
            // -1 failure value, are never handed out. The loop skips ids still in the map.
            lastTimerId = lastTimerId == std::numeric_limits<int32_t>::max() ? 1 : lastTimerId + 1;
        } while (timers.count(lastTimerId) != 0);
        return lastTimerId;
    }

    // Host thread.
    void arm(int32_t id, const std::shared_ptr<TimerEntry>& entry, int32_t intervalMs) {
        // stopTimer or beginShutdown may run between startTimer queueing this call and the host
        // running it; then no QTimer is created at all.
        if (entry->stopped) {
            return;
        }
        // Parented to context, so deleting context in the destructor also deletes any timer still
        // alive.
        auto* timer = new QTimer(context.get());
        timer->setInterval(intervalMs);
        timer->setSingleShot(!entry->endless);
        QObject::connect(timer, &QTimer::timeout, context.get(),
                         [this, id, entry] { fire(id, entry); });
        entry->timer = timer;
        timer->start();
    }

    // Host thread.
    void fire(int32_t id, const std::shared_ptr<TimerEntry>& entry) {
        if (entry->stopped) {
            return;
        }
        // A copy keeps the entry alive, because forget drops the map's pointer and the task may
        // call stopTimer on its own id.
        const auto keep = entry;  // the task may stop its own timer
        // A one-shot timer is removed, marked stopped and disposed before its task runs, so
        // activeTimerCount no longer counts it and its id may be reused. An endless timer stays
        // armed until stopped.
        if (!keep->endless) {
            forget(id);
            keep->stopped = true;
            dispose(*keep);
        }
        runGuarded(keep->task, "timer " + std::to_string(id));
    }

    void forget(int32_t id) {
        std::lock_guard lock(timersMutex);
        timers.erase(id);
    }

    // Host thread. deleteLater: the timer may be the one whose timeout is running.
    static void dispose(TimerEntry& entry) {
        if (entry.timer) {
            entry.timer->stop();
            entry.timer->deleteLater();
            entry.timer = nullptr;
        }
    }

    // QTimer may only be touched on the host thread. From elsewhere disposal is queued through
    // queue, which skips the shutdown check so it still arrives during shutdown.
    void disposeOnHost(std::shared_ptr<TimerEntry> entry, bool onHost) {
        if (onHost) {
            dispose(*entry);
        } else {
            queue([entry = std::move(entry)] { dispose(*entry); });
        }
    }
};

QtRuntime::QtRuntime(bool primaryInstance) : _impl(std::make_unique<Impl>(this, primaryInstance)) {}

QtRuntime::~QtRuntime() {
    // Stopping timers and refusing new work first means nothing new is started while the later
    // steps tear things down.
    beginShutdown();
    // Nothing arrives from other media servers any more.
    _impl->transport.stop();
    // Workers may still use the runtime until they are done.
    _impl->workers.join();
    // Tasks posted but not yet run are destroyed here, unrun.
    _impl->hostTasks.close();
    // Deleting the context drops its queued calls and its timers.
    _impl->context.reset();
}

void QtRuntime::post(Task task, const char* file, int line, const char* name) {
    if (!task) {
        TK_WARN("post: empty task '{}' from {}:{}", orEmpty(name), orEmpty(file), line);
        return;
    }
    // A dropped post is only logged; the caller gets no result. push refuses as well once the
    // queue is closed.
    if (_impl->shuttingDown || !_impl->hostTasks.push(std::move(task), orEmpty(name))) {
        TK_DEBUG("post: dropped '{}' from {}:{}, shutting down", orEmpty(name), orEmpty(file),
                 line);
    }
}

int32_t QtRuntime::startTimer(int32_t intervalMs, Task task, int32_t repeat) {
    // repeat must be exactly kTimerOnce or kTimerEndless; any other count is refused with -1.
    if (intervalMs < 0 || !task || (repeat != kTimerOnce && repeat != kTimerEndless)) {
        TK_WARN("startTimer: bad arguments (interval {} ms, repeat {}, task {})", intervalMs,
                repeat, task ? "set" : "empty");
        return -1;
    }
    if (_impl->shuttingDown) {
        TK_DEBUG("startTimer: refused, shutting down");
        return -1;
    }
    auto entry = std::make_shared<TimerEntry>();
    entry->task = std::move(task);
    entry->endless = repeat == kTimerEndless;
    int32_t id = 0;
    {
        std::lock_guard lock(_impl->timersMutex);
        id = _impl->allocateTimerId();
        // The timer is registered before it is armed, so a stopTimer right after startTimer
        // returns finds it even if arm has not run yet.
        _impl->timers.emplace(id, entry);
    }
    if (isHostThread()) {
        _impl->arm(id, entry, intervalMs);
    } else {
        // The raw Impl pointer is usable because this call is queued on context, which the
        // destructor deletes, dropping the call, before Impl is freed.
        _impl->queue(
            [impl = _impl.get(), id, entry, intervalMs] { impl->arm(id, entry, intervalMs); });
    }
    return id;
}

void QtRuntime::stopTimer(int32_t id) {
    std::shared_ptr<TimerEntry> entry;
    {
        std::lock_guard lock(_impl->timersMutex);
        const auto it = _impl->timers.find(id);
        if (it == _impl->timers.end()) {
            return;
        }
        entry = std::move(it->second);
        _impl->timers.erase(it);
    }
    // Setting stopped before disposal makes an already queued timeout or pending arm do nothing.
    entry->stopped = true;
    _impl->disposeOnHost(std::move(entry), isHostThread());
}

bool QtRuntime::isPrimaryInstance() const {
    return _impl->primary;
}

bool QtRuntime::isHostThread() const {
    return QThread::currentThread() == _impl->hostThread;
}

bool QtRuntime::mayRun(const char* file, int line, const char* name) const {
    if (!_impl->shuttingDown) {
        return true;
    }
    TK_DEBUG("mayRun: refused '{}' at {}:{}, shutting down", orEmpty(name), orEmpty(file), line);
    return false;
}

bool QtRuntime::runOnWorker(Task task, const char* file, int line, const char* name) {
    if (!task) {
        TK_WARN("runOnWorker: empty task '{}' from {}:{}", orEmpty(name), orEmpty(file), line);
        return false;
    }
    // Also false when the pool has been shut down and refuses the task.
    if (_impl->shuttingDown || !_impl->workers.submit(std::move(task), orEmpty(name))) {
        TK_DEBUG("runOnWorker: dropped '{}' from {}:{}, shutting down", orEmpty(name),
                 orEmpty(file), line);
        return false;
    }
    return true;
}

std::size_t QtRuntime::workerCount() const {
    return _impl->workers.size();
}

void QtRuntime::waitForWorkers() {
    _impl->workers.waitIdle();
}

void QtRuntime::beginShutdown() {
    // exchange makes only the first caller do the shutdown work; later calls return at once.
    if (_impl->shuttingDown.exchange(true)) {
        return;
    }
    TK_INFO("runtime shutting down");
    std::unordered_map<int32_t, std::shared_ptr<TimerEntry>> timers;
    {
        std::lock_guard lock(_impl->timersMutex);
        // Swapping empties the map, so stopTimer finds nothing and activeTimerCount reads 0 from
        // here on.
        timers.swap(_impl->timers);
    }
    const bool onHost = isHostThread();
    for (auto& [id, entry] : timers) {
        entry->stopped = true;
        _impl->disposeOnHost(std::move(entry), onHost);
    }
    // Queued worker tasks are dropped; running ones finish and are joined by the destructor.
    _impl->workers.shutdown();
}

bool QtRuntime::registerRemoteFunction(const std::string& name, RemoteHandler handler) {
    // A taken name is refused, not replaced; unregisterRemoteFunction must come first to change a
    // handler.
    if (name.empty() || !_impl->remoteFunctions.add(name, std::move(handler))) {
        TK_WARN("registerRemoteFunction: '{}' refused (empty, or the name is taken)", name);
        return false;
    }
    return true;
}

void QtRuntime::unregisterRemoteFunction(const std::string& name) {
    _impl->remoteFunctions.remove(name);
}

bool QtRuntime::callRemoteFunction(const std::string& name, const std::string& payload) {
    if (_impl->shuttingDown) {
        TK_DEBUG("callRemoteFunction: '{}' not sent, shutting down", name);
        return false;
    }
    // False when no connected peer accepted the message, including when there are no peers at all.
    if (!_impl->transport.call(name, payload)) {
        TK_DEBUG("callRemoteFunction: '{}' ({} bytes) reached no media server", name,
                 payload.size());
        return false;
    }
    return true;
}

bool QtRuntime::startRemoteCalls(const RemoteCallOptions& options) {
    return _impl->transport.start(options);
}

void QtRuntime::stopRemoteCalls() {
    _impl->transport.stop();
}

uint16_t QtRuntime::remoteCallPort() const {
    return _impl->transport.port();
}

std::size_t QtRuntime::remotePeerCount() const {
    return _impl->transport.peerCount();
}

bool QtRuntime::receiveRemoteCall(const std::string& name, const std::string& payload) {
    // Keys are unique, so the range holds at most one handler. It is a copy, so the handler may
    // unregister itself while it runs.
    const auto handlers =
        _impl->remoteFunctions.range(name, [&](const std::string& key) { return key == name; });
    if (handlers.empty()) {
        TK_DEBUG("receiveRemoteCall: no function '{}'", name);
        return false;
    }
    // name and payload are copied into the task, which runs on a worker. The result is false when
    // the pool refuses it.
    return runOnWorker(
        [handler = handlers.front(), name, payload] {
            handler(name, reinterpret_cast<const uint8_t*>(payload.data()), payload.size());
        },
        __FILE__, __LINE__, name.c_str());
}

bool QtRuntime::subscribeLocalEvent(const std::string& event, const std::string& subscriber,
                                    EventHandler handler) {
    // The key is (event, subscriber), so each subscriber holds at most one handler per event.
    if (event.empty() || subscriber.empty() ||
        !_impl->localEvents.add({event, subscriber}, std::move(handler))) {
        TK_WARN("subscribeLocalEvent: '{}' for '{}' refused (empty, or already subscribed)", event,
                subscriber);
        return false;
    }
    return true;
}

void QtRuntime::unsubscribeLocalEvent(const std::string& event, const std::string& subscriber) {
    _impl->localEvents.remove({event, subscriber});
}

void QtRuntime::raiseLocalEvent(const std::string& event) {
    // Handlers are collected when the posted task runs on the host, not at the raise. A
    // subscription made in between is therefore called.
    post(
        [impl = _impl.get(), event] {
            const auto handlers = impl->localEvents.range(
                {event, {}}, [&](const auto& key) { return key.first == event; });
            for (const auto& handler : handlers) {
                // Each handler is guarded on its own, so one that throws does not stop the rest.
                runGuarded(handler, event);
            }
        },
        __FILE__, __LINE__, event.c_str());
}

bool QtRuntime::isShuttingDown() const {
    return _impl->shuttingDown;
}

int QtRuntime::activeTimerCount() const {
    std::lock_guard lock(_impl->timersMutex);
    // Counts timers that are armed or pending arming and not yet stopped, or fired if one-shot.
    return static_cast<int>(_impl->timers.size());
}

}  // namespace vireo::host
