// The main of the benchmarks that need only an event loop (no widgets, no simulated HID).
// It fails (exit status 1) when any benchmark stopped with an error, so a bench that measured
// an error path, or nothing, is not taken for a figure.
#include "BenchSummary.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {
class FailureCountingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            failed += run.error_occurred;
        ConsoleReporter::ReportRuns(runs);
    }
    int failed = 0;
};
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    FailureCountingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const auto &print : BenchSummary::Printers())
        print();
    if (reporter.failed > 0) {
        std::fprintf(stderr, "%d benchmark run(s) failed\n", reporter.failed);
        return 1;
    }
    return 0;
}
