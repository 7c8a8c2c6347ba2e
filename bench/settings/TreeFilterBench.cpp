// The search field on a description of about 2 000 lines: one filter pass per keystroke
// ("s", "si", ... "siren 42"), side by side with its reference, a plain loop that only
// tests every node's name for the text (the least any search must do).
#include "BenchSummary.h"
#include "Dialogs.h"
#include "ParameterTrees.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Answers every message box with Ok whatever buttons it offered, and every other question with
// nothing, so loading the description never waits for a user.
class NoDialogs : public Dialogs {
public:
    int messageBox(Kind, const QString &, const QString &, int, const QString &, const QString &,
                   const QString &) override
    {
        return Ok;
    }
    std::optional<QString> askText(const QString &, const QString &, const QString &) override { return {}; }
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &, const QString &) override { return {}; }
    int chooseModule(const QStringList &) override { return -1; }
    void showProgress(bool) override {}
};

// 20 chapters of 10 functions of 8 options: 1 + 1 + 20 + 200 + 1 600 = 1 822 lines, plus hints.
TParameterTrees &BigTrees()
{
    // Function-local statics: the description is written and loaded once per process and shared by
    // both benchmarks, and the temporary folder stays until exit.
    static QTemporaryDir dir;
    static TParameterTrees trees;
    static bool loaded = false;
    if (!loaded) {
        QStringList lines{"#TOPLINE\t#NUMBER\t#NAME1\t#HINT1\t#ASSIGNED_FN1_CAPTION1\t#ASSIGNED_FN2_CAPTION1",
                          "#LANGUAGE\t\tEnglish\t\t\t"};
        for (int c = 0; c < 20; ++c) {
            lines << QString("#CHAPTER\t\tChapter %1 of sirens and doors\tWhat chapter %1 holds\t\t").arg(c);
            for (int f = 0; f < 10; ++f) {
                // The function number is written as two hex digits: c = 1, f = 3 gives 0x10 + 13 =
                // 0x1d, so FN=1d; the last, c = 19, f = 9, gives 0x10 + 199 = 0xd7.
                lines << QString("#FUNCTION\tFN=%1\tSiren %2 function\tHow the siren %2 behaves\t\t")
                             .arg(0x10 + c * 10 + f, 2, 16)
                             .arg(c * 10 + f);
                for (int p = 0; p < 8; ++p)
                    lines << QString("#PARAMETER\t\tOption %1 of the lights and locks\t\t\t").arg(p);
            }
        }
        QFile file(dir.filePath("Functions.csv"));
        file.open(QIODevice::WriteOnly);
        // Lines are joined with CR LF, with no line end after the last one.
        file.write(lines.join("\r\n").toUtf8());
        file.close();
        NoDialogs dialogs;
        trees.LoadFunctionsDescription(file.fileName(), dialogs);
        // Set only after loading, so later calls return the loaded trees at once.
        loaded = true;
    }
    return trees;
}

// Every prefix of typing "siren 42", one keystroke each.
const QStringList Keystrokes{"s", "si", "sir", "sire", "siren", "siren ", "siren 4", "siren 42"};

void BM_SearchKeystroke(benchmark::State &state)
{
    TParameterTrees &trees = BigTrees();
    qsizetype k = 0;
    // k++ modulo the list size cycles through the keystrokes, so the timed loop sees every prefix
    // in turn.
    for (auto _ : state)
        trees.ApplyFilter(Keystrokes[k++ % Keystrokes.size()], false);
    // Runs once more with an empty text after the timed loop, so the shared trees are not left on
    // the last keystroke's filter.
    trees.ApplyFilter(QString(), false);
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMicrosecond);

// Reference: a plain loop testing each node's name once.
void BM_PlainNameLoop(benchmark::State &state)
{
    TParameterTrees &trees = BigTrees();
    qsizetype k = 0;
    for (auto _ : state) {
        const QString text = Keystrokes[k++ % Keystrokes.size()];
        int hits = 0;
        // Walks both trees and tests only each node's first name, without regard to case;
        // DoNotOptimize keeps hits, so the loop is not dropped.
        for (ParamTree *t : {&trees.VT(), &trees.VST2()})
            t->forEach([&](ParamNode *n) { hits += n->Data.Names.value(0).contains(text, Qt::CaseInsensitive); });
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_PlainNameLoop)->Unit(benchmark::kMicrosecond);

// Runs at static initialisation to ask BenchSummary for a ratio of the two benchmarks by name; the
// bool only gives the call a place to run.
const bool ratio = BenchSummary::AddRatio("a search keystroke against the plain name loop", "BM_SearchKeystroke",
                                         "BM_PlainNameLoop");

} // namespace
