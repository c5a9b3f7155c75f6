// The service's own threads: the stage grab thread's lifetime, and that the service leaves
// no thread behind. Run under ThreadSanitizer and AddressSanitizer too.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <orlacentralcontrolnetwork/networkconfig.h>

#include "core/periodicthread.h"
#include "doubles/eventually.h"
#include "doubles/manualruntime.h"
#include "orlacentralcontrolprotocol/centralcontrolprotocolproxy.h"

namespace orla::centralcontrol {
namespace {

using namespace std::chrono_literals;
using testing::eventually;

// Threads of this process. Sanitizers start a helper thread of their own with the first
// thread the process makes: one is made and joined first, so that counts before and after
// compare the test's threads only.
std::size_t threadCount() {
    static const bool settled = [] {
        std::thread([] {}).join();
        return true;
    }();
    (void)settled;
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/task")) {
        ++count;
    }
    return count;
}

// A joined thread can still be listed for a moment: the kernel lets the joiner go when the
// thread clears its id, slightly before the thread is gone from /proc.
bool countReturnsTo(std::size_t before) {
    return eventually([before] { return threadCount() == before; });
}

TEST(PeriodicThread, RunsUntilStoppedAndStopsOnce) {
    PeriodicThread thread("test");
    std::atomic<int> passes{0};
    ASSERT_TRUE(thread.start(1ms, [&] { ++passes; }));
    EXPECT_TRUE(thread.start(1ms, [&] { passes += 1000; }));  // running already: kept
    ASSERT_TRUE(eventually([&] { return passes >= 3; }));
    thread.stop();
    const int after = passes;
    EXPECT_FALSE(thread.running());
    EXPECT_LT(after, 1000);
    thread.stop();
    EXPECT_EQ(passes, after);
}

// Stopping from inside the task only ends the loop: the thread cannot join itself, and it is
// never left detached, so it is joined by whoever comes next.
TEST(PeriodicThread, StoppedFromItsOwnTaskIsCollectedLater) {
    const std::size_t before = threadCount();
    PeriodicThread thread("test");
    std::atomic<int> passes{0};
    ASSERT_TRUE(thread.start(1ms, [&] {
        ++passes;
        thread.stop();
    }));
    ASSERT_TRUE(eventually([&] { return !thread.running(); }));
    // Restarting collects the finished thread first.
    ASSERT_TRUE(thread.start(1ms, [&] { ++passes; }));
    ASSERT_TRUE(eventually([&] { return passes >= 3; }));
    thread.stop();
    EXPECT_TRUE(countReturnsTo(before)) << threadCount() << " threads, " << before << " before";
}

// The owner may go while the task that stopped the loop is still running: the thread is
// joined by the destructor instead of running on over freed state.
TEST(PeriodicThread, OwnerGoneWhileTheStoppingTaskRunsJoinsTheThread) {
    struct Owner {
        std::promise<void> going;
        PeriodicThread thread{"test"};
        // Runs before the thread member is destroyed.
        ~Owner() { going.set_value(); }
    };
    for (int round = 0; round < 20; ++round) {
        auto owner = std::make_unique<Owner>();
        Owner* const self = owner.get();
        const std::shared_future<void> going = self->going.get_future().share();
        std::atomic<bool> stopped{false};
        ASSERT_TRUE(self->thread.start(0ms, [self, going, &stopped] {
            self->thread.stop();
            stopped = true;
            going.wait();  // still inside the loop when the owner goes
        }));
        ASSERT_TRUE(eventually([&] { return stopped.load(); }));
        owner.reset();
    }
}

TEST(PeriodicThread, StartsAndStopsFromManyThreadsAtOnce) {
    PeriodicThread thread("test");
    std::atomic<int> passes{0};
    std::vector<std::thread> callers;
    for (int i = 0; i < 4; ++i) {
        callers.emplace_back([&, i] {
            for (int round = 0; round < 50; ++round) {
                if ((round + i) % 2 == 0) {
                    thread.start(0ms, [&] {
                        if (++passes % 7 == 0) {
                            thread.stop();  // now and then from inside too
                        }
                    });
                } else {
                    thread.stop();
                }
            }
        });
    }
    for (auto& caller : callers) {
        caller.join();
    }
    thread.stop();
    EXPECT_FALSE(thread.running());
}

TEST(ServiceThreads, UnsetVXRuntimeJoinsEveryThreadItStarted) {
    orla::centralcontrolnetwork::NetworkConfig::setListenAddress("127.0.0.1");
    testing::ManualRuntime runtime;
    const std::size_t before = threadCount();
    {
        auto proxy = std::make_shared<CentralControlProtocolProxy>();
        proxy->setVXRuntime(&runtime);
        proxy->getTernCentralControlSwitched(0);
        runtime.runPending();  // starts the grab thread too
        EXPECT_GT(threadCount(), before);
        proxy->unsetVXRuntime();
        EXPECT_TRUE(countReturnsTo(before)) << threadCount() << " threads, " << before << " before";
    }
    EXPECT_TRUE(countReturnsTo(before)) << threadCount() << " threads, " << before << " before";
}

// A host that destroys the service without taking the runtime back first still gets every
// thread joined before the service's state is gone.
TEST(ServiceThreads, DestroyingTheProxyJoinsTheGrabThread) {
    orla::centralcontrolnetwork::NetworkConfig::setListenAddress("127.0.0.1");
    testing::ManualRuntime runtime;
    const std::size_t before = threadCount();
    for (int round = 0; round < 5; ++round) {
        auto proxy = std::make_shared<CentralControlProtocolProxy>();
        proxy->setVXRuntime(&runtime);
        proxy->getTernCentralControlSwitched(0);
        runtime.runPending();
        std::thread stopper([copy = proxy] { copy->unInit(); });
        proxy.reset();
        stopper.join();
    }
    EXPECT_TRUE(countReturnsTo(before)) << threadCount() << " threads, " << before << " before";
}

}  // namespace
}  // namespace orla::centralcontrol
