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
// A run fails when the loader did not take all of its data (the rows of the car list, the
// functions of Functions.csv, as this process counts them) or opened a message box: a start
// that stops at an error is no start-up figure. The big data set is set beside the shipped data
// at the end, as ratios and as the difference in peak memory.
#include "BenchSummary.h"
#include "BigData.h"
#include "CarList.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <map>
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

// How many rows the loader's own parser takes from list; how many functions and flags functions has.
int carRows(const QByteArray &list)
{
    CompactCarList cars;
    ParseCarList(list, cars);
    return int(cars.RowCount());
}
int functionCount(const QByteArray &functions)
{
    int count = 0;
    for (const QByteArray &line : functions.split('\n'))
        count += line.startsWith("#FUNCTION\t") || line.startsWith("#FLAG\t");
    return count;
}

class LoaderFolder {
public:
    LoaderFolder(const QByteArray &carList, const QByteArray &functions, const QByteArray &comps)
        : rows_(carRows(carList)), functions_(functionCount(functions))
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
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), qEnvironmentVariable("RZ4M_BENCH_QPA", QStringLiteral("offscreen")));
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

    // Why the loader's output shows that it did not take all of its data, or opened a box; empty
    // when it did take it all.
    QString refusal(const QByteArray &output) const
    {
        if (const qsizetype box = output.indexOf("message box:"); box >= 0)
            return QStringLiteral("the loader opened a message box: ") + QString::fromUtf8(output.mid(box, 200).split('\n').first());
        const auto number = [&output](const char *pattern) {
            const QRegularExpressionMatch m = QRegularExpression(QString::fromLatin1(pattern)).match(QString::fromUtf8(output));
            return m.hasMatch() ? m.captured(1).toInt() : -1;
        };
        const int rows = number("car list in place: (\\d+) rows");
        if (rows != rows_)
            return QStringLiteral("the loader took %1 car rows of %2").arg(rows).arg(rows_);
        const int functions = number("Functions.csv: (\\d+) functions and flags");
        if (functions != functions_)
            return QStringLiteral("the loader took %1 functions of %2").arg(functions).arg(functions_);
        return {};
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
    int rows_ = 0, functions_ = 0;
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


// The processor time the process has used so far, in clock ticks (-1 once it is gone).
long long processorTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // The fields after the command's closing parenthesis: utime and stime are the 12th and 13th.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : -1;
}

// Until the process has used no processor time for 300 ms (at most 10 s): what the start-up
// queued after its last milestone has run, and its memory peak with it.
void waitUntilIdle(QProcess &p)
{
    QElapsedTimer limit, quiet;
    limit.start();
    quiet.start();
    long long last = processorTicks(p.processId());
    while (last >= 0 && quiet.elapsed() < 300 && limit.elapsed() < 10000) {
        p.waitForReadyRead(50);
        const long long now = processorTicks(p.processId());
        if (now != last)
            quiet.start();
        last = now;
    }
}

// Waits for the car list and the languages, then for the loader to go idle; false with *why when
// it did not take its data.
bool settled(QProcess &p, QByteArray &output, const LoaderFolder &folder, QString *why)
{
    if (!waitForLine(p, output, "car list in place") || !waitForLine(p, output, "languages in place")) {
        *why = QStringLiteral("the loader did not load its car list or its languages");
        return false;
    }
    waitUntilIdle(p);
    output += p.readAll();
    *why = folder.refusal(output);
    return why->isEmpty();
}

void startToShown(benchmark::State &state, const LoaderFolder &folder, const char *name)
{
    for (auto _ : state) {
        QProcess p;
        QByteArray output;
        const double seconds = folder.start(p, &output);
        QString why = QStringLiteral("the loader did not show its window");
        const bool ok = seconds >= 0 && settled(p, output, folder, &why);
        stop(p);
        if (!ok) {
            state.SkipWithError(qPrintable(why));
            break;
        }
        state.SetIterationTime(seconds);
        BenchSummary::Figures()[name].push_back(seconds * 1000);
    }
}

// VmHWM of the loader once the language file and the car list are in (it is idle by then): it has
// said that the list is in place, and then had time to settle.
void peakMemory(benchmark::State &state, const LoaderFolder &folder, const char *name)
{
    double peakMb = 0;
    for (auto _ : state) {
        QProcess p;
        QByteArray output;
        QString why = QStringLiteral("the loader did not show its window");
        if (folder.start(p, &output) < 0 || !settled(p, output, folder, &why)) {
            stop(p);
            state.SkipWithError(qPrintable(why));
            break;
        }
        QFile status(QStringLiteral("/proc/%1/status").arg(p.processId()));
        if (status.open(QIODevice::ReadOnly))
            for (const QByteArray &line : status.readAll().split('\n'))
                if (line.startsWith("VmHWM:"))
                    peakMb = line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
        stop(p);
        state.SetIterationTime(1);
        BenchSummary::Figures()[name].push_back(peakMb);
    }
    state.counters["peak_MB"] = peakMb;
}

void StartToShownShippedData(benchmark::State &state) { startToShown(state, shippedData(), "start shipped"); }
void StartToShownBigData(benchmark::State &state) { startToShown(state, bigData(), "start big"); }
BENCHMARK(StartToShownShippedData)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(15)->ReportAggregatesOnly(true);
BENCHMARK(StartToShownBigData)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(15)->ReportAggregatesOnly(true);

void PeakMemoryShippedData(benchmark::State &state) { peakMemory(state, shippedData(), "peak shipped"); }
void PeakMemoryBigData(benchmark::State &state) { peakMemory(state, bigData(), "peak big"); }
BENCHMARK(PeakMemoryShippedData)->UseManualTime()->Iterations(1)->Repetitions(5);
BENCHMARK(PeakMemoryBigData)->UseManualTime()->Iterations(1)->Repetitions(5);

const bool summary = BenchSummary::Add([] {
    const auto pair = [](const char *big, const char *shipped, const char *what, const char *unit) {
        const double b = BenchSummary::Median(big), s = BenchSummary::Median(shipped);
        if (b <= 0 || s <= 0)
            return;
        std::printf("%s, medians: big data %.2f %s, shipped data %.2f %s: ratio %.3f, difference %+.2f %s\n", what, b,
                    unit, s, unit, s > 0 ? b / s : 0.0, b - s, unit);
    };
    pair("start big", "start shipped", "start to first paint", "ms");
    pair("peak big", "peak shipped", "peak memory (VmHWM)", "MB");
});

} // namespace
