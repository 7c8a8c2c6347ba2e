// Wall time of the connect-time read sequence against the virtual module with no added
// latency (until StartReadSequence has returned), next to what the protocol itself mandates:
// a 20 ms pause after every written report. write_span_ms: first write to end of the last pause.
#include "PumpedWait.h"
#include "HidTransport.h"
#include "TRZ4M.h"
#include "Simulation.h"
#include "VirtualModule.h"
#include <QCoreApplication>
#include <benchmark/benchmark.h>

static void BM_ReadSequence(benchmark::State &state)
{
    QString error;
    if (!StartSimulation(QString(), &error)) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    VirtualModule *module = CurrentSimulation().Modules[0];
    module->Profile().SettingsDelayMs = -1;   // its own messages would end the next sequence
    TRZ4M rz(new HidTransport(TRZ4M::VendorID, TRZ4M::ProductID));
    // The sequence steps only on events that have a handler, as the main window's do.
    QObject::connect(&rz, &TRZ4M::OnRZ4MFNMemoryMap, [] {});
    QObject::connect(&rz, &TRZ4M::OnWriteProg, [] {});
    QObject::connect(&rz, &TRZ4M::OnReadProgCnt, [] {});
    if (!WaitUntil([&rz] { return rz.isConnected() && !rz.firstReportPending(); }, 3000)) {
        state.SkipWithError("no module");
        return;
    }
    qint64 writes = 0, spanNs = 0;
    bool failed = false;
    for (auto _ : state) {
        const qsizetype before = module->Received().size();
        rz.StartReadSequence();
        WaitUntil([&rz] { return !rz.sequenceActive(); }, 10000);
        failed |= rz.sequenceFailed();
        writes += module->Received().size() - before;
        // From the first write to the end of the last pause: the time the protocol itself takes.
        const auto &at = module->ReceivedAt();
        spanNs += at.last() - at[before] + qint64(TRZ4M::WritePauseMs) * 1000000;
    }
    if (failed)
        state.SkipWithError("a sequence failed");
    const double perSequence = double(writes) / double(state.iterations());
    state.counters["writes"] = perSequence;
    state.counters["mandated_ms"] = perSequence * TRZ4M::WritePauseMs;
    state.counters["write_span_ms"] = double(spanNs) / 1e6 / double(state.iterations());
    StopSimulation();
}
BENCHMARK(BM_ReadSequence)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    HidController::useSimulatedBackend();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
