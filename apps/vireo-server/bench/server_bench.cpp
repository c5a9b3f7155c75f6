// What a TCP controller gets through vireo-server: requests carried out per
// second, program records per second in a long program list, and the details of a
// program with many layers.

#include <csignal>

#include <benchmark/benchmark.h>

#include <vireoctl/controlclient.h>
#include <vireoctl/requests.h>

#include "answers.h"
#include "serverprocess.h"

namespace {

using vireo::ctl::ControlClient;
using vireo::server::bench::awaitAnswer;
using vireo::server::bench::kAnswerTimeoutMs;
using vireo::server::testing::projectJson;
using vireo::server::testing::ServerProcess;

// A server with `programs` programs of `layers` layers and a controller connected to it.
struct Session {
    explicit Session(int programs, int layers = 1) {
        ok = server.start(projectJson(programs, layers)) &&
             client.connectTcp("127.0.0.1", server.ports().tcp, kAnswerTimeoutMs);
    }
    ~Session() { server.stop(SIGTERM); }

    ServerProcess server;
    ControlClient client;
    bool ok = false;
};

// Play and pause, then the stage query: its answer is built on the host thread
// after both commands ran there, so each iteration covers the whole road.
void BM_PlayPausePairs(benchmark::State& state) {
    Session session(8);
    if (!session.ok) {
        state.SkipWithError("vireo-server did not start");
        return;
    }
    const auto index = vireo::ctl::u32Payload(0);
    for (auto _ : state) {
        session.client.send(366, index);
        session.client.send(365, index);
        session.client.send(294, {});
        if (!awaitAnswer(session.client, 29)) {
            state.SkipWithError("no answer");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * 3);
}
BENCHMARK(BM_PlayPausePairs)->UseRealTime();

void BM_ListOf500Programs(benchmark::State& state) {
    constexpr int kPrograms = 500;
    Session session(kPrograms);
    if (!session.ok) {
        state.SkipWithError("vireo-server did not start");
        return;
    }
    for (auto _ : state) {
        session.client.send(129, {});
        for (int received = 0; received < kPrograms; ++received) {
            if (!awaitAnswer(session.client, 129)) {
                state.SkipWithError("list incomplete");
                return;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kPrograms);
}
BENCHMARK(BM_ListOf500Programs)->UseRealTime()->Unit(benchmark::kMillisecond);

// The program details: one header and one record per layer, built on the host thread from
// the program's output layout.
void BM_DetailsOf100Layers(benchmark::State& state) {
    constexpr int kLayers = 100;
    Session session(1, kLayers);
    // The list gives the program its controller number 0.
    if (!session.ok || !session.client.send(129, {}) || !awaitAnswer(session.client, 129)) {
        state.SkipWithError("vireo-server did not start");
        return;
    }
    const auto program = vireo::ctl::u32Payload(0);
    for (auto _ : state) {
        session.client.send(295, program);
        if (!awaitAnswer(session.client, 50) || !awaitAnswer(session.client, 30)) {
            state.SkipWithError("details incomplete");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kLayers);
}
BENCHMARK(BM_DetailsOf100Layers)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
