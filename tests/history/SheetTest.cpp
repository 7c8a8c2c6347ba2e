// The settings sheet of a record on the shipped Functions.csv: every setting with its value in
// the PDF's own text (pdftotext), the job's changes marked, within two A4 pages, in English and
// Russian. Pictures of the pages with RZ4M_SHOT_DIR=folder (pdftoppm).
#include "HistoryRecorder.h"
#include "LanguageEngine.h"
#include "ParameterTrees.h"
#include "ScriptedDialogs.h"
#include "SettingsSheet.h"
#include "SheetPrinter.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Without spaces and line breaks (the layout wraps long names and values), and with the
// typesetter's ligatures (ff, fi) as their letters.
QString Squeezed(const QString &text)
{
    // Normalization form KC turns compatibility characters such as a single "fi" ligature glyph
    // into separate letters before every whitespace run is removed. Both the sheet's strings and
    // pdftotext's output pass through here, so "Door lock" wrapped across two lines and "Doorlock"
    // compare equal.
    return text.normalized(QString::NormalizationForm_KC).remove(QRegularExpression(QStringLiteral("\\s+")));
}

// Every function of the description with its second option (or value 3), every flag set.
TFnMap AllSettings(const TParameterTrees &trees)
{
    // Entries are filled from slot 0 upward, and i counts the slots used so far.
    TFnMap map;
    int i = 0;
    const auto put = [&](uint8_t fn, uint8_t value) {
        // put skips function 0 and any function already in the map, and silently stops once all
        // TFnMap::Size slots are used. The first value given to a function therefore wins: a flag
        // set to 0xFF keeps that value even if an option later names it as an assigned function.
        if (fn != 0 && map.find(fn) < 0 && i < TFnMap::Size)
            map[i++] = TFnMapEntry{fn, value};
    };
    // VT is walked before VST2, chapter by chapter. Only settings that sit directly under a
    // chapter are put under their own number.
    for (const ParamTree *tree : {&trees.VT(), &trees.VST2()})
        for (const auto &chapter : tree->root()->children())
            for (const auto &n : chapter->children()) {
                // Flags take 0xFF, and their children are not visited for assigned functions.
                if (n->Data.IsFlag) {
                    put(n->Data.Number, 0xFF);
                    continue;
                }
                // A setting with at least two children whose first child is not a value parameter
                // is treated as an option list and gets 2. Any other setting gets 3: for example,
                // a node whose first child is a value parameter, or one with a single child.
                put(n->Data.Number, n->childCount() >= 2 && !n->child(0)->Data.IsValueParameter ? 2 : 3);
                // Functions named by an option's AssignedFn1 and AssignedFn2 take 4 and 5, unless
                // they are already in the map; a zero number is dropped by put.
                for (const auto &option : n->children()) {
                    put(option->Data.AssignedFn1, 4);
                    put(option->Data.AssignedFn2, 5);
                }
            }
    return map;
}

