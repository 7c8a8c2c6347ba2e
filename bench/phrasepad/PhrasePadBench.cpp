// Opening a large comps.txt (12 languages of 2 500 rows), and filter keystrokes over a typing
// session, each beside its reference in the same run: a plain loop over texts decoded before (the
// floor); the filter as it was (decoding every row on every keystroke) for comparison; in the
// logic alone and in the window offscreen. --million and --open measure a million-row file beside a
// plain read-and-split of it (see OpenOnce).
#include "TranslationWindow.h"
#include "LargeCompsFile.h"
#include "PhraseTree.h"
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <sys/resource.h>
#include <ctime>

namespace {

class SilentPrompts : public PadPrompts {
public:
    void ShowError(const QString &) override {}
    Answer Ask(const QString &) override { return Answer::No; }
    std::optional<QString> AskHint(const HintRequest &) override { return std::nullopt; }
    bool AskOpenDamaged(const QString &) override { return true; }
    DiskAnswer AskChangedOnDisk(const QString &) override { return DiskAnswer::Cancel; }
    std::optional<QString> AskSavePath(const QString &) override { return std::nullopt; }
    std::optional<QString> AskOpenPath(const QString &) override { return std::nullopt; }
};

struct LargeFileOnDisk {
    QTemporaryDir dir;
    QString path = dir.filePath("comps.txt");
    LargeFileOnDisk()
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(LargeCompsFile());
    }
};

void OpenLogic(benchmark::State &state)
{
    LargeFileOnDisk file;
    SilentPrompts prompts;
    for (auto _ : state) {
        PhraseEditor editor(prompts);
        editor.Open(file.path);
        benchmark::DoNotOptimize(editor.RowCount(DestinationSide));
    }
}
BENCHMARK(OpenLogic)->Unit(benchmark::kMillisecond);

void OpenWindow(benchmark::State &state)
{
    LargeFileOnDisk file;
    SilentPrompts prompts;
    for (auto _ : state) {
        TranslationWindow form(prompts, file.path);
        form.show();
        QApplication::processEvents();
    }
}
BENCHMARK(OpenWindow)->Unit(benchmark::kMillisecond);

// A translator's typing: each word typed a character at a time, then erased again, on one of the
// two filter boxes. Each entry is the box's text after one keystroke.
struct Keystroke {
    TSide side;
    QString text;
};
std::vector<Keystroke> TypingSession()
{
    const struct { TSide side; const char *word; } words[] = {
        {SourceSide, "setting 12"}, {DestinationSide, "einstellung 7"}, {SourceSide, "of the module"},
        {SourceSide, "message 97"}, {DestinationSide, "message 3"},     {SourceSide, "form 1"},
    };
    std::vector<Keystroke> keys;
    for (int round = 0; round < 3; ++round)
        for (const auto &w : words) {
            const QString word = QString::fromLatin1(w.word);
            for (int n = 1; n <= word.size(); ++n)
                keys.push_back({w.side, word.left(n)});
            for (int n = int(word.size()) - 1; n >= 0; --n)
                keys.push_back({w.side, word.left(n)});
        }
    return keys;
}

struct Spread {
    std::vector<double> ms;
    double At(double q) const { return ms[std::min(ms.size() - 1, size_t(q * double(ms.size())))]; }
};

double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Wall time of each keystroke, and the GUI thread's own processor time for it: on a busy machine
// the first says what a person waits, the second what the keystroke costs.
template <typename Press>
Spread Time(const std::vector<Keystroke> &keys, Press press, double *first = nullptr, Spread *cpu = nullptr)
{
    Spread s;
    for (const Keystroke &k : keys) {
        const double cpuStart = ThreadCpuMs();
        const auto start = std::chrono::steady_clock::now();
        press(k);
        s.ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (cpu)
            cpu->ms.push_back(ThreadCpuMs() - cpuStart);
    }
    if (first)
        *first = s.ms.front();
    std::sort(s.ms.begin(), s.ms.end());
    if (cpu)
        std::sort(cpu->ms.begin(), cpu->ms.end());
    return s;
}

