// A quick write ("Write only the settings that change") of 3 changed settings to the virtual
// module plugged in directly, from the first report sent to the write's end, side by side with
// its protocol floor in the same run: 20 ms after every report the write sends (the 3 settings
// and the end mark). The write's own 10 ms after each setting's answer (the base's status needs
// it) is printed as a second reference, floor_with_pauses_ms. The backup before it and the
// reading after it are not part of it.
#include "Backups.h"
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

namespace {

// No backup file: the disk is not part of the write's time.
struct NoBackup : TWriteSafety {
    bool BackUpBeforeWrite() override { return true; }
    QString WriteCutShort(const WritePlan &) override { return {}; }
    void WriteCompleted(const QString &) override {}
};

} // namespace

static void BM_QuickWriteOf3(benchmark::State &state)
{
    double wallMs = 0, floorMs = 0, pausesMs = 0;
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
        NoBackup safety;
        auto side = std::make_unique<DeviceSide>(trees, dialogs, window, window, &safety);
        TRZ4M *rz = &side->Device;
        TSettingsFlows &flows = side->Flows;
        bool read = false, readOk = false;
        QObject::connect(&flows.ReadOut, &TReadOut::finished, [&](bool good) {
            read = true;
            readOk = good;
        });
        QObject::connect(rz, &TRZ4M::OnConnect, [&] { QTimer::singleShot(1, rz, [&] { rz->StartReadSequence(); }); });
        WaitUntil([&] { return read; }, 60000);
        if (!readOk) {
            state.SkipWithError("reading failed");
            return;
        }
        // Three settings differ from the module's reading.
        PlanRequest request;
        request.serial = flows.Writer.ActiveSerial();
        request.reading = request.sourceMap = trees.ModuleMap();
        int changed = 0;
        for (TFnMapEntry &e : request.sourceMap.Entries)
            if (changed < 3 && e.Fn >= 0x12 && e.Fn < 0x57 && e.Fn != 0x11) {
                e.Value = uint8_t(e.Value ^ 1);
                ++changed;
            }
        const WritePlan plan = BuildWritePlan(request);
        flows.Writer.SetChangedOnly(true);
        QElapsedTimer clock;
        qsizetype receivedBefore = 0;
        QObject::connect(&flows.Writer, &TWriteAll::writeStarted, [&] {
            receivedBefore = module->Received().size();
            clock.start();
        });
        const bool written = flows.Writer.Write(plan);
        const double elapsed = double(clock.nsecsElapsed()) / 1e6;
        const int sent = int(module->Received().size() - receivedBefore);
        if (!written || flows.Writer.SettingsWritten != 3) {
            state.SkipWithError("the quick write did not send its 3 settings");
            return;
        }
        wallMs += elapsed;
        floorMs += double(TRZ4M::WritePauseMs) * sent;
        pausesMs += 10.0 * flows.Writer.SettingsWritten;
        reports += sent;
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
        state.counters["floor_with_pauses_ms"] = (floorMs + pausesMs) / runs;
        state.counters["ratio_with_pauses"] = wallMs / (floorMs + pausesMs);
    }
}
BENCHMARK(BM_QuickWriteOf3)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
