#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace orla::centralcontrolnetwork::detail {

// Bytes waiting to be written to one peer. Any thread may push; the I/O thread takes batches
// and reports them written. The cap bounds memory when a peer stops reading: the push that
// would exceed it is refused and, for peers that can simply be dropped, closes the queue.
class OutboundQueue {
public:
    enum class Push {
        Queued,      // a write is already under way and will pick the bytes up
        StartWrite,  // the caller must get a write going (post it to the I/O thread)
        OverCap,     // refused; the queue is now closed if it closes when full
        Closed,      // refused; the peer is gone
    };

    enum class WhenFull { Close, Refuse };

    explicit OutboundQueue(std::size_t capBytes, WhenFull whenFull = WhenFull::Close)
        : _capBytes(capBytes), _whenFull(whenFull) {}

    Push push(std::string bytes);
    // I/O thread: everything queued so far, for one gathered write. Empty when there is
    // nothing to write (the write then counts as finished).
    std::vector<std::string> takeBatch();
    // I/O thread: `bytes` of the last batch went out. True when more is queued and the caller
    // must write again.
    bool finishBatch(std::size_t bytes);
    // Refuses further pushes and forgets what was queued.
    void close();
    bool closed() const;
    // Queued plus in-flight bytes.
    std::size_t pendingBytes() const;

private:
    mutable std::mutex _mutex;
    const std::size_t _capBytes;
    const WhenFull _whenFull;
    std::vector<std::string> _queue;
    std::size_t _pendingBytes = 0;
    bool _writing = false;
    bool _closed = false;
};

}  // namespace orla::centralcontrolnetwork::detail
