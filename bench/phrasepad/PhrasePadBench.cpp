// Opening a large comps.txt (12 languages of 2 500 rows) and one filter keystroke,
// in the logic alone and in the window offscreen.
#include "FrRedakt.h"
#include "asciiTOunicode.h"
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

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

// 20 forms of a caption and 75 components, and 980 messages: 2 500 rows per language.
QByteArray LargeFile()
{
    const struct { const char *name; int charset; const char16_t *word; } langs[] = {
        {"English", 0, u"Setting"},    {"Russian", 204, u"Настройка"}, {"Lietuviu", 186, u"Nustatymas"},
        {"Polski", 238, u"Ustawienie"}, {"Greek", 161, u"Ρύθμιση"},     {"Turkce", 162, u"Ayar"},
        {"Viet", 163, u"Cài đặt"},      {"Latviesu", 186, u"Iestatījums"}, {"Cesky", 238, u"Nastavení"},
        {"Bulgarian", 204, u"Настройка"}, {"Eesti", 186, u"Seade"},   {"Deutsch", 0, u"Einstellung"},
    };
    QByteArray out = "@FileVersion\t3.00\r\n";
    for (const auto &l : langs) {
        const CodePageTable &table = CodePageForCharset(l.charset);
        const QByteArray word = WideToAnsi(QString::fromUtf16(l.word), table).value_or("x");
        out += "%" + QByteArray(l.name) + "\t" + QByteArray::number(l.charset) + "\t0\r\n";
        for (int f = 0; f < 20; ++f) {
            out += "=Form" + QByteArray::number(f) + "\t" + word + " form " + QByteArray::number(f) + "\r\n";
            for (int c = 0; c < 75; ++c)
                out += "&Label" + QByteArray::number(c) + "\tTTntLabel\t" + word + " " + QByteArray::number(f * 100 + c) +
                       " of the module\tHint " + QByteArray::number(c) + "\r\n";
        }
        for (int m = 0; m < 980; ++m)
            out += "$" + word + " message " + QByteArray::number(m) + "\r\n";
    }
    return out;
}

struct LargeFileOnDisk {
    QTemporaryDir dir;
    QString path = dir.filePath("comps.txt");
    LargeFileOnDisk()
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(LargeFile());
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

void FilterKeystrokeLogic(benchmark::State &state)
{
    LargeFileOnDisk file;
    SilentPrompts prompts;
    PhraseEditor editor(prompts);
    editor.Open(file.path);
    int i = 0;
    for (auto _ : state)
        editor.ApplyTextFilter(SourceSide, (i++ % 2) ? "of the m" : "of the mo");
}
BENCHMARK(FilterKeystrokeLogic)->Unit(benchmark::kMillisecond);

void OpenWindow(benchmark::State &state)
{
    LargeFileOnDisk file;
    SilentPrompts prompts;
    for (auto _ : state) {
        TFRForm form(prompts, file.path);
        form.show();
        QApplication::processEvents();
    }
}
BENCHMARK(OpenWindow)->Unit(benchmark::kMillisecond);

void FilterKeystrokeWindow(benchmark::State &state)
{
    LargeFileOnDisk file;
    SilentPrompts prompts;
    TFRForm form(prompts, file.path);
    form.show();
    QApplication::processEvents();
    // Each iteration is one keystroke: a character typed, then taken back.
    int i = 0;
    for (auto _ : state) {
        form.TntEdit2->setText((i++ % 2) ? "setting 1" : "setting 12");
        QApplication::processEvents();
    }
}
BENCHMARK(FilterKeystrokeWindow)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
