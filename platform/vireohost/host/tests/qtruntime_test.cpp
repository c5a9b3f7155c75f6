/*
 * Tests QtRuntime, which runs posted tasks, timers, local events and error handling on the thread
 * that created it. It runs worker tasks and remote-function handlers on a bounded pool of other
 * threads. The fixture owns the runtime through a unique_ptr, so a test can destroy it early.
 * TearDown destroys it and then drains the Qt event queue, so no queued lambda referring to a
 * finished test's locals can run later. Tests wait with waitUntil or drainQueued, which turn the
 * event loop. Worker tests wait with waitForWorkers. Shutdown tests check that beginShutdown
 * refuses new work, stops timers and disposes of tasks that will never run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <numeric>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QMetaObject>

#include <tkspdlog/testing/logcapture.h>
#include <vireohost/qtruntime.h>

#include "testsupport.h"

namespace {

using vireo::IVXRuntime;
using vireo::host::QtRuntime;
using vireo::host::testing::waitUntil;

// Queues a marker straight on the application, behind everything queued so far, and runs the
// loop until it has run: by then every earlier queued call has had its turn.
bool drainQueued() {
    // Shared so the flag outlives this frame if the wait gives up before the marker has run.
    const auto done = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [done] { *done = true; }, Qt::QueuedConnection);
    return waitUntil([done] { return *done; });
}

// A substring match, because log lines carry more text than the part a test cares about.
bool anyMessageContains(const std::vector<std::string>& messages, const std::string& part) {
    return std::any_of(messages.begin(), messages.end(),
                       [&](const std::string& m) { return m.find(part) != std::string::npos; });
}

class QtRuntimeTest : public ::testing::Test {
protected:
    // The runtime goes first so its pending tasks are refused or destroyed; draining then flushes
    // whatever Qt still queued.
    void TearDown() override {
        // Nothing a test queued may run after its runtime and locals are gone.
        _runtime.reset();
        drainQueued();
    }

    QtRuntime& runtime() { return *_runtime; }
    // Tags every post with this file, line and the name "test".
    void post(IVXRuntime::Task task) {
        _runtime->post(std::move(task), __FILE__, __LINE__, "test");
    }

    // A unique_ptr, so a test can destroy the runtime before TearDown, as
    // PostedTasksAreDestroyedUnrunWhenTheyNeverWillRun does.
    std::unique_ptr<QtRuntime> _runtime = std::make_unique<QtRuntime>();
};

TEST_F(QtRuntimeTest, PostsFromSeveralThreadsRunOnTheHostThreadInPostOrder) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 50;
    std::vector<int> ran;
    bool allOnHost = true;
    // The threads take turns, so the global post order is known: ticket 0, 1, 2, ...
    std::atomic<int> turn{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                // Tickets interleave the threads: with 4 threads, thread 2 in round 3 holds ticket
                // 3 * 4 + 2 = 14.
                const int ticket = round * kThreads + t;
                // Each thread spins until its ticket is up, so posts happen one at a time in
                // ticket order across all threads.
                while (turn.load() != ticket) {
                    std::this_thread::yield();
                }
                // ran and allOnHost are written only from these tasks, which the test expects to
                // run on the host thread.
                post([&, ticket] {
                    allOnHost = allOnHost && runtime().isHostThread();
                    ran.push_back(ticket);
                });
                // The turn passes on only after post returns, so the next ticket is always posted
                // later.
                turn.store(ticket + 1);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // 4 * 50 = 200 tasks must run, and ran must then be 0 to 199 in order.
    ASSERT_TRUE(waitUntil([&] { return ran.size() == kThreads * kRounds; }));
    std::vector<int> expected(kThreads * kRounds);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(ran, expected);
    EXPECT_TRUE(allOnHost);
}

// A task posted while another runs joins the back of the queue, behind "second".
TEST_F(QtRuntimeTest, TaskPostedByATaskRunsAfterThoseAlreadyQueued) {
    std::vector<std::string> ran;
    post([&] {
        ran.push_back("first");
        post([&] { ran.push_back("posted by first"); });
    });
    post([&] { ran.push_back("second"); });
    ASSERT_TRUE(waitUntil([&] { return ran.size() == 3; }));
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "posted by first"}));
}

TEST_F(QtRuntimeTest, HostThreadIsTheCreatingThreadOnly) {
    EXPECT_TRUE(runtime().isHostThread());
    bool onOtherThread = true;
    // Another thread asking gets false.
    std::thread([&] { onOtherThread = runtime().isHostThread(); }).join();
    EXPECT_FALSE(onOtherThread);
    std::atomic<bool> onWorker{true};
    // A worker thread is not the host either. The flag is atomic because a worker writes it.
    ASSERT_TRUE(runtime().runOnWorker([&] { onWorker = runtime().isHostThread(); }, __FILE__,
                                      __LINE__, "test"));
    // Joining the workers first makes the worker's write visible before it is read.
    runtime().waitForWorkers();
    EXPECT_FALSE(onWorker);
}

TEST_F(QtRuntimeTest, InstanceRoleIsTheConstructorArgument) {
    EXPECT_TRUE(runtime().isPrimaryInstance());
    // A default-constructed runtime is primary; false makes it not.
    EXPECT_FALSE(QtRuntime(false).isPrimaryInstance());
}

TEST_F(QtRuntimeTest, OnceTimerRunsOnceOnTheHostThreadThenIsGone) {
    int runs = 0;
    bool onHost = false;
    // A 1 ms once timer must return a positive id and count as active until it fires.
    const int32_t id = runtime().startTimer(
        1,
        [&] {
            ++runs;
            onHost = runtime().isHostThread();
        },
        IVXRuntime::kTimerOnce);
    ASSERT_GT(id, 0);
    EXPECT_EQ(runtime().activeTimerCount(), 1);
    ASSERT_TRUE(waitUntil([&] { return runs == 1; }));
    EXPECT_TRUE(onHost);
    // Gone from the runtime, so it cannot fire again; stopping it now is harmless.
    EXPECT_EQ(runtime().activeTimerCount(), 0);
    // Stopping a timer that already fired and was removed does nothing.
    runtime().stopTimer(id);
    // The drain proves there is no late second run.
    ASSERT_TRUE(drainQueued());
    EXPECT_EQ(runs, 1);
}

TEST_F(QtRuntimeTest, EndlessTimerRepeatsUntilStopped) {
    int runs = 0;
    const int32_t id = runtime().startTimer(
        1, [&] { ++runs; }, IVXRuntime::kTimerEndless);
    ASSERT_GT(id, 0);
    ASSERT_TRUE(waitUntil([&] { return runs >= 3; }));
    runtime().stopTimer(id);
    // The drain shows that no tick queued around the stop runs afterwards.
    const int runsAtStop = runs;
    ASSERT_TRUE(drainQueued());
    EXPECT_EQ(runs, runsAtStop);
    EXPECT_EQ(runtime().activeTimerCount(), 0);
}

TEST_F(QtRuntimeTest, EndlessTimerMayStopItselfFromItsTask) {
    int runs = 0;
    // The id lives in a shared_ptr so the task can read the value stored after startTimer returns.
    auto id = std::make_shared<int32_t>(0);
    *id = runtime().startTimer(
        1,
        [&, id] {
            if (++runs == 2) {
                runtime().stopTimer(*id);
            }
        },
        IVXRuntime::kTimerEndless);
    // Waits for both the second run and the timer's removal from the runtime.
    ASSERT_TRUE(waitUntil([&] { return runs == 2 && runtime().activeTimerCount() == 0; }));
    // A later timer firing proves the loop went on without the stopped one running again.
    bool probe = false;
    // The probe comes due well after further ticks of the 1 ms timer would have run.
    runtime().startTimer(
        20, [&] { probe = true; }, IVXRuntime::kTimerOnce);
    ASSERT_TRUE(waitUntil([&] { return probe; }));
    EXPECT_EQ(runs, 2);
}

TEST_F(QtRuntimeTest, TimerStoppedFromAnotherThreadBeforeItFiresNeverRuns) {
    // The stop always comes from another thread. The timer is started on the host in one pass and
    // on that other thread in the other.
    for (const bool startOnHost : {true, false}) {
        SCOPED_TRACE(startOnHost ? "started on the host thread" : "started on another thread");
        std::atomic<int> runs{0};
        // -1 makes the assert below fail if the start never happened.
        int32_t id = -1;
        auto start = [&] {
            id = runtime().startTimer(
                5, [&] { ++runs; }, IVXRuntime::kTimerOnce);
        };
        if (startOnHost) {
            start();
        }
        // The host thread is blocked in join(), so the timer cannot fire before the stop.
        std::thread([&] {
            if (!startOnHost) {
                start();
            }
            runtime().stopTimer(id);
        }).join();
        ASSERT_GT(id, 0);
        // The 30 ms probe is due after the 5 ms timer would have been. If the probe runs and runs
        // is still 0, the stopped timer never fired.
        bool probe = false;
        runtime().startTimer(
            30, [&] { probe = true; }, IVXRuntime::kTimerOnce);
        ASSERT_TRUE(waitUntil([&] { return probe; }));
        EXPECT_EQ(runs, 0);
        EXPECT_EQ(runtime().activeTimerCount(), 0);
    }
}

// The stop lands while the timer's timeout is already due in the same round of the loop: only
// the stop flag, not the timer's removal, can keep its task from running.
TEST_F(QtRuntimeTest, TimerStoppedFromAnotherThreadWhileDueNeverRuns) {
    int dueRuns = 0;
    int32_t due = -1;
    bool stopperRan = false;
    // Started first with 0 ms, so it runs first. It blocks the host thread in join while another
    // thread stops the second timer, which is due in the same round.
    runtime().startTimer(
        0,
        [&] {
            std::thread([&] { runtime().stopTimer(due); }).join();
            stopperRan = true;
        },
        IVXRuntime::kTimerOnce);
    due = runtime().startTimer(
        0, [&] { ++dueRuns; }, IVXRuntime::kTimerOnce);
    ASSERT_TRUE(waitUntil([&] { return stopperRan; }));
    // The drain lets any stale timeout for the stopped timer come through; its task must still not
    // run.
    ASSERT_TRUE(drainQueued());
    EXPECT_EQ(dueRuns, 0);
    EXPECT_EQ(runtime().activeTimerCount(), 0);
}

TEST_F(QtRuntimeTest, StartTimerRefusesBadArguments) {
    struct Case {
        const char* what;
        int32_t intervalMs;
        bool withTask;
        int32_t repeat;
    };
    // Repeat values 0, 2 and -2 are refused, as are a negative interval and an empty task. Each
    // refusal returns -1 and adds no timer.
    const Case cases[] = {
        {"negative interval", -1, true, IVXRuntime::kTimerOnce},
        {"no task", 10, false, IVXRuntime::kTimerOnce},
        {"repeat 0", 10, true, 0},
        {"repeat 2", 10, true, 2},
        {"repeat -2", 10, true, -2},
    };
    for (const auto& c : cases) {
        // Left default-constructed, and so empty, in the "no task" case.
        IVXRuntime::Task task;
        if (c.withTask) {
            task = [] {};
        }
        EXPECT_EQ(runtime().startTimer(c.intervalMs, task, c.repeat), -1) << c.what;
    }
    EXPECT_EQ(runtime().activeTimerCount(), 0);
}

TEST_F(QtRuntimeTest, TimerIdsArePositiveAndDistinctAndUnknownIdsAreIgnored) {
    std::set<int32_t> ids;
    for (int i = 0; i < 5; ++i) {
        // A 60 s interval keeps all five from firing during the test.
        const int32_t id = runtime().startTimer(
            60000, [] {}, IVXRuntime::kTimerEndless);
        EXPECT_GT(id, 0);
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 5u);
    // Ids 0, -1 and one never issued are ignored and leave all five active.
    for (const int32_t unknown : {0, -1, 999999}) {
        runtime().stopTimer(unknown);
    }
    EXPECT_EQ(runtime().activeTimerCount(), 5);
    for (const int32_t id : ids) {
        runtime().stopTimer(id);
        // Stopping the same id twice is harmless; the second call finds nothing.
        runtime().stopTimer(id);
    }
    EXPECT_EQ(runtime().activeTimerCount(), 0);
}

// Checks that beginShutdown refuses later waiters, drops new posts, timers and workers, and stops
// running timers. Work queued before it still runs.
TEST_F(QtRuntimeTest, ShutdownRefusesWaitersDropsNewWorkAndStopsTimers) {
    TK::testing::LogCapture log;
    std::vector<std::string> ran;
    int ticks = 0;
    runtime().startTimer(
        1, [&] { ++ticks; }, IVXRuntime::kTimerEndless);
    ASSERT_TRUE(waitUntil([&] { return ticks >= 1; }));
    // mayRun is true before shutdown.
    EXPECT_TRUE(runtime().mayRun(__FILE__, __LINE__, "early waiter"));
    post([&] { ran.push_back("queued before"); });

    runtime().beginShutdown();
    const int ticksAtShutdown = ticks;
    EXPECT_TRUE(runtime().isShuttingDown());
    // The refused waiter's name ends up in the debug log, checked at the end.
    EXPECT_FALSE(runtime().mayRun(__FILE__, __LINE__, "late waiter"));
    post([&] { ran.push_back("posted after"); });
    // Posts after shutdown are dropped whichever thread makes them.
    std::thread([&] { post([&] { ran.push_back("posted after, other thread"); }); }).join();
    EXPECT_EQ(runtime().startTimer(
                  1, [] {}, IVXRuntime::kTimerOnce),
              -1);
    EXPECT_FALSE(runtime().runOnWorker([] {}, __FILE__, __LINE__, "test"));

    ASSERT_TRUE(drainQueued());
    // What was queued before still runs, so whoever waits for it is released.
    EXPECT_EQ(ran, std::vector<std::string>{"queued before"});
    // No tick runs after shutdown.
    EXPECT_EQ(ticks, ticksAtShutdown);
    EXPECT_EQ(runtime().activeTimerCount(), 0);
    EXPECT_TRUE(anyMessageContains(log.messages(spdlog::level::debug), "late waiter"));
}

TEST_F(QtRuntimeTest, ShutdownFromAnotherThreadStopsHostTimers) {
    int ticks = 0;
    runtime().startTimer(
        1, [&] { ++ticks; }, IVXRuntime::kTimerEndless);
    ASSERT_TRUE(waitUntil([&] { return ticks >= 1; }));
    // beginShutdown from another thread still stops the timer that was created on the host.
    std::thread([&] { runtime().beginShutdown(); }).join();
    const int ticksAtShutdown = ticks;
    ASSERT_TRUE(drainQueued());
    EXPECT_EQ(ticks, ticksAtShutdown);
    // Waiters are refused after a shutdown from another thread as well.
    EXPECT_FALSE(runtime().mayRun(__FILE__, __LINE__, "waiter"));
}

TEST_F(QtRuntimeTest, WorkersRunOffTheHostThreadAndAreJoined) {
    constexpr int kTasks = 8;
    std::atomic<int> done{0};
    std::atomic<int> onHost{0};
    // Each task runs off the host thread, and waitForWorkers returns only after all 8 have run.
    for (int i = 0; i < kTasks; ++i) {
        ASSERT_TRUE(runtime().runOnWorker(
            [&] {
                onHost += runtime().isHostThread() ? 1 : 0;
                ++done;
            },
            __FILE__, __LINE__, "test"));
    }
    runtime().waitForWorkers();
    EXPECT_EQ(done, kTasks);
    EXPECT_EQ(onHost, 0);
}

// Holds worker tasks until opened, counting how many run at once.
class WorkerGate {
public:
    // Runs inside a worker task: counts it in, then waits for the gate.
    void pass() {
        // Each task registers its thread and wakes waitUntilRunning. It then holds its worker
        // until open().
        std::unique_lock lock(_mutex);
        ++_running;
        _mostRunning = std::max(_mostRunning, _running);
        _threads.insert(std::this_thread::get_id());
        _changed.notify_all();
        // The wait releases the mutex, so other tasks can count in while this one is held.
        _changed.wait(lock, [this] { return _open; });
        --_running;
        ++_passed;
    }
    bool waitUntilRunning(std::size_t count) {
        std::unique_lock lock(_mutex);
        // Gives up after 5 seconds and returns false if the count is never reached.
        return _changed.wait_for(lock, std::chrono::seconds(5), [&] { return _running == count; });
    }
    void open() {
        const std::lock_guard lock(_mutex);
        _open = true;
        _changed.notify_all();
    }
    std::size_t mostRunning() const {
        const std::lock_guard lock(_mutex);
        return _mostRunning;
    }
    std::size_t passed() const {
        const std::lock_guard lock(_mutex);
        return _passed;
    }
    std::size_t threadCount() const {
        const std::lock_guard lock(_mutex);
        return _threads.size();
    }

private:
    mutable std::mutex _mutex;
    std::condition_variable _changed;
    // Once true it stays true, so every later task passes straight through.
    bool _open = false;
    std::size_t _running = 0;
    // The highest number of tasks held at once, which the pool size bounds.
    std::size_t _mostRunning = 0;
    std::size_t _passed = 0;
    // Distinct worker threads seen, telling how many threads the pool really used.
    std::set<std::thread::id> _threads;
};

TEST_F(QtRuntimeTest, WorkerPoolRunsEveryTaskButNeverMoreAtOnceThanItsThreads) {
    const std::size_t pool = runtime().workerCount();
    EXPECT_GE(pool, 2u);
    EXPECT_LE(pool, 4u);
    // Four tasks per thread guarantee a backlog queued behind the held ones.
    const std::size_t tasks = pool * 4;
    WorkerGate gate;
    for (std::size_t i = 0; i < tasks; ++i) {
        ASSERT_TRUE(runtime().runOnWorker([&] { gate.pass(); }, __FILE__, __LINE__, "gated"));
    }
    // filled is checked only after opening and joining. Otherwise a failed assert would return
    // with workers still held at the gate.
    const bool filled = gate.waitUntilRunning(pool);
    gate.open();
    runtime().waitForWorkers();
    EXPECT_TRUE(filled);
    EXPECT_EQ(gate.passed(), tasks);
    // The peak equals the pool size, showing the pool was fully used and never exceeded.
    EXPECT_EQ(gate.mostRunning(), pool);
    EXPECT_EQ(gate.threadCount(), pool);
}

TEST_F(QtRuntimeTest, ShutdownDestroysQueuedWorkerTasksUnrunAndLetsRunningOnesFinish) {
    const std::size_t pool = runtime().workerCount();
    WorkerGate gate;
    // One gated task per worker keeps all workers busy, so the next three can only queue.
    for (std::size_t i = 0; i < pool; ++i) {
        ASSERT_TRUE(runtime().runOnWorker([&] { gate.pass(); }, __FILE__, __LINE__, "gated"));
    }
    const bool filled = gate.waitUntilRunning(pool);
    std::atomic<int> queuedRan{0};
    auto token = std::make_shared<int>(0);
    for (int i = 0; i < 3; ++i) {
        runtime().runOnWorker([&queuedRan, token] { ++queuedRan; }, __FILE__, __LINE__, "queued");
    }
    // exchange drops the test's own reference, so the weak pointer tracks only the copies held by
    // queued tasks.
    const std::weak_ptr<int> queued = std::exchange(token, nullptr);
    const bool heldWhileQueued = !queued.expired();

    runtime().beginShutdown();
    // Expired right after beginShutdown, so queued tasks are destroyed inside that call, not left
    // for the pool.
    const bool destroyedAtShutdown = queued.expired();
    EXPECT_FALSE(runtime().runOnWorker([] {}, __FILE__, __LINE__, "late"));
    // The held tasks still finish after shutdown, and waitForWorkers joins them.
    gate.open();
    runtime().waitForWorkers();

    EXPECT_TRUE(filled);
    EXPECT_TRUE(heldWhileQueued);
    EXPECT_TRUE(destroyedAtShutdown);
    EXPECT_EQ(gate.passed(), pool);
    EXPECT_EQ(queuedRan, 0);
}

TEST_F(QtRuntimeTest, PostedTasksAreDestroyedUnrunWhenTheyNeverWillRun) {
    bool ran = false;
    auto token = std::make_shared<int>(0);
    post([&ran, token] { ran = true; });
    // Drops the test's reference, so the weak pointer tracks only the copy held by the queued
    // task.
    const std::weak_ptr<int> queued = std::exchange(token, nullptr);
    EXPECT_FALSE(queued.expired());

    runtime().beginShutdown();
    auto late = std::make_shared<int>(0);
    post([&ran, late] { ran = true; });
    // The refused task is destroyed inside post.
    EXPECT_EQ(late.use_count(), 1);  // refused and gone at once

    // Still queued after shutdown (it would run, for whoever waits on it) until the runtime
    // goes with it.
    EXPECT_FALSE(queued.expired());
    // Destroying the runtime destroys the still-queued task, so the drain finds nothing to run.
    _runtime.reset();
    EXPECT_TRUE(queued.expired());
    ASSERT_TRUE(drainQueued());
    EXPECT_FALSE(ran);
}

TEST_F(QtRuntimeTest, RemoteFunctionsAreKeptByNameAndCalledOnAWorker) {
    TK::testing::LogCapture log;
    struct Call {
        std::string name;
        std::string payload;
        bool onHost = true;
    };
    std::mutex mutex;
    std::vector<Call> calls;
    auto record = [&](const std::string& tag) {
        // Called on worker threads, so calls is guarded by the mutex.
        return [&, tag](const std::string& name, const uint8_t* payload, std::size_t length) {
            const std::lock_guard lock(mutex);
            calls.push_back({tag + ":" + name, std::string(payload, payload + length),
                             runtime().isHostThread()});
        };
    };
    EXPECT_TRUE(runtime().registerRemoteFunction("syncPlay", record("first")));
    // A taken name, an empty name or an empty handler is refused.
    EXPECT_FALSE(runtime().registerRemoteFunction("syncPlay", record("second")));
    EXPECT_FALSE(runtime().registerRemoteFunction("", record("nameless")));
    EXPECT_FALSE(runtime().registerRemoteFunction("empty", IVXRuntime::RemoteHandler{}));
    EXPECT_TRUE(runtime().registerRemoteFunction("syncStop", record("stop")));

    // The payload carries a zero byte in the middle; the handler must receive all 3 bytes.
    EXPECT_TRUE(runtime().receiveRemoteCall("syncPlay", std::string("\x01\x00\x02", 3)));
    // An unregistered name returns false, and so does one after unregistering. The name can then
    // be registered again.
    EXPECT_FALSE(runtime().receiveRemoteCall("syncPause", "x"));
    runtime().unregisterRemoteFunction("syncStop");
    EXPECT_FALSE(runtime().receiveRemoteCall("syncStop", "x"));
    EXPECT_TRUE(runtime().registerRemoteFunction("syncStop", record("again")));
    EXPECT_TRUE(runtime().receiveRemoteCall("syncStop", ""));
    // Handlers run on workers, so they are joined before calls is read.
    runtime().waitForWorkers();

    ASSERT_EQ(calls.size(), 2u);
    // Workers may finish in any order, so calls are sorted by name before comparing.
    std::sort(calls.begin(), calls.end(),
              [](const Call& a, const Call& b) { return a.name < b.name; });
    EXPECT_EQ(calls[0].name, "again:syncStop");
    EXPECT_EQ(calls[0].payload, "");
    EXPECT_EQ(calls[1].name, "first:syncPlay");
    EXPECT_EQ(calls[1].payload, std::string("\x01\x00\x02", 3));
    EXPECT_FALSE(calls[0].onHost || calls[1].onHost);

    // Until remote calls are started nothing carries a call to another media server, and the
    // caller is told.
    EXPECT_FALSE(runtime().callRemoteFunction("syncPlay", "x"));
    EXPECT_TRUE(anyMessageContains(log.messages(spdlog::level::debug), "reached no media server"));
}

TEST_F(QtRuntimeTest, LocalEventsRunTheirSubscribersOnTheHostThread) {
    std::vector<std::string> ran;
    bool allOnHost = true;
    auto subscriber = [&](const std::string& tag) {
        return [&, tag] {
            allOnHost = allOnHost && runtime().isHostThread();
            ran.push_back(tag);
        };
    };
    // A subscription is keyed by event and subscriber name. Adding the same pair again, an empty
    // event, an empty subscriber or an empty handler is refused.
    EXPECT_TRUE(runtime().subscribeLocalEvent("started", "panel", subscriber("started/panel")));
    EXPECT_TRUE(runtime().subscribeLocalEvent("started", "log", subscriber("started/log")));
    EXPECT_TRUE(runtime().subscribeLocalEvent("stopped", "panel", subscriber("stopped/panel")));
    EXPECT_FALSE(runtime().subscribeLocalEvent("started", "panel", subscriber("twice")));
    EXPECT_FALSE(runtime().subscribeLocalEvent("", "panel", subscriber("nameless")));
    EXPECT_FALSE(runtime().subscribeLocalEvent("started", "", subscriber("nameless")));
    EXPECT_FALSE(runtime().subscribeLocalEvent("started", "empty", IVXRuntime::EventHandler{}));

    // Raised on another thread, yet the subscribers run on the host thread.
    std::thread([&] { runtime().raiseLocalEvent("started"); }).join();
    ASSERT_TRUE(drainQueued());
    // "log" runs before "panel" although "panel" subscribed first.
    EXPECT_EQ(ran, (std::vector<std::string>{"started/log", "started/panel"}));
    EXPECT_TRUE(allOnHost);

    // Subscribers are looked up when the event runs, not when it is raised.
    runtime().raiseLocalEvent("started");
    // Unsubscribing after the raise but before the event runs still keeps "panel" from running.
    // Raising an event with no subscribers does nothing.
    runtime().unsubscribeLocalEvent("started", "panel");
    runtime().raiseLocalEvent("nobody listens");
    ran.clear();
    ASSERT_TRUE(drainQueued());
    EXPECT_EQ(ran, std::vector<std::string>{"started/log"});
}

TEST_F(QtRuntimeTest, ThrowingTaskIsLoggedAndLaterTasksStillRun) {
    TK::testing::LogCapture log;
    bool later = false;
    // The exception is logged as an error naming the task's tag and its message. The next queued
    // task still runs.
    runtime().post([] { throw std::runtime_error("boom"); }, __FILE__, __LINE__, "thrower");
    post([&] { later = true; });
    ASSERT_TRUE(waitUntil([&] { return later; }));
    EXPECT_TRUE(anyMessageContains(log.messages(spdlog::level::err), "task 'thrower' threw: boom"));
}

}  // namespace
