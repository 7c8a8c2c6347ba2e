// A full read-all against the virtual module with no added latency: from plugging the module in
// to the trees rebuilt. Reported against the pauses the protocol mandates: 20 ms after every
// written report and the 10 ms of every read-out step.
#include "Dialogs.h"
#include "DirectLink.h"
#include "ModuleLinks.h"
#include "ParameterTrees.h"
#include "PumpedWait.h"
#include "RZ4M_SDK.h"
#include "SettingsFlows.h"
#include "Simulation.h"
#include "VirtualModule.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <memory>

// Nobody answers questions during the benchmark.
class SilentDialogs : public Dialogs {
public:
    int messageBox(Kind, const QString &, const QString &, int buttons, const QString &, const QString &,
                   const QString &) override
    {
        return buttons & Ok ? Ok : Cancel;
    }
    std::optional<QString> askText(const QString &, const QString &, const QString &) override { return {}; }
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &, const QString &) override { return {}; }
    int chooseModule(const QStringList &) override { return -1; }
    void showProgress(bool) override {}
};

static void BM_ReadAll(benchmark::State &state)
{
    double wallMs = 0, mandatedMs = 0;
    int reports = 0, steps = 0, runs = 0;
    for (auto _ : state) {
        TParameterTrees trees;
        SilentDialogs dialogs;
        trees.LoadFunctionsDescription(RZ4M_SOURCE_DIR "/data/Functions.csv", dialogs);
        QString error;
        QElapsedTimer clock;
        clock.start();
        if (!StartSimulation(QString(), &error)) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        VirtualModule *module = CurrentSimulation().Modules.value(0);
        auto rz = std::make_unique<TRZ4M>();
        DirectLink direct(*rz);
        ModuleLinks links(direct);
        TSettingsFlows flows(trees, dialogs, *rz, links);
        int ticks = 0;
        bool done = false, ok = false;
        QObject::connect(&flows.ReadOut.NuskTimer, &QTimer::timeout, [&] { ++ticks; });
        QObject::connect(&flows.ReadOut, &TReadOut::finished, [&](bool good) {
            done = true;
            ok = good;
        });
        // Timer2 of the main window: the reading starts on the next turn after connecting.
        QObject::connect(rz.get(), &TRZ4M::OnConnect, [&] { QTimer::singleShot(1, rz.get(), [&] { rz->StartReadSequence(); }); });
        WaitUntil([&] { return done; }, 60000);
        const double elapsed = double(clock.nsecsElapsed()) / 1e6;
        if (!ok) {
            state.SkipWithError("read-out failed");
            return;
        }
        const int written = int(module->Received().size());
        wallMs += elapsed;
        mandatedMs += 20.0 * written + 10.0 * ticks;
        reports += written;
        steps += ticks;
        ++runs;
        state.SetIterationTime(elapsed / 1000.0);
        rz.reset();
        StopSimulation();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    if (runs > 0) {
        state.counters["wall_ms"] = wallMs / runs;
        state.counters["mandated_ms"] = mandatedMs / runs;
        state.counters["reports"] = double(reports) / runs;
        state.counters["steps"] = double(steps) / runs;
        state.counters["ratio"] = wallMs / mandatedMs;
    }
}
BENCHMARK(BM_ReadAll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
