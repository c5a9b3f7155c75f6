/*
 * Tests OutboundQueue, which holds byte strings for one writer. push reports whether the caller
 * must start a write (StartWrite), whether a write is already running (Queued), or whether the
 * push was rejected by the cap or by closing. A writer calls takeBatch to move the queued strings
 * into flight and finishBatch with the bytes written. finishBatch returns true if more is queued.
 * pendingBytes counts queued and in-flight bytes until finishBatch subtracts them.
 */
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "outboundqueue.h"

namespace {

using orla::centralcontrolnetwork::detail::OutboundQueue;
using Push = OutboundQueue::Push;

TEST(OutboundQueue, OnlyTheFirstPushOfAnIdleQueueStartsAWrite) {
    OutboundQueue queue(100);
    EXPECT_EQ(queue.push("ab"), Push::StartWrite);
    EXPECT_EQ(queue.push("cde"), Push::Queued);
    const auto batch = queue.takeBatch();
    EXPECT_EQ(batch, (std::vector<std::string>{"ab", "cde"}));
    EXPECT_EQ(queue.push("f"), Push::Queued);  // the batch is still being written
    EXPECT_EQ(queue.pendingBytes(), 6u);       // in flight counts too
    EXPECT_TRUE(queue.finishBatch(5));         // "f" is waiting: write again
    EXPECT_EQ(queue.takeBatch(), std::vector<std::string>{"f"});
    // Nothing is queued after "f", so the write ends and the queue goes idle.
    EXPECT_FALSE(queue.finishBatch(1));
    EXPECT_EQ(queue.pendingBytes(), 0u);
    // The queue is idle again, so the next push must start a new write.
    EXPECT_EQ(queue.push("g"), Push::StartWrite);
}

TEST(OutboundQueue, EmptyBatchEndsTheWrite) {
    OutboundQueue queue(100);
    EXPECT_EQ(queue.push("a"), Push::StartWrite);
    queue.close();
    // After close an empty batch tells the writer to stop writing.
    EXPECT_TRUE(queue.takeBatch().empty());
    EXPECT_EQ(queue.push("b"), Push::Closed);
}

TEST(OutboundQueue, CapIsEnforcedPerPolicy) {
    struct Case {
        const char* name;
        OutboundQueue::WhenFull whenFull;
        Push afterOverflow;
    };
    const Case cases[] = {
        {"close", OutboundQueue::WhenFull::Close, Push::Closed},
        {"refuse", OutboundQueue::WhenFull::Refuse, Push::StartWrite},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OutboundQueue queue(10, c.whenFull);
        EXPECT_EQ(queue.push(std::string(6, 'a')), Push::StartWrite);
        EXPECT_EQ(queue.push(std::string(4, 'b')), Push::Queued);  // exactly at the cap
        // 6 + 4 + 1 = 11 bytes would exceed the cap of 10.
        EXPECT_EQ(queue.push("c"), Push::OverCap);
        EXPECT_EQ(queue.closed(), c.whenFull == OutboundQueue::WhenFull::Close);
        queue.takeBatch();
        // Reporting all 10 bytes written empties the queue. Under Refuse the queue is still open
        // and idle, so "d" starts a write. Under Close it stays closed.
        queue.finishBatch(10);
        EXPECT_EQ(queue.push("d"), c.afterOverflow);
    }
}

TEST(OutboundQueue, ConcurrentPushesAreAllAccountedFor) {
    OutboundQueue queue(1 << 20);
    std::vector<std::thread> pushers;
    for (int t = 0; t < 4; ++t) {
        pushers.emplace_back([&queue] {
            for (int i = 0; i < 1000; ++i) {
                queue.push("xy");
            }
        });
    }
    std::size_t taken = 0;
    while (taken < 4 * 1000) {
        for (const auto& bytes : queue.takeBatch()) {
            EXPECT_EQ(bytes, "xy");
            ++taken;
        }
        // Reporting 0 bytes written keeps every pushed byte in pendingBytes. That lets the final
        // count prove no push was lost.
        queue.finishBatch(0);
    }
    for (auto& pusher : pushers) {
        pusher.join();
    }
    // 4 threads × 1000 pushes × 2 bytes = 8000.
    EXPECT_EQ(queue.pendingBytes(), 8000u);
}

}  // namespace
