// Cost of one trace line: cleaning, decoding and the log strings, per kind of line; and of a
// state block onto the lamps.
#include "LogPage.h"
#include "ModemTrace.h"
#include "StatusTrace.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {
QByteArray Submit()
{
    const char pdu[] = "\x00\x51\x00\x0B\x91\x73\x60\x00\x21\x43\xF5\x00\x08\xAA\x1E"
                       "\x05\x00\x03\x2A\x02\x01\x04\x14\x04\x30\x04\x14\x04\x30\x04\x14\x04\x30\x04\x14\x04\x30";
    // The length is given explicitly because the bytes start with a zero byte that would end a
    // plain C string; sizeof minus one drops only the literal's trailing null.
    return QByteArray(pdu, sizeof pdu - 1);
}

void BM_DecodePlainLine(benchmark::State &state)
{
    TraceDecoder d;
    for (auto _ : state)
        benchmark::DoNotOptimize(d.TraceDecode("+CSQ: 21,0"));
}
BENCHMARK(BM_DecodePlainLine);

void BM_DecodeCmgr(benchmark::State &state)
{
    TraceDecoder d;
    const QByteArray line = "+CMGR: 0,,24 07917360000010F0040B917360214365F700006221129104008005C8329BFD06";
    for (auto _ : state)
        benchmark::DoNotOptimize(d.TraceDecode(line));
}
BENCHMARK(BM_DecodeCmgr);

void BM_DecodeConcatenatedSubmit(benchmark::State &state)
{
    TraceDecoder d;
    const QByteArray pdu = Submit();
    for (auto _ : state) {
        // Both flags are set again before every decode, so each iteration starts from the same
        // flags whatever the previous decode left in them.
        d.CmgsSeen = d.CmgsPrompt = true;
        benchmark::DoNotOptimize(d.TraceDecode(pdu));
    }
}
BENCHMARK(BM_DecodeConcatenatedSubmit);

void BM_TraceLineIntoLog(benchmark::State &state)
{
    ModemTrace trace;
    for (auto _ : state) {
        benchmark::DoNotOptimize(trace.TraceLines("AT+CMGS=20\r\n", true, false));
        // A fresh decoder after each line keeps the state one line leaves from reaching the next
        // iteration.
        trace.Decoder = TraceDecoder();
    }
}
BENCHMARK(BM_TraceLineIntoLog);

void BM_StateBlockOntoLamps(benchmark::State &state)
{
    LogPage page;
    // A window that refuses the memo trace, so only the lamps are measured.
    struct : TraceMemoWindow {
        bool TraceToMemoAllowed() const override { return false; }
    } window;
    StatusTrace trace(&page, window);
    // The counter wraps at 256, and n * 257 spreads it over 16 bits (n = 3 gives 771), so every
    // block differs from the last.
    uint8_t n = 0;
    for (auto _ : state) {
        trace.OnState(n, uint8_t(n + 1), uint8_t(n + 2), uint16_t(n * 257), n, n);
        ++n;
    }
}
BENCHMARK(BM_StateBlockOntoLamps);
} // namespace

int main(int argc, char **argv)
{
    // Set before QApplication is built, so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // QApplication has already removed its own options from argc and argv before the benchmark
    // library reads them.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