// The test is skipped rather than failed when pdftotext is not on the PATH.
TEST(SettingsSheet, PdfHoldsEverySettingsNameAndValueOnAtMostTwoPages)
{
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const struct {
        const char *language;
        int description; // the description language's column
    } cases[] = {{"English", 0}, {"Russian", 1}};
    for (const auto &c : cases) {
        // The engine is reset and reloaded on each pass, so the Russian pass does not start from
        // the English pass's state.
        LanguageEngine::Reset();
        LanguageFileError problem;
        ASSERT_TRUE(LanguageEngine::LoadLanguageFile(RZ4M_SOURCE_DIR "/data/comps.txt", &problem)) << problem.Text().toStdString();
        LanguageEngine::SetLanguagesLoaded(true);
        ASSERT_TRUE(LanguageEngine::SelectLanguage(c.language));
        TParameterTrees trees;
        ScriptedDialogs dialogs;
        // Problems reading Functions.csv go to the scripted dialogs; only the status check on the
        // next line fails the test.
        trees.LoadFunctionsDescription(RZ4M_SOURCE_DIR "/data/Functions.csv", dialogs);
        ASSERT_EQ(trees.Description().kind, TParameterTrees::DescriptionStatus::Loaded);
        trees.SelectDescriptionLanguage(uint8_t(c.description));

        JobRecord record;
        record.Serial = QStringLiteral("RZ4M-0004172");
        record.Firmware = 605;
        record.Time = QDateTime::currentDateTimeUtc();
        record.CarStep = QStringLiteral("Volvo XC90 2019 (12/3)");
        const TFnMap settings = AllSettings(trees);
        record.Settings = HistoryRecorder::SettingsOf(settings);
        // The first function put in the map is marked as changed from 1 to 2, so the sheet has at
        // least one marked row.
        const uint8_t changedFn = settings[0].Fn;
        record.Changes = {JobChange{changedFn, false, QString(), 1, 2}};
        const SettingsSheet sheet = SettingsSheet::ForRecord(trees, record);

        // One row for each function and flag of both trees.
        int settingsInTrees = 0, rows = 0, marked = 0;
        // Every direct child of a chapter is counted, which matches the walk in AllSettings. The
        // sheet must have exactly that many rows that are not chapter headings.
        for (const ParamTree *tree : {&trees.VT(), &trees.VST2()})
            for (const auto &chapter : tree->root()->children())
                settingsInTrees += chapter->childCount();
        // Chapter rows are headings and are not counted as settings. Every setting was given a
        // value, so a setting row with an empty value fails.
        for (const SheetRow &r : sheet.Rows) {
            rows += !r.Chapter;
            marked += r.Changed;
            if (!r.Chapter) {
                EXPECT_FALSE(r.Value.isEmpty()) << c.language << ": " << r.Name.toStdString();
            }
        }
        EXPECT_EQ(rows, settingsInTrees) << c.language;
        EXPECT_GE(marked, 1) << c.language;

        QTemporaryDir dir;
        const QString pdf = dir.filePath("sheet.pdf");
        QString error;
        // WritePdf writes the file; Pdf is called afterwards only to learn the page count, and the
        // document it returns is discarded.
        ASSERT_TRUE(SheetPrinter::WritePdf(sheet, pdf, &error)) << error.toStdString();
        int pages = 0;
        SheetPrinter::Pdf(sheet, &pages);
        EXPECT_LE(pages, 2) << c.language;

        QProcess extract;
        // The "-" argument sends the text to standard output, and UTF-8 output keeps the Cyrillic
        // names intact.
        extract.start(pdftotext, {"-enc", "UTF-8", pdf, "-"});
        ASSERT_TRUE(extract.waitForFinished(30000));
        const QString text = Squeezed(QString::fromUtf8(extract.readAllStandardOutput()));
        ASSERT_FALSE(text.isEmpty()) << c.language;
        // Each test only checks that the text occurs somewhere in the squeezed page text, not the
        // order or the row it sits in.
        for (const SheetRow &r : sheet.Rows) {
            EXPECT_TRUE(text.contains(Squeezed(r.Name))) << c.language << ": " << r.Name.toStdString();
            EXPECT_TRUE(text.contains(Squeezed(r.Value))) << c.language << ": " << r.Value.toStdString();
        }
        for (const auto &[caption, value] : sheet.Facts)
            EXPECT_TRUE(text.contains(Squeezed(caption)) && text.contains(Squeezed(value))) << caption.toStdString();
        EXPECT_TRUE(text.contains(Squeezed(sheet.Signature))) << c.language;
        EXPECT_TRUE(text.contains(Squeezed(sheet.ChangedNote))) << c.language;

        // pdftoppm writes one 60 dpi PNG per page, using the given prefix.
        if (const QString shots = qEnvironmentVariable("RZ4M_SHOT_DIR"); !shots.isEmpty())
            QProcess::execute("pdftoppm", {"-png", "-r", "60", pdf, shots + "/sheet-" + c.language});
    }
    // The engine is reset so that later tests in the same process start empty.
    LanguageEngine::Reset();
}

// A path the file system refuses: the reason, and no file.
TEST(SettingsSheet, PdfToAnUnwritablePlaceSaysWhy)
{
    // The "none" folder is never created inside the temporary folder, so the write must fail.
    // Empty trees and a default record are enough, because the contents of the sheet do not matter
    // here.
    QTemporaryDir dir;
    TParameterTrees trees;
    QString error;
    EXPECT_FALSE(SheetPrinter::WritePdf(SettingsSheet::ForRecord(trees, JobRecord{}), dir.filePath("none/sheet.pdf"), &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