// The floor of every keystroke: a plain loop over the rows' texts, decoded and upper-cased before.
struct PlainLoop {
    std::vector<QString> folded[2];
    std::vector<char> shown;
    explicit PlainLoop(const PhraseEditor &editor)
    {
        for (TSide side : {SourceSide, DestinationSide})
            for (int row = 0; row < editor.RowCount(side); ++row)
                folded[side].push_back(editor.CellText(side, row, 2).toUpper());
        shown.resize(folded[0].size());
    }
    void operator()(const Keystroke &k)
    {
        const QString wanted = k.text.toUpper();
        for (size_t row = 0; row < shown.size(); ++row)
            shown[row] = folded[k.side][row].contains(wanted);
        benchmark::DoNotOptimize(shown.data());
    }
};

// Times each keystroke on its own (a translator feels the slow ones, the first one too) and, in
// the same run, the plain loop over the same keys; reports both and their ratio.
template <typename Press> void TimeKeystrokes(benchmark::State &state, const PhraseEditor &editor, Press press)
{
    const std::vector<Keystroke> keys = TypingSession();
    Spread measured, floor, cpu;
    double first = 0;
    for (auto _ : state) {
        measured = Time(keys, press, &first, &cpu);
        state.PauseTiming();
        PlainLoop loop(editor);
        floor = Time(keys, loop);
        state.ResumeTiming();
    }
    state.counters["keys"] = double(measured.ms.size());
    state.counters["first_ms"] = first;
    state.counters["p50_ms"] = measured.At(0.50);
    state.counters["p99_ms"] = measured.At(0.99);
    state.counters["max_ms"] = measured.ms.back();
    state.counters["p99_cpu_ms"] = cpu.At(0.99);
    state.counters["floor_p99_ms"] = floor.At(0.99);
    state.counters["p99_over_floor"] = measured.At(0.99) / std::max(floor.At(0.99), 1e-6);
}

// How the filter worked before: every row decoded from bytes and upper-cased on every keystroke.
void FilterDecodeEveryRow(benchmark::State &state)
{
    LargeFileOnDisk file;
    SilentPrompts prompts;
    PhraseEditor editor(prompts);
    editor.Open(file.path);
    std::vector<char> shown(size_t(editor.RowCount(SourceSide)));
    TimeKeystrokes(state, editor, [&](const Keystroke &k) {
        const QString wanted = k.text.toUpper();
        for (size_t row = 0; row < shown.size(); ++row)
            shown[row] = editor.CellText(k.side, int(row), 2).toUpper().contains(wanted);
        benchmark::DoNotOptimize(shown.data());
    });
}
BENCHMARK(FilterDecodeEveryRow)->Unit(benchmark::kMillisecond)->Iterations(1);

// The filter's logic from the moment the file is open: the first key finds the texts folded
// (or waits for the worker folding them).
void FilterKeystrokeLogic(benchmark::State &state)
{
    LargeFileOnDisk file;
    SilentPrompts prompts;
    PhraseEditor editor(prompts);
    editor.Open(file.path);
    TimeKeystrokes(state, editor, [&](const Keystroke &k) { editor.ApplyTextFilter(k.side, k.text); });
}
BENCHMARK(FilterKeystrokeLogic)->Unit(benchmark::kMillisecond)->Iterations(1);

// The whole keystroke in the window offscreen, from right after it showed the file: the filter,
// the trees' layout and their painting.
void FilterKeystrokeWindow(benchmark::State &state)
{
    LargeFileOnDisk file;
    SilentPrompts prompts;
    TranslationWindow form(prompts, file.path);
    form.show();
    // A person starts typing once the window is there: its first paint is not a keystroke's.
    const auto shown = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - shown < std::chrono::milliseconds(300))
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    TimeKeystrokes(state, form.Editor, [&](const Keystroke &k) {
        (k.side == SourceSide ? form.sourceFilterEdit : form.destinationFilterEdit)->setText(k.text);
        QApplication::processEvents();
    });
}
BENCHMARK(FilterKeystrokeWindow)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

