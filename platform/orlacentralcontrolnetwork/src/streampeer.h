#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include <tkspdlog/tklog.h>
#include <asio/buffer.hpp>
#include <asio/error.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <asio/write.hpp>

#include "frameassembler.h"
#include "outboundqueue.h"

namespace orla::centralcontrolnetwork::detail {

// One byte-stream peer of a channel: a TCP client or a serial port. Frames are reassembled on
// the way in; what other threads queue goes out in gathered writes. Everything but `outbound`
// belongs to the I/O thread. Peers live in shared pointers held by their pending operations.
template <typename Stream, std::size_t ChunkSize>
struct StreamPeer {
    // `streamArgs` build the stream in place.
    template <typename... StreamArgs>
    StreamPeer(std::size_t capBytes, OutboundQueue::WhenFull whenFull, StreamArgs&&... streamArgs)
        : stream(std::forward<StreamArgs>(streamArgs)...), outbound(capBytes, whenFull) {}

    Stream stream;
    OutboundQueue outbound;
    bool open = true;
    FrameAssembler inbound;
    std::array<char, ChunkSize> chunk{};
    std::vector<std::string> inFlight;
};

// Reads `peer` until it is closed: complete units go to `deliver`, a failed read to `fail`.
template <typename PeerPtr, typename Deliver, typename Fail>
void readUnits(const PeerPtr& peer, Deliver deliver, Fail fail) {
    peer->stream.async_read_some(
        asio::buffer(peer->chunk),
        [peer, deliver, fail](const asio::error_code& ec, std::size_t n) {
            if (!peer->open) {
                return;
            }
            if (ec) {
                fail(ec);
                return;
            }
            std::string units = peer->inbound.push({peer->chunk.data(), n});
            if (!units.empty()) {
                deliver(std::move(units));
            }
            if (peer->open) {
                readUnits(peer, deliver, fail);
            }
        });
}

// Writes what is queued for `peer`, batch after batch, until the queue is empty; `fail` runs
// when a write fails.
template <typename PeerPtr, typename Fail>
void writeQueued(const PeerPtr& peer, Fail fail) {
    peer->inFlight = peer->outbound.takeBatch();
    if (peer->inFlight.empty()) {
        return;
    }
    std::vector<asio::const_buffer> buffers;
    buffers.reserve(peer->inFlight.size());
    for (const auto& bytes : peer->inFlight) {
        buffers.push_back(asio::buffer(bytes));
    }
    asio::async_write(peer->stream, buffers,
                      [peer, fail](const asio::error_code& ec, std::size_t n) {
                          peer->inFlight.clear();
                          if (ec) {
                              fail(ec);
                              return;
                          }
                          if (peer->outbound.finishBatch(n)) {
                              writeQueued(peer, fail);
                          }
                      });
}

// From any thread: queues `bytes` for `peer` and gets a write going on the I/O thread when none
// is under way. `overCap` runs when the queue refuses the bytes for being full. False when the
// bytes were refused.
template <typename PeerPtr, typename Fail, typename OverCap>
bool queueWrite(asio::io_context& io, const PeerPtr& peer, std::string bytes, Fail fail,
                OverCap overCap) {
    switch (peer->outbound.push(std::move(bytes))) {
        case OutboundQueue::Push::Queued:
            return true;
        case OutboundQueue::Push::StartWrite:
            asio::post(io, [peer, fail] { writeQueued(peer, fail); });
            return true;
        case OutboundQueue::Push::OverCap:
            overCap();
            return false;
        case OutboundQueue::Push::Closed:
            break;
    }
    return false;
}

// I/O thread: closes `peer` for good and drops what it had half received. False when it was
// closed already. `channel` and `name` make the log line.
template <typename Peer>
bool shutDown(Peer& peer, const char* channel, const std::string& name) {
    if (!peer.open) {
        return false;
    }
    peer.open = false;
    peer.outbound.close();
    asio::error_code ignored;
    peer.stream.close(ignored);
    if (peer.inbound.pendingBytes() > 0) {
        TK_DEBUG("{}: discarding {} bytes of an incomplete frame from {}", channel,
                 peer.inbound.pendingBytes(), name);
    }
    peer.inbound.clear();
    return true;
}

}  // namespace orla::centralcontrolnetwork::detail
