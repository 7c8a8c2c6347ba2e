// Car list speed: loading a large CANDATA_FULL.csv and narrowing it to a module's programs.
#include "CarList.h"
#include "CarSelection.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <random>

namespace {

constexpr int kRows = 100000;

// 40 makes, up to 60 models each, rows with 1-3 programs and a few FN57 values; mixed separators.
QByteArray generatedList()
{
    std::mt19937 rng(7);
    QByteArray text = "Type;NR.;Model;Year;Group/Subgroup;FN57;Notes\r\n";
    for (int i = 1; i <= kRows; ++i) {
        const int make = int(rng() % 40), model = int(rng() % 60);
        QByteArray pairs;
        for (int p = 0, n = 1 + int(rng() % 3); p < n; ++p)
            pairs += (p ? " " : "") + QByteArray::number(1 + rng() % 250) + "/" + QByteArray::number(rng() % 16);
        const char sep = (i % 3) ? ';' : '\t';
        text += "Car" + QByteArray(1, sep) + QByteArray::number(i) + sep + "Make" + QByteArray::number(make) + " Model "
                + QByteArray::number(model) + sep + QByteArray::number(2000 + rng() % 25) + sep + pairs + sep
                + "1 2? - 3" + sep + "\r\n";
    }
    return text;
}

void BM_LoadCarList(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("CANDATA_FULL.csv");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(generatedList());
    f.close();
    TCanDataArr list;
    for (auto _ : state) {
        LoadCarList(path, list);
        benchmark::DoNotOptimize(list);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_LoadCarList)->Unit(benchmark::kMillisecond);

void BM_FilterCarList(benchmark::State &state)
{
    TCanDataArr full;
    ParseCarList(SplitTextLines(generatedList()), full);
    TRZ4GrPgrArr programs;
    std::mt19937 rng(11);
    for (int i = 0; i < 200; ++i)
        programs.append(TRZ4GrPgr{uint8_t(1 + rng() % 250), uint8_t(rng() % 16)});
    for (auto _ : state) {
        TCanDataArr m = FilterCarList(full, programs);
        benchmark::DoNotOptimize(m);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_FilterCarList)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