// Peak resident memory of this process so far (VmHWM), in bytes.
double PeakRss()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) * 1024;
}

// Processor time of the whole process (every thread), in ms: what a keystroke costs, whatever else
// the machine runs meanwhile.
double ProcessCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double P99(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(0.99 * double(v.size())))];
}

double Since(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

// The reference, in a process of its own so that its memory is its own: the file read and split
// into lines in a plain loop (its time and peak memory), then each keystroke of the typing session
// as a plain loop over the lines, upper-cased beforehand.
int PlainReadAndSplit(const QString &path)
{
    auto t = std::chrono::steady_clock::now();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray bytes = f.readAll();
    std::vector<QByteArrayView> lines;
    for (qsizetype begin = 0; begin < bytes.size();) {
        qsizetype end = begin;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        lines.emplace_back(bytes.constData() + begin, end - begin);
        begin = end + (end + 1 < bytes.size() && bytes[end] == '\r' && bytes[end + 1] == '\n' ? 2 : 1);
    }
    const double openMs = Since(t);
    const double peak = PeakRss();
    const QByteArray upper = bytes.toUpper();
    std::vector<double> keys, cpu;
    std::vector<char> shown(lines.size());
    for (const Keystroke &k : TypingSession()) {
        const QByteArray wanted = k.text.toUpper().toLatin1();
        t = std::chrono::steady_clock::now();
        const double cpuStart = ProcessCpuMs();
        for (size_t i = 0; i < lines.size(); ++i)
            shown[i] = QByteArrayView(upper.constData() + (lines[i].data() - bytes.constData()), lines[i].size()).contains(wanted);
        benchmark::DoNotOptimize(shown.data());
        keys.push_back(Since(t));
        cpu.push_back(ProcessCpuMs() - cpuStart);
    }
    printf("plain %.1f %.0f %.2f %zu %.2f\n", openMs, peak, P99(keys), lines.size(), P99(cpu));
    return 0;
}

// phrasepad_bench --write-million FILE: writes the million-row file.
// phrasepad_bench --open FILE: in one run, the reference (PlainReadAndSplit, in a child process) and
// PhrasePad's window on the same file: time to open and show it, the process's peak memory against
// the file's size, and every keystroke of the typing session typed into the filters from the moment
// the window shows, to its repaint (first key, p50, p99, max), each with its ratio to the reference.
// phrasepad_bench --million: the same on a million-row file written to a temporary folder.
int OpenOnce(const QString &path, const char *self)
{
    using Clock = std::chrono::steady_clock;
    const qint64 size = QFileInfo(path).size();

    QProcess plain;
    plain.start(QString::fromLocal8Bit(self), {QStringLiteral("--plain"), path});
    if (!plain.waitForFinished(300000) || plain.exitCode() != 0)
        return 1;
    const QList<QByteArray> ref = plain.readAllStandardOutput().trimmed().split(' ');
    if (ref.size() != 6)
        return 1;
    const double refOpenMs = ref[1].toDouble(), refPeak = ref[2].toDouble(), refP99 = ref[3].toDouble(),
                 refCpuP99 = ref[5].toDouble();

    SilentPrompts prompts;
    auto t = Clock::now();
    TranslationWindow form(prompts, path);
    form.show();
    QApplication::processEvents();
    const double openMs = Since(t);

    // A person starts typing once the window is there.
    t = Clock::now();
    while (Since(t) < 300)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    const double openPeak = PeakRss();
    std::vector<double> keys, cpu;
    for (const Keystroke &k : TypingSession()) {
        t = Clock::now();
        const double cpuStart = ProcessCpuMs();
        (k.side == SourceSide ? form.sourceFilterEdit : form.destinationFilterEdit)->setText(k.text);
        const double filterMs = Since(t);
        QApplication::processEvents();
        keys.push_back(Since(t));
        cpu.push_back(ProcessCpuMs() - cpuStart);
        if (qEnvironmentVariableIsSet("PAD_SLOW") && keys.back() > 8)
            fprintf(stderr, "slow key %zu side %d '%s' %.1f ms (%.1f before the events)\n", keys.size() - 1, int(k.side),
                    qPrintable(k.text), keys.back(), filterMs);
    }
    const double firstMs = keys.front();
    std::sort(keys.begin(), keys.end());
    auto at = [&](double q) { return keys[std::min(keys.size() - 1, size_t(q * double(keys.size())))]; };
    // Starting an edit grows the row: the only time the trees' rows are not of one height.
    t = Clock::now();
    form.VST1->setCurrentIndex(form.VST1->Model()->index(3, 2));
    form.VST1->edit(form.VST1->currentIndex());
    QApplication::processEvents();
    const double editMs = Since(t);
    const double peak = PeakRss();

    const auto yes = [](bool ok) { return ok ? "met" : "NOT met"; };
    printf("platform %s (keystroke to repaint under %s)\n", qPrintable(QGuiApplication::platformName()),
           QGuiApplication::platformName() == "offscreen" ? "the offscreen platform" : "a display server");
    printf("rows %d per tree, %s lines, file_bytes %lld\n", form.Editor.RowCount(DestinationSide), ref[4].constData(),
           (long long)size);
    printf("%-10s %12s %14s %8s\n", "", "PhrasePad", "read+split", "ratio");
    printf("%-10s %12.0f %14.0f %8.2f   open_ms (target <= 1000: %s)\n", "open", openMs, refOpenMs, openMs / refOpenMs,
           yes(openMs <= 1000));
    printf("%-10s %12.2f %14.2f %8.2f   peak_rss / file_bytes (target <= 2: %s)\n", "memory", peak / double(size),
           refPeak / double(size), peak / refPeak, yes(peak <= 2 * double(size)));
    printf("%-10s %12.1f %14.1f %8.2f   keystroke p99_ms over %zu keys (target <= 8: %s)\n", "keystroke", at(0.99),
           refP99, at(0.99) / std::max(refP99, 1e-6), keys.size(), yes(at(0.99) <= 8));
    printf("%-10s %12.1f %14.1f %8.2f   keystroke p99 of the process's processor time, ms\n", "key cpu", P99(cpu),
           refCpuP99, P99(cpu) / std::max(refCpuP99, 1e-6));
    printf("keystroke first_ms %.1f p50_ms %.1f max_ms %.1f; edit_start_ms %.0f; peak_rss_bytes %.0f (%.0f once open)\n",
           firstMs, at(0.5), keys.back(), editMs, peak, openPeak);
    return form.Editor.RowCount(DestinationSide) > 0 ? 0 : 1;
}

int main(int argc, char **argv)
{
    // Under a display server (xvfb-run) the keystroke's repaint is a real one; elsewhere offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && QByteArray(argv[1]) == "--plain")
        return PlainReadAndSplit(QString::fromLocal8Bit(argv[2]));
    QApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--write-million") {
        QFile f(QString::fromLocal8Bit(argv[2]));
        return f.open(QIODevice::WriteOnly) && f.write(MillionRowCompsFile()) > 0 ? 0 : 1;
    }
    if (argc == 3 && QByteArray(argv[1]) == "--open")
        return OpenOnce(QString::fromLocal8Bit(argv[2]), argv[0]);
    if (argc == 2 && QByteArray(argv[1]) == "--million") {
        // Written by a child: the bytes made here would count in this process's peak memory.
        QTemporaryDir dir;
        const QString path = dir.filePath("comps.txt");
        if (QProcess::execute(QString::fromLocal8Bit(argv[0]), {QStringLiteral("--write-million"), path}) != 0)
            return 1;
        return OpenOnce(path, argv[0]);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
