// rz4m-faultmatrix: drives rz4m-tool's read and write through every fault kind of the virtual
// devices (see FaultMatrix.h) and prints a table. Each point runs in a child process of this
// program with a hard deadline, several at once.
//
//   rz4m-faultmatrix [--window] [--ci] [--jobs N] [--positions N] [--kinds a,b,...]
//     --window     the loader's window (offscreen) instead of rz4m-tool: the reading and "Save"
//     --ci         the subset CTest runs: the kinds marked for it, two positions per operation
//                  (with --window: its CI kinds, one position per operation)
//   The exit code is 1 when a point hangs, reports a false success, fails later than its limit,
//   fails an unplug without saying the module was disconnected, or fails without naming why.
//     --positions  request positions per operation (default 6)
//   rz4m-faultmatrix --point|--window-point KIND:read|write:POSITION --template FILE --deadline-ms MS
//     one point in this process; prints its result as one JSON line
#include "FaultMatrix.h"
#include "WindowMatrix.h"

#include <QApplication>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <unistd.h>

using namespace FaultMatrix;

namespace {

QTextStream &Out()
{
    static QTextStream out(stdout);
    return out;
}

void PrintLine(const QJsonObject &json)
{
    const QByteArray line = QJsonDocument(json).toJson(QJsonDocument::Compact) + '\n';
    fwrite(line.constData(), 1, size_t(line.size()), stdout);
    fflush(stdout);
}

// ---------------------------------------------------------------- child side

int RunChild(const QString &id, const QString &templatePath, int deadlineMs, bool window)
{
    Point point;
    if (!Point::Parse(id, point)) {
        fprintf(stderr, "bad point %s\n", qPrintable(id));
        return 2;
    }
    // The loader's nested waits may never return to us: a thread ends the run at the deadline.
    static std::atomic<qint64> struckAt{-1};
    std::thread([deadlineMs] {
        std::this_thread::sleep_for(std::chrono::milliseconds(deadlineMs));
        PointResult hang;
        hang.Hang = true;
        hang.TotalMs = deadlineMs;
        hang.AfterFaultMs = struckAt >= 0 ? deadlineMs - struckAt : -1;
        PrintLine(hang.ToJson());
        _exit(0);
    }).detach();
    const PointResult result = [&] {
        QTemporaryDir dir;
        return window ? RunWindowPoint(point, templatePath, dir.path(), &struckAt)
                      : RunPoint(point, templatePath, dir.path(), &struckAt);
    }();
    PrintLine(result.ToJson());
    // Without the static destructors: the watchdog thread is still sleeping.
    _exit(0);
}

// ---------------------------------------------------------------- driver side

struct Job {
    Point point;
    int deadlineMs = 0;
    PointResult result;
};

// Runs the jobs, at most `parallel` at once; each child is killed a little after its deadline in
// case its own watchdog thread cannot end it.
void RunJobs(QList<Job> &jobs, const QString &templatePath, int parallel, bool progress, bool window)
{
    int next = 0, running = 0, done = 0;
    QEventLoop loop;
    std::function<void()> startMore = [&] {
        while (running < parallel && next < jobs.size()) {
            Job &job = jobs[next++];
            auto *process = new QProcess;
            auto *killer = new QTimer(process);
            killer->setSingleShot(true);
            QObject::connect(killer, &QTimer::timeout, process, [process] { process->kill(); });
            const auto finished = [&, process, &job = job] {
                const QList<QByteArray> lines = process->readAllStandardOutput().split('\n');
                job.result = PointResult();
                job.result.Hang = true;   // killed, or no word from it
                job.result.TotalMs = job.deadlineMs;
                for (const QByteArray &line : lines)
                    if (line.startsWith('{'))
                        job.result = PointResult::FromJson(QJsonDocument::fromJson(line).object());
                process->deleteLater();
                --running;
                ++done;
                if (progress)
                    fprintf(stderr, "\r%d/%lld points", done, qlonglong(jobs.size()));
                if (done == jobs.size())
                    loop.quit();
                else
                    startMore();
            };
            QObject::connect(process, &QProcess::finished, process, finished);
            // A child that never started sends no finished signal: the run would wait for ever.
            QObject::connect(process, &QProcess::errorOccurred, process, [process, finished](QProcess::ProcessError e) {
                if (e == QProcess::FailedToStart) {
                    process->disconnect();
                    finished();
                }
            });
            process->setProcessChannelMode(QProcess::SeparateChannels);
            process->setStandardErrorFile(QProcess::nullDevice());
            process->start(QCoreApplication::applicationFilePath(),
                           {window ? "--window-point" : "--point", job.point.Id(), "--template", templatePath, "--deadline-ms",
                            QString::number(job.deadlineMs)});
            killer->start(job.deadlineMs + 10000);
            ++running;
        }
    };
    if (jobs.isEmpty())
        return;
    startMore();
    loop.exec();
    if (progress)
        fprintf(stderr, "\n");
}

struct Clean {
    PointResult read, write;
};

int Deadline(const FaultKind &kind, const Clean &clean, Operation op)
{
    const PointResult &c = op == Operation::Read ? clean.read : clean.write;
    qint64 ms = 2 * c.TotalMs + kind.LimitMs + 10000;
    if (!kind.AtRequest && kind.FixedKey && QLatin1String(kind.FixedKey) == QLatin1String("busyMs"))
        ms = qint64(c.Requests) * (kind.FixedValue + 400) + 20000;   // every frame waits
    else if (kind.FixedKey && QLatin1String(kind.FixedKey) == QLatin1String("busyAtRequestMs"))
        ms += kind.FixedValue;
    return int(ms);
}

// The template that the write points write.
bool SaveSourceTemplate(const QString &templatePath)
{
    QProcess save;
    save.setStandardErrorFile(QProcess::nullDevice());
    save.start(QCoreApplication::applicationFilePath(), {"--save-template", templatePath});
    if (!save.waitForFinished(60000) || save.exitCode() != 0) {
        fprintf(stderr, "cannot save the template the write points write\n");
        return false;
    }
    return true;
}

// Clean runs first: how many requests each operation makes, and how long it takes.
bool RunCleanProbes(const QString &templatePath, int jobsAtOnce, bool window, std::map<Link, Clean> &clean)
{
    QList<Job> probes;
    for (const char *name : {"none-direct", "none-base"})
        for (Operation op : {Operation::Read, Operation::Write})
            probes << Job{Point{name, op, 0}, 120000, {}};
    RunJobs(probes, templatePath, jobsAtOnce, false, window);
    for (const Job &p : probes) {
        if (Judge(*KindNamed(p.point.Kind), p.result) != Verdict::Completed) {
            fprintf(stderr, "the clean run %s did not complete: %s\n", qPrintable(p.point.Id()),
                    qPrintable(p.result.Message));
            return false;
        }
        Clean &c = clean[KindNamed(p.point.Kind)->Via];
        (p.point.Op == Operation::Read ? c.read : c.write) = p.result;
    }
    return true;
}

// The fault points of the run, spread over the requests of the clean runs.
QList<Job> PlanJobs(std::map<Link, Clean> &clean, bool window, bool ci, int positions, const QStringList &only)
{
    QList<Job> jobs;
    for (const FaultKind &kind : Kinds()) {
        const QString name = QLatin1String(kind.Name);
        const bool inRun = window ? (ci ? WindowCiKinds() : WindowKinds()).contains(name) : (!ci || kind.InCi);
        if (!inRun || (!only.isEmpty() && !only.contains(name)))
            continue;
        const int count = !ci ? positions : window ? 1 : 2;
        const Clean &c = clean[kind.Via];
        for (Operation op : {Operation::Read, Operation::Write}) {
            if (kind.WriteOnly && op == Operation::Read)
                continue;
            QList<int> at{0};
            if (kind.AtRequest) {
                const auto requests = [&kind](const PointResult &r) {
                    return kind.Device == Target::ModuleBehindBase ? r.ModuleRequests : r.Requests;
                };
                // A write begins with the same reading: its own requests come after it.
                // Through the window, a fault before the reading strikes an idle window (a scan
                // without an answer keeps pinging): the read points start with the reading.
                const int readStart = kind.Device == Target::ModuleBehindBase ? c.read.ReadStartModuleRequests
                                                                              : c.read.ReadStartRequests;
                const int readEnd = requests(c.read);
                at = op == Operation::Read ? Spread(readStart + 1, readEnd, count)
                                           : Spread(readEnd + 1, requests(c.write), count);
            }
            for (int p : at)
                jobs << Job{Point{kind.Name, op, p}, Deadline(kind, c, op), {}};
        }
    }
    return jobs;
}

// The table: one row per kind and operation; true when no point fails the run.
bool PrintTable(const QList<Job> &jobs, std::map<Link, Clean> &clean, qint64 elapsedMs)
{
    const QList<Verdict> columns = {Verdict::Completed, Verdict::FailedInTime, Verdict::FailedLate,
                                    Verdict::FailedShouldComplete, Verdict::FailedUnsaid, Verdict::FailedUnclear,
                                    Verdict::Hang, Verdict::FalseSuccess};
    Out() << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11  %12\n")
                 .arg("kind", -21).arg("op", -5).arg("points", 6).arg("done", 5).arg("fail", 5).arg("late", 5)
                 .arg("!done", 5).arg("!said", 5).arg("!why", 5).arg("hang", 5).arg("false", 5)
                 .arg("worst ms after fault");
    std::map<Verdict, int> totals;
    QStringList details;
    bool asserted = true;
    int points = 0;
    for (const FaultKind &kind : Kinds()) {
        for (Operation op : {Operation::Read, Operation::Write}) {
            std::map<Verdict, int> counts;
            int n = 0;
            qint64 worst = -1;
            for (const Job &j : jobs) {
                if (j.point.Kind != QLatin1String(kind.Name) || j.point.Op != op)
                    continue;
                ++n;
                const Verdict v = Judge(kind, j.result);
                ++counts[v];
                ++totals[v];
                if (v != Verdict::Completed && !j.result.Hang)
                    worst = std::max(worst, j.result.AfterFaultMs >= 0 ? j.result.AfterFaultMs : j.result.TotalMs);
                if (v != Verdict::Completed && v != Verdict::FailedInTime)
                    details << QStringLiteral("  %1: %2 after %3 ms (%4 ms after the fault) %5")
                                   .arg(j.point.Id(), VerdictName(v))
                                   .arg(j.result.TotalMs)
                                   .arg(j.result.AfterFaultMs)
                                   .arg(j.result.Message.left(100));
                if (FailsTheRun(v))
                    asserted = false;
            }
            if (n == 0)
                continue;
            points += n;
            QString row = QStringLiteral("%1 %2 %3").arg(QLatin1String(kind.Name), -21)
                              .arg(op == Operation::Read ? "read" : "write", -5).arg(n, 6);
            for (Verdict v : columns)
                row += QStringLiteral(" %1").arg(counts[v], 5);
            row += QStringLiteral("  %1\n").arg(worst < 0 ? QStringLiteral("-") : QString::number(worst));
            Out() << row;
        }
    }
    QString total = QStringLiteral("%1 %2 %3").arg("total", -21).arg("", -5).arg(points, 6);
    for (Verdict v : columns)
        total += QStringLiteral(" %1").arg(totals[v], 5);
    Out() << total << '\n';
    Out() << QStringLiteral("clean runs: direct read %1 requests %2 ms, write %3 requests %4 ms; "
                            "base read %5 frames %6 ms, write %7 frames %8 ms; matrix %9 s\n")
                 .arg(clean[Link::Direct].read.Requests).arg(clean[Link::Direct].read.TotalMs)
                 .arg(clean[Link::Direct].write.Requests).arg(clean[Link::Direct].write.TotalMs)
                 .arg(clean[Link::Base].read.Requests).arg(clean[Link::Base].read.TotalMs)
                 .arg(clean[Link::Base].write.Requests).arg(clean[Link::Base].write.TotalMs)
                 .arg(elapsedMs / 1000);
    if (!details.isEmpty())
        Out() << "points outside the limits:\n" << details.join('\n') << '\n';
    Out().flush();
    return asserted;
}

int RunDriver(bool window, bool ci, int jobsAtOnce, int positions, const QStringList &only)
{
    QTemporaryDir dir;
    // The children's data and settings live in this run's folder, never in the user's.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
    const QString templatePath = dir.filePath(QStringLiteral("source.tpl"));
    QElapsedTimer clock;
    clock.start();
    if (!SaveSourceTemplate(templatePath))
        return 2;
    std::map<Link, Clean> clean;
    if (!RunCleanProbes(templatePath, jobsAtOnce, window, clean))
        return 2;
    QList<Job> jobs = PlanJobs(clean, window, ci, positions, only);
    RunJobs(jobs, templatePath, jobsAtOnce, true, window);
    return PrintTable(jobs, clean, clock.elapsed()) ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    // A window point shows the loader's window, offscreen unless told otherwise; the driver and a
    // tool point need no GUI.
    bool windowPoint = false;
    for (int i = 1; i < argc; ++i)
        windowPoint = windowPoint || QByteArray(argv[i]) == "--window-point";
    if (windowPoint && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app(windowPoint ? new QApplication(argc, argv) : new QCoreApplication(argc, argv));
    // Functions.csv and comps.txt sit beside the program, where the build copies them.
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    const QStringList args = app->arguments().mid(1);
    const auto value = [&args](const QString &name, const QString &fallback = QString()) {
        const int i = args.indexOf(name);
        return i >= 0 && i + 1 < args.size() ? args[i + 1] : fallback;
    };
    if (args.contains("--save-template")) {
        QString error;
        if (!SaveSourceTemplate(value("--save-template"), &error)) {
            fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        return 0;
    }
    if (args.contains("--point") || windowPoint)
        return RunChild(value(windowPoint ? "--window-point" : "--point"), value("--template"),
                        value("--deadline-ms", "60000").toInt(), windowPoint);
    // An option the driver does not know (--help, a typo) says how to call it rather than start a
    // run of several minutes.
    static const QStringList flags{"--window", "--ci"}, valued{"--jobs", "--positions", "--kinds"};
    for (int i = 0; i < args.size(); ++i) {
        if (valued.contains(args[i]) && i + 1 < args.size()) {
            ++i;
        } else if (!flags.contains(args[i])) {
            fprintf(stderr,
                    "usage: rz4m-faultmatrix [--window] [--ci] [--jobs N] [--positions N] [--kinds a,b,...]\n");
            return args[i] == "--help" ? 0 : 2;
        }
    }
    const QStringList only = value("--kinds").split(u',', Qt::SkipEmptyParts);
    for (const QString &k : only)
        if (!KindNamed(k)) {
            fprintf(stderr, "unknown kind %s\n", qPrintable(k));
            return 2;
        }
    return RunDriver(args.contains("--window"), args.contains("--ci"), value("--jobs", "6").toInt(), value("--positions", "6").toInt(), only);
}
