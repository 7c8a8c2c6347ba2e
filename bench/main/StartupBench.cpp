// The loader's start as a whole process, with the shipped data and with the big data set side by
// side: from starting the RZ4M executable to its main window's first paint, and the peak memory
// (VmHWM) of the process once it has loaded everything.
//
// Each case gets a folder of its own laid out as the loader finds its files: a copy of the
// executable with comps.txt beside it, Functions.csv in the current directory, and the data folder
// ($XDG_DATA_HOME/RZ4M Loader/) with CANDATA_FULL.csv and a Settings.ini that points the update
// check at a closed local port. The loader runs offscreen with the category rz4m.start on; it
// writes "main window shown" to standard error right after the first paint of its main window.
// The time runs from just before the process is started until that line arrives.
#include "BigData.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Reads what p writes into output until it holds line; false when 10 s pass without more output.
bool waitForLine(QProcess &p, QByteArray &output, const char *line)
{
    while (!output.contains(line)) {
        if (!p.waitForReadyRead(10000))
            return false;
        output += p.readAll();
    }
    return true;
}

class LoaderFolder {
public:
    LoaderFolder(const QByteArray &carList, const QByteArray &functions, const QByteArray &comps)
    {
        for (const QString &d : {bin(), work(), data()})
            QDir().mkpath(d);
        const QString exe = QCoreApplication::applicationDirPath() + QStringLiteral("/RZ4M");
        if (!QFile::copy(exe, bin() + QStringLiteral("/RZ4M")))
            qFatal("cannot copy %s", qPrintable(exe));
        write(bin() + QStringLiteral("/comps.txt"), comps);
        write(work() + QStringLiteral("/Functions.csv"), functions);
        write(data() + QStringLiteral("/CANDATA_FULL.csv"), carList);
        write(data() + QStringLiteral("/Settings.ini"),
              "[Settings]\nUpdateBaseUrl=http://127.0.0.1:9/files/HJ9Loader/\n");
    }

    // Starts the loader in p and waits for its first paint: seconds taken, or -1 when it never came.
    // What the loader wrote so far goes to *output.
    double start(QProcess &p, QByteArray *output = nullptr) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("rz4m.start.debug=true\nrz4m.cars.debug=true"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir_.filePath(QStringLiteral("xdg")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.path());
        env.insert(QStringLiteral("TMPDIR"), dir_.path()); // the one-instance lock
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(work());
        p.setProgram(bin() + QStringLiteral("/RZ4M"));
        p.setProcessChannelMode(QProcess::MergedChannels);
        QElapsedTimer clock;
        clock.start();
        p.start();
        QByteArray seen;
        QByteArray &out = output ? *output : seen;
        if (!waitForLine(p, out, "main window shown"))
            return -1;
        return double(clock.nsecsElapsed()) * 1e-9;
    }

private:
    QString bin() const { return dir_.filePath(QStringLiteral("bin")); }
    QString work() const { return dir_.filePath(QStringLiteral("work")); }
    QString data() const { return dir_.filePath(QStringLiteral("xdg/RZ4M Loader")); }
    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
    }
    QTemporaryDir dir_;
};

const LoaderFolder &shippedData()
{
    static const LoaderFolder folder(BigData::ShippedFile(QStringLiteral("CANDATA_FULL.csv")),
                                     BigData::ShippedFile(QStringLiteral("Functions.csv")),
                                     BigData::ShippedFile(QStringLiteral("comps.txt")));
    return folder;
}

const LoaderFolder &bigData()
{
    static const LoaderFolder folder(BigData::CarList(),
                                     BigData::FunctionsCsv(BigData::ShippedFile(QStringLiteral("Functions.csv"))),
                                     BigData::LanguageFile(BigData::ShippedFile(QStringLiteral("comps.txt"))));
    return folder;
}

void stop(QProcess &p)
{
    p.kill();
    p.waitForFinished(5000);
}

void startToShown(benchmark::State &state, const LoaderFolder &folder)
{
    for (auto _ : state) {
        QProcess p;
        const double seconds = folder.start(p);
        stop(p);
        if (seconds < 0) {
            state.SkipWithError("the loader did not show its window");
            break;
        }
        state.SetIterationTime(seconds);
    }
}

// VmHWM of the loader once the language file and the car list are in (it is idle by then): it has
// said that the list is in place, and then had time to settle.
void peakMemory(benchmark::State &state, const LoaderFolder &folder)
{
    double peakMb = 0;
    for (auto _ : state) {
        QProcess p;
        QByteArray output;
        if (folder.start(p, &output) < 0 || !waitForLine(p, output, "car list in place")) {
            stop(p);
            state.SkipWithError("the loader did not show its window or load its car list");
            break;
        }
        QThread::msleep(2500);
        QFile status(QStringLiteral("/proc/%1/status").arg(p.processId()));
        if (status.open(QIODevice::ReadOnly))
            for (const QByteArray &line : status.readAll().split('\n'))
                if (line.startsWith("VmHWM:"))
                    peakMb = line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
        stop(p);
        state.SetIterationTime(1);
    }
    state.counters["peak_MB"] = peakMb;
}

void StartToShownShippedData(benchmark::State &state) { startToShown(state, shippedData()); }
void StartToShownBigData(benchmark::State &state) { startToShown(state, bigData()); }
BENCHMARK(StartToShownShippedData)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(15)->ReportAggregatesOnly(true);
BENCHMARK(StartToShownBigData)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(15)->ReportAggregatesOnly(true);

void PeakMemoryShippedData(benchmark::State &state) { peakMemory(state, shippedData()); }
void PeakMemoryBigData(benchmark::State &state) { peakMemory(state, bigData()); }
BENCHMARK(PeakMemoryShippedData)->UseManualTime()->Iterations(1)->Repetitions(5);
BENCHMARK(PeakMemoryBigData)->UseManualTime()->Iterations(1)->Repetitions(5);

} // namespace
