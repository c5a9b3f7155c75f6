// Round trip through the TCP channel on loopback, and the frame splitter's throughput.

#include <benchmark/benchmark.h>
#include <asio/connect.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/read.hpp>
#include <asio/write.hpp>
#include <sigslot/signal.hpp>

#include <string>

#include <orlacentralcontrolwire/frame.h>

#include "frameassembler.h"
#include "framesplitter.h"
#include "orlacentralcontrolnetwork/dataexchangechanneltcp.h"

namespace {

using orla::centralcontrolnetwork::DataExchangeChannelTCP;
using orla::centralcontrolnetwork::RecvMsg;

namespace wire = orla::centralcontrol::wire;

// Builds one encoded frame whose payload is payloadSize 'p' bytes, taking encodeFrame's result as
// present for every size used here (0 to 40000).
std::string frame(uint16_t type, std::size_t payloadSize) {
    return *wire::encodeFrame(type, std::string(payloadSize, 'p'));
}

// A stream shaped like control traffic: mostly small frames, some prefixed, some large.
std::string mixedStream(std::size_t targetSize) {
    std::string stream;
    // Appends until the stream holds at least targetSize bytes, so the last pattern may overshoot
    // it. Because i % 16 == 0 is tested first, the large frames fall at i = 1, 65, 129 and so on,
    // and every other i gets a payload of 8 to 57 bytes.
    for (std::size_t i = 0; stream.size() < targetSize; ++i) {
        if (i % 16 == 0) {
            // A type-255 header plus 64 bytes forms the 68-byte prefix block, which belongs to the
            // same unit as the type-3 frame that follows.
            stream += frame(255, 0) + std::string(64, 'x') + frame(3, 200);
        } else if (i % 64 == 1) {
            stream += frame(4, 40000);
        } else {
            stream += frame(1, 8 + i % 50);
        }
    }
    return stream;
}

void BM_TcpRoundTrip(benchmark::State& state) {
    DataExchangeChannelTCP channel;
    // Echoes every message back to its sender, so the client reads back exactly the frame it
    // wrote. The slot is connected before init(), so no message can arrive before it.
    sigslot::scoped_connection echo = channel.receivedData.connect(
        [&channel](const RecvMsg& message) { channel.send(message.data, message.address); });
    // Port 0 asks for any free port. channel.port() then gives the one bound, which the client
    // connects to below.
    if (!channel.init(0)) {
        state.SkipWithError("cannot listen on loopback");
        return;
    }
    asio::io_context context;
    asio::ip::tcp::socket client(context);
    asio::error_code ec;
    client.connect({asio::ip::make_address("127.0.0.1"), channel.port()}, ec);
    if (ec) {
        state.SkipWithError("cannot connect");
        return;
    }
    // Turns off Nagle's algorithm, so a 16-byte request is written at once instead of waiting on
    // the previous segment's acknowledgement.
    client.set_option(asio::ip::tcp::no_delay(true), ec);
    const std::string request = frame(0x10, static_cast<std::size_t>(state.range(0)));
    // Sized like the request, so asio::read waits for the whole echoed frame before the
    // comparison.
    std::string answer(request.size(), '\0');
    for (auto _ : state) {
        asio::write(client, asio::buffer(request), ec);
        asio::read(client, asio::buffer(answer), ec);
        if (ec || answer != request) {
            state.SkipWithError("echo failed");
            break;
        }
    }
    // Counts one direction only: the request size once per iteration.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(request.size()));
    channel.stop();
}
// The argument is the payload size, 16 or 1024 bytes. Real time is measured because the loop
// mostly waits on the socket and the channel's thread.
BENCHMARK(BM_TcpRoundTrip)->Arg(16)->Arg(1024)->UseRealTime();

// The splitter reads headers only, so its cost follows the number of units, not bytes.
void BM_FrameSplitter(benchmark::State& state) {
    namespace detail = orla::centralcontrolnetwork::detail;
    const std::string stream = mixedStream(1 << 20);
    std::size_t units = 0;
    // Counts the units once, outside the timed loop. The loop ends where unitSize finds no whole
    // unit in the remainder.
    for (std::string_view rest = stream; const auto unit = wire::unitSize(wire::ByteView(rest));) {
        rest.remove_prefix(*unit);
        ++units;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(detail::completeUnitsLength(stream));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(stream.size()));
    // Units times iterations, reported as a rate, gives units split per second.
    state.counters["units"] =
        benchmark::Counter(static_cast<double>(units) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameSplitter);

// Reassembly as a channel does it: the stream arrives in socket-sized chunks.
void BM_FrameAssembler(benchmark::State& state) {
    const std::string stream = mixedStream(1 << 20);
    // The chunk size is 1460 bytes (a common TCP segment payload on Ethernet) or 16 KiB.
    const auto chunk = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        // A fresh assembler each iteration, so every pass starts with no pending bytes.
        orla::centralcontrolnetwork::detail::FrameAssembler assembler;
        // substr clamps the last chunk to whatever bytes remain.
        for (std::size_t at = 0; at < stream.size(); at += chunk) {
            benchmark::DoNotOptimize(assembler.push(std::string_view(stream).substr(at, chunk)));
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(stream.size()));
}
BENCHMARK(BM_FrameAssembler)->Arg(1460)->Arg(16 * 1024);

}  // namespace
