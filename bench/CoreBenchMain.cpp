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
        for (const Run &run : runs) {
            failed += run.error_occurred;
            // Each benchmark's time per iteration in ms (the median of its repetitions), for the
            // summary's ratios.
            if (!run.error_occurred && (run.run_type == Run::RT_Iteration || run.aggregate_name == "median"))
                BenchSummary::Figures()["time " + run.run_name.function_name] = {
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1000};
        }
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
