// Car list speed on the big list (100 000 rows, 8 400 models in no particular order): LoadCarList
// beside its reference, a plain loop that reads the same file and splits it into lines and fields,
// and the narrowing of the list to a module's programs. Ten repetitions each: median and spread.
#include "BenchSummary.h"
#include "BigData.h"
#include "CarList.h"
#include "CarSelection.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <random>

namespace {

struct BigListOnDisk {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("CANDATA_FULL.csv"));
    BigListOnDisk()
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(BigData::CarList()) < 0)
            qFatal("cannot write %s", qPrintable(path));
    }
};

const BigListOnDisk &bigList()
{
    static const BigListOnDisk file;
    return file;
}

// The reference: read the file, split it into lines, turn ";" into tabs and split each line into fields.
void PlainReadAndSplit(benchmark::State &state)
{
    const QString path = bigList().path;
    for (auto _ : state) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        qsizetype fields = 0;
        for (QByteArray &line : SplitTextLines(f.readAll())) {
            line.replace(';', '\t');
            fields += line.split('\t').size();
        }
        benchmark::DoNotOptimize(fields);
    }
    state.SetItemsProcessed(state.iterations() * BigData::kCarRows);
}
BENCHMARK(PlainReadAndSplit)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

// Into an empty list, as at start-up; freeing the list afterwards is not timed.
void LoadCarListBig(benchmark::State &state)
{
    const QString path = bigList().path;
    for (auto _ : state) {
        auto list = std::make_unique<CompactCarList>();
        if (!LoadCarList(path, *list)) {
            state.SkipWithError("the big car list was refused");
            break;
        }
        benchmark::DoNotOptimize(list->size());
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * BigData::kCarRows);
}
BENCHMARK(LoadCarListBig)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

void FilterCarListBig(benchmark::State &state)
{
    CompactCarList full;
    LoadCarList(bigList().path, full);
    TRZ4GrPgrArr programs;
    std::mt19937 rng(11);
    for (int i = 0; i < 200; ++i)
        programs.append(TRZ4GrPgr{uint8_t(1 + rng() % 250), uint8_t(rng() % 16)});
    for (auto _ : state) {
        TCanDataArr m = FilterCarList(full, programs);
        benchmark::DoNotOptimize(m);
    }
    state.SetItemsProcessed(state.iterations() * BigData::kCarRows);
}
BENCHMARK(FilterCarListBig)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

const bool ratio = BenchSummary::AddRatio("loading the big car list against the plain loop", "LoadCarListBig",
                                         "PlainReadAndSplit");

} // namespace
