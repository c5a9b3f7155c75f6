// Frames per second through the frame walk into a handler that only counts.

#include <cstdint>
#include <string>

#include <benchmark/benchmark.h>

#include <tkspdlog/spdlogapplication.h>

#include "doubles/corefixture.h"

namespace {

using namespace orla::centralcontrol;

std::string blockOf(int frames) {
    // Builds one buffer of frames placed back to back, each of type 366 with its index as a u32
    // payload; 16 frames give payloads 0 to 15.
    std::string block;
    for (int i = 0; i < frames; ++i) {
        block += testing::frameOf(366, testing::u32(static_cast<uint32_t>(i)));
    }
    return block;
}

void BM_ParsingData(benchmark::State& state) {
    // The log level is set to warnings, so lower-level messages are not emitted while timing.
    TK::SpdlogApplication::instance().setupLogger("bench", spdlog::level::warn);
    testing::CoreFixture fixture;
    uint64_t handled = 0;
    fixture.core.requests.add(366, "playProgram", [&handled](const Request&) { ++handled; });
    const RecvMsg msg =
        testing::received(blockOf(static_cast<int>(state.range(0))), ChannelType::Tcp);

    for (auto _ : state) {
        // Each iteration walks the whole block, so handled grows by range(0) per iteration and the
        // items reported are frames.
        fixture.core.parsingData(msg);
    }
    benchmark::DoNotOptimize(handled);
    state.SetItemsProcessed(static_cast<int64_t>(handled));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * msg.data.size()));
}
BENCHMARK(BM_ParsingData)->Arg(1)->Arg(16)->Arg(256);

}  // namespace

BENCHMARK_MAIN();
