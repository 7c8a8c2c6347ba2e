// The English texts built into the loader stand in for whatever the chosen language lacks.
#include "AppSettings.h"
#include "FormTranslation.h"
#include "LanguageEngine.h"
#include "LanguageFlow.h"
#include "MessageNumbers.h"
#include "RecordingLanguageWindow.h"
#include "ScriptedDialogs.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A Russian language cut short: a form caption, one component and messages 1..3 only.
const QByteArray CutShortRussian = "%Russian\t204\t1\n=Form1\t\xc7\xe0\xe3\xf0\xf3\xe7\xf7\xe8\xea\n"
                                   "&Button1\tTButton\t\xc4\xe0\t\n$a\n$b\n$c\n";
// This text sets a caption on Form1 and gives the component Button11 its text.
const QByteArray FullLithuanian = "%Lithuanian\t186\t2\n=Form1\tL\n&Button11\tTButton\tNumatytieji\t\n";

class FallbackTexts : public ::testing::Test {
protected:
    // The engine is reset before and after each test, so no loaded language leaks between tests.
    void SetUp() override { LanguageEngine::Reset(); }
    void TearDown() override { LanguageEngine::Reset(); }
};

TEST_F(FallbackTexts, BuiltInTextsAreTheEnglishOfTheShippedLanguageFile)
{
    // A stale build of the texts would show other words than the file beside the program.
    LanguageFileError error;
    ASSERT_TRUE(LanguageEngine::LoadLanguageFile(RZ4M_SOURCE_DIR "/data/comps.txt", &error)) << error.Text().toStdString();
    const LanguageRecord &shipped = LanguageEngine::Languages().first();
    // The built-in texts are compared with the first language of the shipped file: the messages as
    // one whole list, and the component texts by index.
    const LanguageRecord &builtIn = LanguageEngine::BuiltInEnglish();
    EXPECT_EQ(builtIn.Name, "English");
    EXPECT_EQ(builtIn.Messages, shipped.Messages);
    ASSERT_EQ(builtIn.Forms.size(), shipped.Forms.size());
    for (int f = 0; f < shipped.Forms.size(); ++f) {
        ASSERT_EQ(builtIn.Forms[f].Components.size(), shipped.Forms[f].Components.size());
        for (int c = 0; c < shipped.Forms[f].Components.size(); ++c)
            EXPECT_EQ(builtIn.Forms[f].Components[c].Text, shipped.Forms[f].Components[c].Text);
    }
    // Every shipped language is complete.
    for (const LanguageRecord &lang : LanguageEngine::Languages())
        EXPECT_EQ(LanguageEngine::MissingTexts(lang), 0) << lang.Name.constData();
}

TEST_F(FallbackTexts, MessagesTheLanguageLacksComeInEnglish)
{
    struct Case {
        const char *what;
        QByteArray file; // empty: no language file at all
        int number;
        QString expected;
    };
    // Message 2 exists in the cut-short file. Messages 27, 87 and 91 lie past its three messages
    // and fall back to English. Message 5000 lies past every list and gives an empty string.
    const Case cases[] = {
        {"own text wins", CutShortRussian, 2, "b"},
        {"factory reset question", CutShortRussian, 27, "Restore the module's factory default settings?"},
        {"FN prefix", CutShortRussian, 87, "FN"},
        {"FN57 list item", CutShortRussian, 91, "Variant "},
        {"an empty text counts as missing", "%Russian\t204\t1\n$\n", 1, "Module"},
        {"no language file", {}, 38, "Yes"},
        {"beyond every list", CutShortRussian, 5000, ""},
    };
    for (const Case &c : cases) {
        // Each case resets the engine, so the case without a file has no language loaded.
        LanguageEngine::Reset();
        if (!c.file.isEmpty()) {
            ASSERT_TRUE(LanguageEngine::LoadLanguageBytes(c.file, nullptr));
            ASSERT_TRUE(LanguageEngine::ApplyLanguage("Russian", {}));
        }
        EXPECT_EQ(WideMess(c.number), c.expected) << c.what;
    }
}

TEST_F(FallbackTexts, ComponentsTheLanguageLacksShowEnglishNotThePreviousLanguage)
{
    QWidget form;
    form.setObjectName("Form1");
    auto *save = new QPushButton("design", &form);
    save->setObjectName("Button1");
    auto *defaults = new QPushButton("design", &form);
    defaults->setObjectName("Button11");
    // Both languages are loaded from one byte string, which puts Lithuanian at index 0 and Russian
    // at index 1.
    ASSERT_TRUE(LanguageEngine::LoadLanguageBytes(FullLithuanian + CutShortRussian, nullptr));

    ASSERT_TRUE(LanguageEngine::ApplyLanguage("Lithuanian", {&form}));
    EXPECT_EQ(defaults->text(), "Numatytieji");
    // Button1 takes the Russian file's own text. Button11, which the Russian text lacks, returns
    // to the built-in English instead of keeping the Lithuanian text from the previous language.
    ASSERT_TRUE(LanguageEngine::ApplyLanguage("Russian", {&form}));
    EXPECT_EQ(save->text(), QString::fromUtf8("Да"));
    EXPECT_EQ(defaults->text(), "Set default");
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Загрузчик"));
    // The Russian text holds only a few records, so well over 200 texts count as missing.
    EXPECT_GT(LanguageEngine::MissingTexts(LanguageEngine::Languages()[1]), 200);
}

TEST_F(FallbackTexts, AnIncompleteLanguageIsNotedOncePerLanguage)
{
    QDir().mkpath(GetDataFolder()); // the choice is kept, so no error box
    QTemporaryDir dir;
    QFile file(dir.filePath("comps.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(FullLithuanian + CutShortRussian);
    file.close();
    QWidget form;
    form.setObjectName("Form1");
    auto *combo = new QComboBox(&form);
    ScriptedDialogs dialogs;
    RecordingLanguageWindow window;
    window.form = &form;
    const QStringList &notes = window.notes;
    LanguageFlow flow(&form, combo, dialogs, window, file.fileName());
    // Loading the languages applies the first one, Lithuanian, which produces the first note.
    flow.LoadLanguagesDue();
    // Russian is chosen twice, with Lithuanian between the two choices, to show that choosing
    // Russian again adds no second note.
    for (const char *name : {"Russian", "Lithuanian", "Russian"}) {
        combo->setCurrentIndex(combo->findData(QString::fromLatin1(name)));
        flow.LanguageChosen();
    }
    // Lithuanian (the first language, applied at start) lacks texts too; Russian is noted once
    // although chosen twice.
    ASSERT_EQ(notes.size(), 2);
    const int missing = LanguageEngine::MissingTexts(LanguageEngine::Languages()[1]);
    // The expected note is built from the same count the engine reports for Russian, at index 1.
    EXPECT_EQ(notes[1], QString("This language lacks %1 texts; they are shown in English").arg(missing));
    // Incompleteness is reported only through the window's notes; no message box is shown.
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

} // namespace
