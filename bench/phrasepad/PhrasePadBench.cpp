// Opening a large comps.txt (12 languages of 2 500 rows), and filter keystrokes over a typing
// session, each beside its reference in the same run: a plain loop over texts decoded before (the
// floor); the filter as it was (decoding every row on every keystroke) for comparison; in the
// logic alone and in the window offscreen. --open measures a million-row file (see OpenOnce).
#include "TranslationWindow.h"
#include "LargeCompsFile.h"
#include "PhraseTree.h"
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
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

// phrasepad_bench --write-million FILE: writes the million-row file.
// phrasepad_bench --open FILE: beside its reference (reading the file and finding its lines in a
// plain loop), opens it in the window, types one word into a filter and clears it again, and
// prints the times, the ratio and the whole process's peak memory against the file's size (run
// it under /usr/bin/time -v for the same figure from outside).
int OpenOnce(const QString &path)
{
    using Clock = std::chrono::steady_clock;
    auto since = [](Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); };
    const qint64 size = QFileInfo(path).size();
    auto t = Clock::now();
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return 1;
        const QByteArray bytes = f.readAll();
        qsizetype lines = 0;
        for (char c : bytes)
            lines += c == '\n';
        benchmark::DoNotOptimize(lines);
    }
    const double floorMs = since(t);

    SilentPrompts prompts;
    t = Clock::now();
    TranslationWindow form(prompts, path);
    form.show();
    QApplication::processEvents();
    const double openMs = since(t);

    std::vector<double> keys;
    const QString word = QStringLiteral("setting 12");
    for (qsizetype n = 1; n <= word.size() * 2; ++n) {
        const QString text = word.left(n <= word.size() ? n : word.size() * 2 - n);
        t = Clock::now();
        form.sourceFilterEdit->setText(text);
        QApplication::processEvents();
        keys.push_back(since(t));
    }
    // Starting an edit grows the row: the only time the trees' rows are not of one height.
    t = Clock::now();
    form.VST1->setCurrentIndex(form.VST1->Model()->index(3, 2));
    form.VST1->edit(form.VST1->currentIndex());
    QApplication::processEvents();
    const double editMs = since(t);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double peak = double(usage.ru_maxrss) * 1024;
    printf("rows %d file_bytes %lld\n", form.Editor.RowCount(DestinationSide), (long long)size);
    printf("open_ms %.0f floor_read_and_split_ms %.0f open_over_floor %.1f\n", openMs, floorMs, openMs / floorMs);
    printf("key_ms");
    for (double k : keys)
        printf(" %.1f", k);
    printf("\n");
    printf("edit_start_ms %.0f\n", editMs);
    printf("peak_rss_bytes %.0f peak_over_file %.2f\n", peak, peak / double(size));
    return form.Editor.RowCount(DestinationSide) > 0 ? 0 : 1;
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--write-million") {
        QFile f(QString::fromLocal8Bit(argv[2]));
        return f.open(QIODevice::WriteOnly) && f.write(MillionRowCompsFile()) > 0 ? 0 : 1;
    }
    if (argc == 3 && QByteArray(argv[1]) == "--open")
        return OpenOnce(QString::fromLocal8Bit(argv[2]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
