// The request path through vireo-server beside its floor. A TCP controller sends a request and
// waits for the answer, once to vireo-server and once to frame_echo_server, which answers the
// same frames with the same bytes and does nothing else. The servers share one CPU and the
// controller has another, so the ratio server/echo holds from run to run:
//  - status probe (370, answer type 95): answered on the TCP channel's receive thread;
//  - stage-program query (294, answer type 29): answered on the host thread.

#include <sched.h>
#include <sys/socket.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <vireoctl/controlclient.h>
#include <vireoctl/requests.h>

#include "answers.h"
#include "childprocess.h"
#include "serverprocess.h"

namespace {

using vireo::ctl::ControlClient;
using vireo::server::bench::awaitAnswer;
using vireo::server::bench::kAnswerTimeoutMs;
using namespace vireo::server::testing;

struct Request {
    uint16_t type;
    uint16_t answerType;
};
constexpr Request kStatusProbe{370, 95};
constexpr Request kStageProgramQuery{294, 29};

enum class Target { Server, Echo };

// The first two CPUs this process may use: the servers run on the first, the controller on the
// second. Nothing is pinned on a single-CPU machine.
struct CpuPlan {
    std::optional<int> servers;
    std::optional<int> controller;
};

CpuPlan planCpus() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    std::vector<int> cpus;
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        for (int cpu = 0; cpu < CPU_SETSIZE && cpus.size() < 2; ++cpu) {
            if (CPU_ISSET(cpu, &allowed)) {
                cpus.push_back(cpu);
            }
        }
    }
    return cpus.size() < 2 ? CpuPlan{} : CpuPlan{cpus[0], cpus[1]};
}

// Keeps the calling thread on one CPU while it lives.
class PinnedThread {
public:
    explicit PinnedThread(std::optional<int> cpu) {
        _pinned = cpu && ::sched_getaffinity(0, sizeof _before, &_before) == 0;
        if (_pinned) {
            cpu_set_t only;
            CPU_ZERO(&only);
            CPU_SET(*cpu, &only);
            _pinned = ::sched_setaffinity(0, sizeof only, &only) == 0;
        }
    }
    ~PinnedThread() {
        if (_pinned) {
            ::sched_setaffinity(0, sizeof _before, &_before);
        }
    }
    PinnedThread(const PinnedThread&) = delete;
    PinnedThread& operator=(const PinnedThread&) = delete;

private:
    cpu_set_t _before{};
    bool _pinned = false;
};

std::optional<vireo::ctl::Frame> roundTrip(ControlClient& client, Request request) {
    if (!client.send(request.type, {})) {
        return std::nullopt;
    }
    return awaitAnswer(client, request.answerType);
}

// vireo-server and the echo server answering with the bytes vireo-server answered; started
// on first use and kept for the rest of the run.
class Servers {
public:
    static Servers& instance() {
        static Servers servers;
        return servers;
    }

    const std::string& failure() const { return _failure; }
    const CpuPlan& cpus() const { return _cpus; }
    uint16_t port(Target target) const {
        return target == Target::Server ? _server.ports().tcp : _echoPort;
    }

private:
    Servers() : _cpus(planCpus()), _echo(_server.folder() / "echo.log") {
        if (!_server.start(projectJson(8), {}, true, _cpus.servers)) {
            _failure = "vireo-server did not start: " + _server.output();
            return;
        }
        _echoPort = freePort(SOCK_STREAM);
        std::vector<std::string> echo{FRAME_ECHO_BINARY, "--port", std::to_string(_echoPort)};
        ControlClient client;
        if (!client.connectTcp("127.0.0.1", _server.ports().tcp, kAnswerTimeoutMs)) {
            _failure = client.lastError();
            return;
        }
        for (const Request request : {kStatusProbe, kStageProgramQuery}) {
            const auto answer = roundTrip(client, request);
            if (!answer) {
                _failure = "vireo-server did not answer type " + std::to_string(request.type);
                return;
            }
            const auto frame = vireo::ctl::encodeFrame(answer->type, answer->payload);
            echo.push_back("--answer");
            echo.push_back(std::to_string(request.type) + "=" + vireo::ctl::toHex(frame));
        }
        if (!_echo.spawn(echo, _cpus.servers) ||
            !waitUntilAccepting(_echoPort, _echo, std::chrono::seconds(10))) {
            _failure = "frame_echo_server did not start: " + _echo.output();
        }
    }

    const CpuPlan _cpus;
    ServerProcess _server;
    ChildProcess _echo;  // after the server, whose folder holds its log
    uint16_t _echoPort = 0;
    std::string _failure;
};

void measureRoundTrips(benchmark::State& state, Target target, Request request) {
    Servers& servers = Servers::instance();
    if (!servers.failure().empty()) {
        state.SkipWithError(servers.failure().c_str());
        return;
    }
    const PinnedThread pinned(servers.cpus().controller);
    ControlClient client;
    if (!client.connectTcp("127.0.0.1", servers.port(target), kAnswerTimeoutMs)) {
        state.SkipWithError(client.lastError().c_str());
        return;
    }
    for (auto _ : state) {
        if (!roundTrip(client, request)) {
            state.SkipWithError("no answer");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_StatusProbe(benchmark::State& state, Target target) {
    measureRoundTrips(state, target, kStatusProbe);
}
BENCHMARK_CAPTURE(BM_StatusProbe, server, Target::Server)->UseRealTime();
BENCHMARK_CAPTURE(BM_StatusProbe, echo, Target::Echo)->UseRealTime();

void BM_StageProgramQuery(benchmark::State& state, Target target) {
    measureRoundTrips(state, target, kStageProgramQuery);
}
BENCHMARK_CAPTURE(BM_StageProgramQuery, server, Target::Server)->UseRealTime();
BENCHMARK_CAPTURE(BM_StageProgramQuery, echo, Target::Echo)->UseRealTime();

}  // namespace
