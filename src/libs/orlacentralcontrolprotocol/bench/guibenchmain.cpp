// The resource benchmarks draw the stage, whose patch names need fonts: a GUI application
// without a display comes first.

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <vireohost/headlessplatform.h>

int main(int argc, char** argv) {
    vireo::host::chooseHeadlessPlatform(false);
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
