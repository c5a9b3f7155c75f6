/*
 * Runs the host's posted tasks, timers and worker threads on top of Qt's event loop. Calls from
 * any thread are queued to a QObject created on the thread that constructed the runtime, so tasks
 * and timer callbacks run there. Timers are kept in an id map under a mutex and armed as QTimers
 * on that thread, and each has a shared entry whose atomic stopped flag lets any thread cancel it.
 * Workers are plain std::threads kept in a vector and joined in rounds. Shutdown is one-way:
 * beginShutdown makes post, startTimer and runOnWorker refuse work and drops every timer, and the
 * destructor then joins the workers and deletes the context with its pending calls.
 */
#include <vireohost/qtruntime.h>

#include <atomic>
#include <exception>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <tkspdlog/tklog.h>

namespace vireo::host {

namespace {

// Lets a null file or name from a caller be formatted into log lines.
const char* orEmpty(const char* text) {
    return text ? text : "";
}

// Tasks run from Qt's event loop or a worker thread, where an escaping exception would end the
// process; it is logged instead.
void runGuarded(const IVXRuntime::Task& task, const std::string& name) {
    try {
        task();
    } catch (const std::exception& e) {
        TK_ERROR("task '{}' threw: {}", name, e.what());
    } catch (...) {
        TK_ERROR("task '{}' threw a non-standard exception", name);
    }
}

// Shared by the id map, the queued arm call and the QTimer's timeout connection, so it outlives
// whichever of them goes first.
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

struct QtRuntime::Impl {
    bool primary = true;
    // The thread that constructed the runtime; isHostThread compares against it.
    QThread* hostThread = nullptr;
    // Receives the queued calls, so they run on the host thread.
    std::unique_ptr<QObject> context;
    // Once true it is never reset.
    std::atomic<bool> shuttingDown{false};
    mutable std::mutex timersMutex;
    // Registered timers by id, from startTimer until stopTimer, beginShutdown, or the firing of a
    // single-shot timer removes them.
    std::unordered_map<int32_t, std::shared_ptr<TimerEntry>> timers;
    int32_t lastTimerId = 0;
    // Plain threads, each joined by waitForWorkers(): nothing of a worker outlives the runtime.
    std::mutex workersMutex;
    std::vector<std::thread> workers;

    // Bypasses the shutdown check: the runtime's own housekeeping must still reach the host.
    void queue(std::function<void()> call) {
        QMetaObject::invokeMethod(context.get(), std::move(call), Qt::QueuedConnection);
    }

    // Under timersMutex. Ids stay positive and never name two live timers.
    int32_t allocateTimerId() {
        // Wraps from the int32_t maximum to 1 rather than overflowing, and skips any id still in
        // the map, so -1 stays free as startTimer's failure value.
        do {
            lastTimerId = lastTimerId == std::numeric_limits<int32_t>::max() ? 1 : lastTimerId + 1;
        } while (timers.count(lastTimerId) != 0);
        return lastTimerId;
    }

