// A full read-all against the virtual module with no added latency: from the module's connect
// to the trees rebuilt. Reported against the protocol's floor for the requests actually sent in
// the same run: 20 ms after every written report, plus the 1 ms connect timer (connectReadTimer) and the
// read-out's last 10 ms step, which ends without a request.
#include "DeviceSide.h"
#include "BenchSupport.h"
#include "ParameterTrees.h"
#include "PumpedWait.h"
#include "Simulation.h"
#include "VirtualModule.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <memory>

static void BM_ReadAll(benchmark::State &state)
{
    double wallMs = 0, floorMs = 0;
    int reports = 0, runs = 0;
    for (auto _ : state) {
        TParameterTrees trees;
        SilentDialogs dialogs;
        trees.LoadFunctionsDescription(RZ4M_SOURCE_DIR "/data/Functions.csv", dialogs);
        QString error;
        if (!StartSimulation(QString(), &error)) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        VirtualModule *module = CurrentSimulation().Modules.value(0);
        NoWindow window;
        auto side = std::make_unique<DeviceSide>(trees, dialogs, window, window);
        TRZ4M *rz = &side->Device;
        TSettingsFlows &flows = side->Flows;
        QElapsedTimer clock;
        bool done = false, ok = false;
        qint64 endNs = 0;
        QObject::connect(&flows.ReadOut, &TReadOut::finished, [&](bool good) {
            endNs = clock.nsecsElapsed();
            done = true;
            ok = good;
        });
        // connectReadTimer of the main window: the reading starts 1 ms after connecting.
        QObject::connect(rz, &TRZ4M::OnConnect, [&] {
            clock.start();
            QTimer::singleShot(1, Qt::PreciseTimer, rz, [&] { rz->StartReadSequence(); });
        });
        WaitUntil([&] { return done; }, 60000);
        if (!ok) {
            state.SkipWithError("read-out failed");
            return;
        }
        const double elapsed = double(endNs) / 1e6;
        const int written = int(module->Received().size());
        wallMs += elapsed;
        floorMs += double(TRZ4M::WritePauseMs) * written + 11.0;
        reports += written;
        ++runs;
        state.SetIterationTime(elapsed / 1000.0);
        side.reset();
        StopSimulation();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    if (runs > 0) {
        state.counters["wall_ms"] = wallMs / runs;
        state.counters["floor_ms"] = floorMs / runs;
        state.counters["reports"] = double(reports) / runs;
        state.counters["ratio"] = wallMs / floorMs;
    }
}
BENCHMARK(BM_ReadAll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
