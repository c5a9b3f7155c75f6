// A controller's resource list of a large media library: from request 330 to the last batch
// (type 77) handed to the TCP channel.

#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include <orlacentralcontrolwire/codes.h>
#include <orlacentralcontrolwire/resources.h>
#include <vireohost/medialibrary.h>

#include "startedservice.h"

namespace {

using namespace orla::centralcontrol;

constexpr uint64_t kResources = 10000;
constexpr uint64_t kFirstResourceId = 100000;
constexpr uint64_t kGroups = 10;

// Resources without files: nothing is decoded, only listed.
std::shared_ptr<vireo::host::MediaLibrary> libraryOf(uint64_t count) {
    // Ids run upward from kFirstResourceId and groups cycle by i % kGroups: resource 13 gets id
    // 100013, name "clip 13" and "group 3".
    auto library = std::make_shared<vireo::host::MediaLibrary>();
    for (uint64_t i = 0; i < count; ++i) {
        library->add({kFirstResourceId + i,
                      "clip " + std::to_string(i),
                      vireo::resource::kResourceVideo,
                      "group " + std::to_string(i % kGroups),
                      {}});
    }
    return library;
}

void BM_ResourceListOf10000(benchmark::State& state) {
    bench::StartedService service(libraryOf(kResources));
    // Ceiling division counts a partial last batch: with batches of 3000, 10000 resources would
    // need 4.
    constexpr std::size_t kBatches =
        (kResources + wire::kResourcesPerBatch - 1) / wire::kResourcesPerBatch;
    for (auto _ : state) {
        service.request(wire::requests::kGetResourceList, "");
        // The count check and the log clearing are left out of the timing; clearing between
        // requests is what lets each iteration expect exactly kBatches answers.
        state.PauseTiming();
        if (service.answerCount() != kBatches) {
            // A short count ends the benchmark with an error instead of timing a partial listing.
            state.SkipWithError("not every batch sent");
            return;
        }
        service.clearChannelLogs();
        state.ResumeTiming();
    }
    // Items are resources listed, the iterations times 10000.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kResources));
}
BENCHMARK(BM_ResourceListOf10000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
