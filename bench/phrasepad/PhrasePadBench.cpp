// Opening a large comps.txt (12 languages of 2 500 rows), and filter keystrokes over a typing
// session beside their references: a plain loop over ready texts (the floor) and the filter as it
// was (decoding every row on every keystroke); in the logic alone and in the window offscreen.
#include "TranslationWindow.h"
#include "LargeCompsFile.h"
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>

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

// Times each keystroke on its own and reports the spread, since a translator feels the slow ones.
template <typename Press> void TimeKeystrokes(benchmark::State &state, Press press)
{
    const std::vector<Keystroke> keys = TypingSession();
    std::vector<double> ms;
    for (auto _ : state) {
        for (const Keystroke &k : keys) {
            const auto start = std::chrono::steady_clock::now();
            press(k);
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
    }
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) { return ms[std::min(ms.size() - 1, size_t(q * double(ms.size())))]; };
    state.counters["keys"] = double(ms.size());
    state.counters["p50_ms"] = at(0.50);
    state.counters["p90_ms"] = at(0.90);
    state.counters["p99_ms"] = at(0.99);
    state.counters["max_ms"] = ms.back();
}

struct OpenedEditor {
    LargeFileOnDisk file;
    SilentPrompts prompts;
    PhraseEditor editor{prompts};
    OpenedEditor() { editor.Open(file.path); }
};

// The floor: a plain loop over texts already decoded and upper-cased.
void FilterFloorPlainLoop(benchmark::State &state)
{
    OpenedEditor opened;
    PhraseEditor &editor = opened.editor;
    std::vector<QString> folded[2];
    for (TSide side : {SourceSide, DestinationSide})
        for (int row = 0; row < editor.RowCount(side); ++row)
            folded[side].push_back(editor.CellText(side, row, 2).toUpper());
    std::vector<char> shown(folded[0].size());
    TimeKeystrokes(state, [&](const Keystroke &k) {
        const QString wanted = k.text.toUpper();
        for (size_t row = 0; row < shown.size(); ++row)
            shown[row] = folded[k.side][row].contains(wanted);
        benchmark::DoNotOptimize(shown.data());
    });
}
BENCHMARK(FilterFloorPlainLoop)->Unit(benchmark::kMillisecond)->Iterations(1);

// How the filter worked before: every row decoded from bytes and upper-cased on every keystroke.
void FilterDecodeEveryRow(benchmark::State &state)
{
    OpenedEditor opened;
    PhraseEditor &editor = opened.editor;
    std::vector<char> shown(size_t(editor.RowCount(SourceSide)));
    TimeKeystrokes(state, [&](const Keystroke &k) {
        const QString wanted = k.text.toUpper();
        for (size_t row = 0; row < shown.size(); ++row)
            shown[row] = editor.CellText(k.side, int(row), 2).toUpper().contains(wanted);
        benchmark::DoNotOptimize(shown.data());
    });
}
BENCHMARK(FilterDecodeEveryRow)->Unit(benchmark::kMillisecond)->Iterations(1);

void FilterKeystrokeLogic(benchmark::State &state)
{
    OpenedEditor opened;
    TimeKeystrokes(state, [&](const Keystroke &k) { opened.editor.ApplyTextFilter(k.side, k.text); });
}
BENCHMARK(FilterKeystrokeLogic)->Unit(benchmark::kMillisecond)->Iterations(1);

// The whole keystroke in the window offscreen: the filter, the trees' layout and their painting.
void FilterKeystrokeWindow(benchmark::State &state)
{
    LargeFileOnDisk file;
    SilentPrompts prompts;
    TranslationWindow form(prompts, file.path);
    form.show();
    QApplication::processEvents();
    TimeKeystrokes(state, [&](const Keystroke &k) {
        (k.side == SourceSide ? form.sourceFilterEdit : form.destinationFilterEdit)->setText(k.text);
        QApplication::processEvents();
    });
}
BENCHMARK(FilterKeystrokeWindow)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

// phrasepad_bench --write-million FILE: writes the million-row file.
// phrasepad_bench --open FILE: opens it in the window, prints how long until the window showed
// it, and ends; run it under /usr/bin/time -v for the whole process's peak memory.
int OpenOnce(const QString &path)
{
    SilentPrompts prompts;
    const auto start = std::chrono::steady_clock::now();
    TranslationWindow form(prompts, path);
    form.show();
    QApplication::processEvents();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const qint64 size = QFileInfo(path).size();
    printf("open_ms %.0f rows %d file_bytes %lld\n", ms, form.Editor.RowCount(DestinationSide), (long long)size);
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