    // Host thread.
    void arm(int32_t id, const std::shared_ptr<TimerEntry>& entry, int32_t intervalMs) {
        // A stop may land between queuing and arming, e.g. startTimer from a worker followed by
        // stopTimer on the host; the timer is then never created.
        if (entry->stopped) {
            return;
        }
        // Parented to the context, so deleting the context in the destructor also deletes any
        // timer still alive.
        auto* timer = new QTimer(context.get());
        timer->setInterval(intervalMs);
        timer->setSingleShot(!entry->endless);
        // The context as receiver makes the timeout lambda run on the host thread.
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
        const auto keep = entry;  // the task may stop its own timer
        // A single-shot timer leaves the map and is marked stopped before its task runs, so
        // activeTimerCount already excludes it, a later stopTimer on its id does nothing, and no
        // second timeout can run it again.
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

    // QTimers must be touched on the host thread, so from other threads the disposal is queued
    // with the entry kept alive by the capture.
    void disposeOnHost(std::shared_ptr<TimerEntry> entry, bool onHost) {
        if (onHost) {
            dispose(*entry);
        } else {
            queue([entry = std::move(entry)] { dispose(*entry); });
        }
    }
};

// Must be constructed on the thread whose event loop will run the queued calls.
QtRuntime::QtRuntime(bool primaryInstance) : _impl(std::make_unique<Impl>()) {
    _impl->primary = primaryInstance;
    _impl->hostThread = QThread::currentThread();
    _impl->context = std::make_unique<QObject>();
}

QtRuntime::~QtRuntime() {
    // Order matters: workers are joined before the context goes, so nothing a worker queues is
    // aimed at a deleted object.
    beginShutdown();
    waitForWorkers();
    // Deleting the context drops its queued calls and its timers.
    _impl->context.reset();
}

void QtRuntime::post(Task task, const char* file, int line, const char* name) {
    if (!task) {
        TK_WARN("post: empty task '{}' from {}:{}", orEmpty(name), orEmpty(file), line);
        return;
    }
    if (_impl->shuttingDown) {
        TK_DEBUG("post: dropped '{}' from {}:{}, shutting down", orEmpty(name), orEmpty(file),
                 line);
        return;
    }
    // The name is copied into a std::string so the queued call holds no pointer into the caller's
    // storage.
    _impl->queue(
        [task = std::move(task), name = std::string(orEmpty(name))] { runGuarded(task, name); });
}

int32_t QtRuntime::startTimer(int32_t intervalMs, Task task, int32_t repeat) {
    // Only kTimerOnce and kTimerEndless are accepted as repeat values; an interval of 0 is
    // allowed, a negative one is not.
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
        // The entry is registered before it is armed, so stopTimer from any thread can find and
        // cancel it at once.
        std::lock_guard lock(_impl->timersMutex);
        id = _impl->allocateTimerId();
        _impl->timers.emplace(id, entry);
    }
    if (isHostThread()) {
        _impl->arm(id, entry, intervalMs);
    } else {
        _impl->queue(
            [impl = _impl.get(), id, entry, intervalMs] { impl->arm(id, entry, intervalMs); });
    }
    // The id is returned even when arming is still queued; ids are always positive.
    return id;
}

// An unknown id, or that of a single-shot timer that already fired, does nothing.
void QtRuntime::stopTimer(int32_t id) {
    std::shared_ptr<TimerEntry> entry;
    {
        std::lock_guard lock(_impl->timersMutex);
        const auto it = _impl->timers.find(id);
        if (it == _impl->timers.end()) {
            return;
        }
        // Taken out under the lock so only one caller gets the entry; marking and disposal happen
        // outside it.
        entry = std::move(it->second);
        _impl->timers.erase(it);
    }
    entry->stopped = true;
    _impl->disposeOnHost(std::move(entry), isHostThread());
}

bool QtRuntime::isPrimaryInstance() const {
    return _impl->primary;
}

bool QtRuntime::isHostThread() const {
    return QThread::currentThread() == _impl->hostThread;
}

// Logs only when it refuses, i.e. after beginShutdown.
bool QtRuntime::mayRun(const char* file, int line, const char* name) const {
    if (!_impl->shuttingDown) {
        return true;
    }
    TK_DEBUG("mayRun: refused '{}' at {}:{}, shutting down", orEmpty(name), orEmpty(file), line);
    return false;
}

bool QtRuntime::runOnWorker(Task task, const char* /*file*/, int /*line*/, const char* /*name*/) {
    if (!task) {
        TK_WARN("runOnWorker: empty task");
        return false;
    }
    if (_impl->shuttingDown) {
        TK_DEBUG("runOnWorker: dropped a task, shutting down");
        return false;
    }
    // The thread is started while the lock is held, so waitForWorkers cannot swap the vector out
    // between the start and the push and miss it.
    std::lock_guard lock(_impl->workersMutex);
    _impl->workers.emplace_back([task = std::move(task)] { runGuarded(task, "worker"); });
    return true;
}

void QtRuntime::waitForWorkers() {
    // Workers may start further workers; take them in rounds until none is left.
    for (;;) {
        std::vector<std::thread> running;
        {
            std::lock_guard lock(_impl->workersMutex);
            // The lock is released before joining, so a running worker can still call runOnWorker
            // without waiting on this loop.
            running.swap(_impl->workers);
        }
        if (running.empty()) {
            return;
        }
        for (auto& worker : running) {
            worker.join();
        }
    }
}

void QtRuntime::beginShutdown() {
    // exchange lets only the first caller do the work; later calls return at once.
    if (_impl->shuttingDown.exchange(true)) {
        return;
    }
    TK_INFO("runtime shutting down");
    std::unordered_map<int32_t, std::shared_ptr<TimerEntry>> timers;
    {
        std::lock_guard lock(_impl->timersMutex);
        // After the swap the map is empty, so activeTimerCount reports 0 and stopTimer on old ids
        // does nothing.
        timers.swap(_impl->timers);
    }
    const bool onHost = isHostThread();
    for (auto& [id, entry] : timers) {
        entry->stopped = true;
        _impl->disposeOnHost(std::move(entry), onHost);
    }
}

// Remote calls and local events are not handled by this runtime: registering, calling and
// subscribing report false, and the removals do nothing.
bool QtRuntime::registerRemoteFunction(const std::string&, RemoteHandler) {
    return false;
}

void QtRuntime::unregisterRemoteFunction(const std::string&) {}

bool QtRuntime::callRemoteFunction(const std::string&, const std::string&) {
    return false;
}

bool QtRuntime::subscribeLocalEvent(const std::string&, const std::string&, EventHandler) {
    return false;
}

void QtRuntime::unsubscribeLocalEvent(const std::string&, const std::string&) {}

bool QtRuntime::isShuttingDown() const {
    return _impl->shuttingDown;
}

// Counts registered timers, including ones whose arming is still queued.
int QtRuntime::activeTimerCount() const {
    std::lock_guard lock(_impl->timersMutex);
    return static_cast<int>(_impl->timers.size());
}

}  // namespace vireo::host
