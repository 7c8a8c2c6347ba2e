// Reading and writing as whole processes: rz4m-tool read and rz4m-tool write against the virtual
// module of data/sim/default-module.json, set beside the protocol's floor in the same run.
//
// The floor of a reading, from its first request to its end, is 20 ms after every request but
// the last, and 11 ms after the last (its answer and one 10 ms step): 20 ms x 116 + 11 ms for the
// 117 requests of a module's reading. The reading ends with its last answer, so it may come in
// under that last step. The tool logs
// every report it writes (rz4m.device at debug level) with the time since the process started,
// so each run counts its own requests: the reading's span (first request to "reading done") and
// the write's read-back (from "write done" to the last "reading done") are each set against the
// floor of the requests they sent. The whole process is set against the same floor plus the
// start of the process (rz4m-tool --version, timed in the same run).
// A run fails when the tool fails or its output lacks a milestone.
#include "BenchSummary.h"
#include "BigData.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>

namespace {

constexpr double kPerRequestMs = 20, kReadingExtraMs = 11;

struct ToolRun {
    bool ok = false;
    double wallMs = 0;
    QList<QByteArray> log; // standard error, "seconds category: message" per line
};

class ToolFolder {
public:
    ToolFolder()
    {
        write(profile(), BigData::ShippedFile(QStringLiteral("sim/default-module.json")));
        // A template of the module's own settings, from its reading: every function is sent.
        if (!run({QStringLiteral("read"), QStringLiteral("--simulate"), profile(), QStringLiteral("--json")}).ok)
            qFatal("rz4m-tool read failed");
        write(dir_.filePath(QStringLiteral("reading.json")), out_);
        run({QStringLiteral("template"), QStringLiteral("encode"), dir_.filePath(QStringLiteral("reading.json")), tpl()});
    }
    QString profile() const { return dir_.filePath(QStringLiteral("default-module.json")); }
    QString tpl() const { return dir_.filePath(QStringLiteral("settings.tpl")); }

    ToolRun run(const QStringList &args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir_.filePath(QStringLiteral("xdg")));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("rz4m.device.debug=true"));
        env.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("%{time process} %{category}: %{message}"));
        p.setProcessEnvironment(env);
        QElapsedTimer clock;
        clock.start();
        p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/rz4m-tool"), args);
        ToolRun r;
        r.ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        r.wallMs = double(clock.nsecsElapsed()) * 1e-6;
        out_ = p.readAllStandardOutput();
        r.log = p.readAllStandardError().split('\n');
        return r;
    }

private:
    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
    }
    QTemporaryDir dir_;
    QByteArray out_;
};

ToolFolder &folder()
{
    static ToolFolder f;
    return f;
}

// A span of the log: from the first line after the one that has `from` (the first line when
// from is null) to the last line that has `to`, with the requests written in it.
struct Span {
    double ms = 0;
    int requests = 0;
    double floorMs() const { return (requests - 1) * kPerRequestMs + kReadingExtraMs; }
};
std::optional<Span> span(const QList<QByteArray> &log, const char *from, const char *to)
{
    double start = -1, end = -1;
    int requests = 0, requestsAtEnd = 0;
    bool started = from == nullptr;
    for (const QByteArray &untrimmed : log) {
        const QByteArray line = untrimmed.trimmed(); // the time is right-aligned
        const qsizetype blank = line.indexOf(' ');
        if (blank <= 0)
            continue;
        bool number = false;
        const double seconds = line.left(blank).toDouble(&number);
        if (!number)
            continue;
        if (!started) {
            started = line.contains(from);
            continue;
        }
        if (line.contains("rz4m.device: out")) {
            if (start < 0)
                start = seconds;
            ++requests;
        }
        if (line.contains(to)) {
            end = seconds;
            requestsAtEnd = requests;
        }
    }
    if (start < 0 || end < start || requestsAtEnd < 1)
        return std::nullopt;
    return Span{(end - start) * 1000, requestsAtEnd};
}


void ProcessStart(benchmark::State &state)
{
    ToolFolder &f = folder();
    for (auto _ : state) {
        const ToolRun r = f.run({QStringLiteral("--version")});
        if (!r.ok) {
            state.SkipWithError("rz4m-tool --version failed");
            break;
        }
        state.SetIterationTime(r.wallMs / 1000);
        BenchSummary::Figures()["start"].push_back(r.wallMs);
    }
}

void ReadWholeProcess(benchmark::State &state)
{
    ToolFolder &f = folder();
    for (auto _ : state) {
        const ToolRun r = f.run({QStringLiteral("read"), QStringLiteral("--simulate"), f.profile()});
        const std::optional<Span> s = span(r.log, nullptr, "reading done");
        if (!r.ok || !s) {
            state.SkipWithError("rz4m-tool read failed or logged no reading");
            break;
        }
        state.SetIterationTime(r.wallMs / 1000);
        state.counters["requests"] = s->requests;
        state.counters["floor_ms"] = s->floorMs();
        state.counters["reading_per_floor"] = s->ms / s->floorMs();
        BenchSummary::Figures()["read wall"].push_back(r.wallMs);
        BenchSummary::Figures()["read floor"].push_back(s->floorMs());
        BenchSummary::Figures()["read span"].push_back(s->ms);
    }
}

void WriteReadBack(benchmark::State &state)
{
    ToolFolder &f = folder();
    for (auto _ : state) {
        const ToolRun r = f.run({QStringLiteral("write"), f.tpl(), QStringLiteral("--simulate"), f.profile()});
        const std::optional<Span> s = span(r.log, "write done", "reading done");
        if (!r.ok || !s) {
            state.SkipWithError("rz4m-tool write failed or logged no read-back");
            break;
        }
        state.SetIterationTime(r.wallMs / 1000);
        state.counters["readback_requests"] = s->requests;
        state.counters["readback_per_floor"] = s->ms / s->floorMs();
        BenchSummary::Figures()["readback floor"].push_back(s->floorMs());
        BenchSummary::Figures()["readback span"].push_back(s->ms);
    }
}

BENCHMARK(ProcessStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(ReadWholeProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(WriteReadBack)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

const bool summary = BenchSummary::Add([] {
    const auto m = [](const char *name) { return BenchSummary::Median(name); };
    if (m("read floor") > 0) {
        std::printf("reading, medians: %.0f ms from the first request to \"reading done\" against the floor %.0f ms: "
                    "ratio %.4f\n",
                    m("read span"), m("read floor"), m("read span") / m("read floor"));
        std::printf("reading, whole process: %.0f ms against the floor plus the process start %.0f + %.0f ms: "
                    "ratio %.4f\n",
                    m("read wall"), m("read floor"), m("start"), m("read wall") / (m("read floor") + m("start")));
    }
    if (m("readback floor") > 0)
        std::printf("write's read-back, medians: %.0f ms against the floor %.0f ms: ratio %.4f\n", m("readback span"),
                    m("readback floor"), m("readback span") / m("readback floor"));
});

} // namespace
