// The benchmarks' main: console output as usual, then the ratio of every `.../server`
// benchmark to its `.../echo` twin, the figure to compare between runs. With repetitions the
// ratio is of the mean real times.

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

// A console reporter that also keeps real times per benchmark name, so Finalize can divide each
// server time by its echo twin's.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // Console output is printed unchanged first; runs with errors are left out of the ratios.
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) {
                continue;
            }
            auto& time = _realTimes[run.run_name.str()];
            // Iteration runs are summed and counted for averaging; a mean aggregate, when present,
            // wins in value().
            if (run.run_type == Run::RT_Iteration) {
                time.total += run.GetAdjustedRealTime();
                ++time.runs;
            } else if (run.aggregate_name == "mean") {
                // Reported alone with --benchmark_report_aggregates_only.
                time.mean = run.GetAdjustedRealTime();
            }
        }
    }

    void Finalize() override {
        const std::string server = "/server";
        for (const auto& [name, time] : _realTimes) {
            // The twin is the name with its first "/server" replaced by "/echo": "a/server/x"
            // pairs with "a/echo/x" and is printed as "a". Names without "/server" are skipped.
            const auto at = name.find(server);
            const auto twin =
                at == std::string::npos
                    ? _realTimes.end()
                    : _realTimes.find(std::string(name).replace(at, server.size(), "/echo"));
            if (twin != _realTimes.end() && time.known() && twin->second.known()) {
                GetOutputStream() << name.substr(0, at)
                                  << ": server/echo = " << time.value() / twin->second.value()
                                  << "\n";
            }
        }
        // The base Finalize runs after the ratio lines are written.
        ConsoleReporter::Finalize();
    }

private:
    struct RealTime {
        double total = 0;
        int runs = 0;
        double mean = 0;
        // Division is safe: known() requires a mean or at least one run before value() divides by
        // runs.
        bool known() const { return mean > 0 || runs > 0; }
        double value() const { return mean > 0 ? mean : total / runs; }
    };
    std::map<std::string, RealTime> _realTimes;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Unrecognised arguments exit with 1 before any benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
