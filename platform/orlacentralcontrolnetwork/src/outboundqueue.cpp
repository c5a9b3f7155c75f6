/*
 * Implements the per-peer outbound queue. push reserves bytes against the cap and tells the caller
 * whether to start a write. takeBatch and finishBatch drive the write loop on the I/O thread, and
 * _writing keeps that loop to one at a time.
 */
#include "outboundqueue.h"

#include <utility>

namespace orla::centralcontrolnetwork::detail {

OutboundQueue::Push OutboundQueue::push(std::string bytes) {
    std::lock_guard lock(_mutex);
    if (_closed) {
        return Push::Closed;
    }
    // The check is written as a subtraction so it cannot overflow. Pushes keep _pendingBytes at or
    // below the cap: with cap 100 and 90 pending, a 20-byte push is refused.
    if (bytes.size() > _capBytes - _pendingBytes) {
        if (_whenFull == WhenFull::Close) {
            _closed = true;
            _queue.clear();
        }
        return Push::OverCap;
    }
    _pendingBytes += bytes.size();
    _queue.push_back(std::move(bytes));
    if (_writing) {
        return Push::Queued;
    }
    _writing = true;
    return Push::StartWrite;
}

std::vector<std::string> OutboundQueue::takeBatch() {
    std::lock_guard lock(_mutex);
    std::vector<std::string> batch;
    batch.swap(_queue);
    if (batch.empty()) {
        _writing = false;
    }
    return batch;
}

bool OutboundQueue::finishBatch(std::size_t bytes) {
    std::lock_guard lock(_mutex);
    // Clamped, so a count above what is pending leaves zero instead of wrapping.
    _pendingBytes -= bytes < _pendingBytes ? bytes : _pendingBytes;
    if (_closed || _queue.empty()) {
        _writing = false;
        return false;
    }
    return true;
}

void OutboundQueue::close() {
    std::lock_guard lock(_mutex);
    _closed = true;
    _queue.clear();
    _pendingBytes = 0;
}

bool OutboundQueue::closed() const {
    std::lock_guard lock(_mutex);
    return _closed;
}

std::size_t OutboundQueue::pendingBytes() const {
    std::lock_guard lock(_mutex);
    return _pendingBytes;
}

}  // namespace orla::centralcontrolnetwork::detail
