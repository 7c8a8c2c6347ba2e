// Taking module frames whose busy bit flips on every frame, so each raises busyChanged, next to
// the floor: a plain loop that only reads the same status bits. Argument 1: a handler listens
// to every state signal, as a test's spy does; 0: nobody does, as in the window.
#include "TRZ4M.h"
#include "HidTransport.h"
#include <QList>
#include <benchmark/benchmark.h>

namespace {

QList<QByteArray> FlippingFrames()
{
    QList<QByteArray> frames;
    for (int i = 0; i < 64; ++i) {
        QByteArray d(TRZ4M::InputDataLength, 0);
        d[0] = 0x20;
        d[2] = char(i % 2 ? 0x80 : 0x00);   // busy, then not; same toggle: no message
        frames << d;
    }
    return frames;
}

void BM_StatusFrames(benchmark::State &state)
{
    const QList<QByteArray> frames = FlippingFrames();
    TRZ4M rz(new HidTransport(TRZ4M::VendorID, TRZ4M::ProductID));   // no module: the frames are handed in directly and nothing is written
    int changes = 0;
    if (state.range(0)) {
        for (auto changed : {&TRZ4M::connectedChanged, &TRZ4M::busyChanged, &TRZ4M::moduleErrorChanged,
                             &TRZ4M::monitoringChanged, &TRZ4M::passwordRequiredChanged,
                             &TRZ4M::firstReportPendingChanged})
            QObject::connect(&rz, changed, [&changes](bool) { ++changes; });
    }
    for (auto _ : state)
        for (const QByteArray &frame : frames)
            rz.ProcessReport(frame);
    state.SetItemsProcessed(state.iterations() * frames.size());
    state.counters["changes_per_frame"] = double(changes) / double(state.iterations() * frames.size());
}
BENCHMARK(BM_StatusFrames)->Arg(0)->Arg(1);

void BM_StatusFramesPlainLoop(benchmark::State &state)
{
    const QList<QByteArray> frames = FlippingFrames();
    bool busy = false, error = false, monitoring = false, password = false;
    for (auto _ : state) {
        for (const QByteArray &frame : frames) {
            const quint8 status = quint8(frame[2]);
            busy = status & 0x80;
            error = status & 0x40;
            monitoring = status & 0x20;
            password = status & 0x10;
            benchmark::DoNotOptimize(busy);
            benchmark::DoNotOptimize(error);
            benchmark::DoNotOptimize(monitoring);
            benchmark::DoNotOptimize(password);
        }
    }
    state.SetItemsProcessed(state.iterations() * frames.size());
}
BENCHMARK(BM_StatusFramesPlainLoop);

} // namespace
