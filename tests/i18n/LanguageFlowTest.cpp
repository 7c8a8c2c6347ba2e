// The start-up step that loads comps.txt and the language switch, on a plain form.
#include "AppSettings.h"
#include "LanguageEngine.h"
#include "LanguageFlow.h"
#include "PumpedWait.h"
#include "RecordingLanguageWindow.h"
#include "ScriptedDialogs.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QDate>
#include <QDialogButtonBox>
#include <QLocale>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Messages 1..40 with "<prefix><n>" texts, 26 and 34 given.
QByteArray Language(const QByteArray &header, const QByteArray &caption, const QByteArray &noModule,
                    const QByteArray &error)
{
    // The header comes first, then a form record for Form1 with the given caption; every record
    // belongs to the nearest header above it, so this form and the messages below go with this
    // language.
    QByteArray file = header + "\n=Form1\t" + caption + "\n";
    // Exactly 40 messages, so numbers 1..40 resolve. Message 26 takes noModule and message 34
    // takes error. Every other message gets a filler, for example n = 3 writes "$m3".
    for (int n = 1; n <= 40; ++n)
        file += "$" + (n == 26 ? noModule : n == 34 ? error : "m" + QByteArray::number(n)) + "\n";
    return file;
}

// English comes first with charset 0 and code page 0. The second language has charset 204 and code
// page 1, and its texts are raw single-byte bytes that are decoded only when it is applied. Each
// language is 42 lines: a header, a form and 40 messages.
const QByteArray TwoLanguages = Language("%English\t0\t0", "Loader", "No Module", "Error") +
                                Language("%Russian\t204\t1", "\xc7\xe0\xe3\xf0\xf3\xe7\xf7\xe8\xea",
                                         "\xcd\xe5\xf2", "\xce\xf8\xe8\xe1\xea\xe0");

// Each test starts from a cleared engine, an existing data folder and no Settings.ini, so a
// language saved by an earlier test cannot leak into the next one.
class LanguageFlowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LanguageEngine::Reset();
        QDir().mkpath(GetDataFolder());
        QFile::remove(SettingsFilePath());
        // The object name must match the "=Form1" record, because that record is how the form's
        // caption is found in the file.
        form.setObjectName("Form1");
        form.setWindowTitle("RZ4M Loader");
        status = new QLabel("No Module", &form);
        status->setObjectName("TntLabel2");
        combo = new QComboBox(&form);
        combo->setObjectName("ComboBox6");
        // The flow reports to window, which records the names it was given and counts rebuilds and
        // relayouts so the tests can check them.
        window.form = &form;
        window.status = status;
        // The path points into the empty temporary folder, so a test that writes no file sees the
        // missing-file case.
        flow = std::make_unique<LanguageFlow>(&form, combo, dialogs, window, dir.filePath("comps.txt"));
    }
    void writeFile(const QByteArray &data)
    {
        // WriteOnly truncates any earlier content, and the file closes at the end of the scope, so
        // the data is on disk before the flow reads it.
        QFile f(dir.filePath("comps.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    QStringList comboItems() const
    {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        return items;
    }

    QTemporaryDir dir;
    // form parents status and combo, so the raw pointers are deleted with it and need no cleanup
    // of their own.
    QWidget form;
    QLabel *status;
    QComboBox *combo;
    ScriptedDialogs dialogs;
    std::unique_ptr<LanguageFlow> flow;
    RecordingLanguageWindow window;
};

TEST_F(LanguageFlowTest, MissingFileShowsItsNameAndLeavesTheSelectorEmpty)
{
    QSignalSpy finished(flow.get(), &LanguageFlow::startUpFinished);
    // LoadLanguagesDue is called directly instead of start(), so the load and its dialog happen
    // synchronously inside the call.
    flow->LoadLanguagesDue();
    ASSERT_EQ(dialogs.messages.size(), 1);
    // startUpFinished fires exactly once, carrying false.
    EXPECT_EQ(finished, QList<QVariantList>{{false}}) << "those who wait learn it is over";
    EXPECT_EQ(dialogs.messages[0].kind, Dialogs::Kind::Error);
    // The file's name and every place it was looked for.
    const QString text = dialogs.messages[0].text;
    EXPECT_TRUE(text.startsWith("comps.txt was not found. Looked in: ")) << text.toStdString();
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(QFileInfo(flow->languageFile()).absolutePath()))) << text.toStdString();
    EXPECT_EQ(dialogs.messages[0].title, "Error"); // built-in English
    EXPECT_EQ(dialogs.messages[0].buttons, Dialogs::Ok);
    // Nothing was applied: the selector is empty, the title keeps its original text and no rebuild
    // took place.
    EXPECT_EQ(combo->count(), 0);
    EXPECT_FALSE(LanguageEngine::LanguagesLoaded());
    EXPECT_EQ(form.windowTitle(), "RZ4M Loader");
    EXPECT_EQ(window.rebuilds, 0);
}

TEST_F(LanguageFlowTest, BadLineIsShownTitledByTheFirstLanguageRead)
{
    writeFile(TwoLanguages + "=\n");
    flow->LoadLanguagesDue();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(
        "comps.txt, line " + QString::number(TwoLanguages.count('\n') + 1) + ": a form or component line lacks its name"))
        << dialogs.messages[0].text.toStdString();
    EXPECT_EQ(dialogs.messages[0].title, "Error");
    EXPECT_EQ(combo->count(), 0);
    // After a bad line nothing counts as loaded, even though two languages were read before it.
    EXPECT_FALSE(LanguageEngine::LanguagesLoaded());
}

TEST_F(LanguageFlowTest, StartUpAppliesTheSavedLanguage)
{
    writeFile(TwoLanguages);
    WriteSetting("Settings", "Language", "Russian");
    QSignalSpy finished(flow.get(), &LanguageFlow::startUpFinished);
    // start() defers the load through languageLoadTimer, so the test waits up to 5 seconds for the
    // finish signal.
    flow->start();
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(finished, QList<QVariantList>{{true}});
    ASSERT_TRUE(LanguageEngine::LanguagesLoaded());
    // The timer is no longer running once the start-up has finished.
    EXPECT_FALSE(flow->languageLoadTimer.isActive());
    // Each language by its own name; the file's name is what Settings.ini keeps.
    EXPECT_EQ(comboItems(), (QStringList{"English", QString::fromUtf8("Русский")}));
    // The combo shows each language's display name, while the item data keeps the name from the
    // file.
    EXPECT_EQ(combo->currentData().toString(), "Russian");
    // The title is the form's caption with " v1.21" appended by the flow.
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Загрузчик v1.21"));
    EXPECT_EQ(status->text(), QString::fromUtf8("Нет"));
    EXPECT_EQ(ReadSetting("Settings", "Language", "?"), "Russian");
    // One apply gives one tree-language call, one rebuild and one relayout.
    EXPECT_EQ(window.treeLanguages, QStringList{"Russian"});
    EXPECT_EQ(window.rebuilds, 1);
    EXPECT_EQ(window.relayouts, 1);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(LanguageFlowTest, EnglishWhenNothingIsSaved)
{
    writeFile(TwoLanguages);
    flow->LoadLanguagesDue();
    EXPECT_EQ(combo->currentData().toString(), "English");
    // With nothing saved the flow picks English, so the title is its caption "Loader" with the
    // version appended.
    EXPECT_EQ(form.windowTitle(), "Loader v1.21");
}

TEST_F(LanguageFlowTest, SavedNameNoLongerKnownLeavesEverythingUntranslated)
{
    writeFile(TwoLanguages);
    WriteSetting("Settings", "Language", "Deutsch");
    flow->LoadLanguagesDue();
    // An unknown saved name selects nothing (index -1). The title keeps its original text plus the
    // version, and the saved name is cleared to an empty string.
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_EQ(form.windowTitle(), "RZ4M Loader v1.21");
    EXPECT_EQ(ReadSetting("Settings", "Language", "?"), "");
    EXPECT_EQ(window.treeLanguages, QStringList{""});
    // The status text still comes from the first language read.
    EXPECT_EQ(status->text(), "No Module");
    // A second forced switch does not add the version twice.
    flow->LanguageChosen(true);
    EXPECT_EQ(form.windowTitle(), "RZ4M Loader v1.21");
}

TEST_F(LanguageFlowTest, StatusLabelUntouchedWhileAModuleIsConnected)
{
    writeFile(TwoLanguages);
    WriteSetting("Settings", "Language", "Russian");
    // While connected is set, the flow leaves the status label showing the module text.
    window.connected = true;
    status->setText("RZ4M SN:1234");
    flow->LoadLanguagesDue();
    EXPECT_EQ(status->text(), "RZ4M SN:1234");
}

TEST_F(LanguageFlowTest, PickingTheCurrentLanguageDoesNothingAnotherSwitches)
{
    writeFile(TwoLanguages);
    flow->LoadLanguagesDue();
    ASSERT_EQ(window.rebuilds, 1);
    // Activating the language that is already current is ignored, so the rebuild count stays at 1.
    emit combo->activated(0); // English again
    EXPECT_EQ(window.rebuilds, 1);
    // setCurrentIndex does not emit activated, so the signal is emitted by hand to act like a
    // user's pick.
    combo->setCurrentIndex(1);
    emit combo->activated(1);
    EXPECT_EQ(window.rebuilds, 2);
    EXPECT_EQ(LanguageEngine::CurrentCharset(), 204);
    EXPECT_EQ(ReadSetting("Settings", "Language", "?"), "Russian");
    // After the switch, message 34 is decoded through the second language's code page.
    EXPECT_EQ(WideMess(34), QString::fromUtf8("Ошибка"));
}

TEST_F(LanguageFlowTest, AChoiceThatCannotBeStoredIsSaidNamingTheFile)
{
    writeFile(TwoLanguages);
    flow->LoadLanguagesDue();
    ASSERT_TRUE(dialogs.messages.isEmpty()) << "nothing lost at start: English is the default";
    // The data folder is a plain file now: Settings.ini cannot be written below it.
    const QString folder = QDir(GetDataFolder()).absolutePath();
    QDir(folder).removeRecursively();
    // A plain file now sits at the data folder's path, so creating Settings.ini below it fails.
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    combo->setCurrentIndex(1);
    emit combo->activated(1);
    // The blocker is removed before the assertions, so a failed ASSERT cannot leave it behind for
    // later tests.
    QFile::remove(folder);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].kind, Dialogs::Kind::Error);
    // In the chosen language, naming the file.
    EXPECT_TRUE(dialogs.messages[0].text.contains(QDir::toNativeSeparators(SettingsFilePath())))
        << dialogs.messages[0].text.toStdString();
    // The title is message 34 of the newly chosen language, not of English.
    EXPECT_EQ(dialogs.messages[0].title, QString::fromUtf8("Ошибка"));
}

TEST_F(LanguageFlowTest, SwitchClearsTheFocus)
{
    writeFile(TwoLanguages);
    auto *edit = new QLineEdit(&form);
    // The form is shown and activated so the line edit can really hold focus before the switch.
    form.show();
    form.activateWindow();
    edit->setFocus();
    flow->LoadLanguagesDue();
    EXPECT_FALSE(edit->hasFocus());
}

} // namespace

namespace {

TEST(QtTranslations, LocaleFromTheLanguageName)
{
    // The mapping matches on the language name without regard to case and ignores trailing text,
    // as with "RUSSIAN (new)". English and unknown names give an empty code.
    EXPECT_EQ(LanguageFlow::QtLocaleFor("Russian"), "ru");
    EXPECT_EQ(LanguageFlow::QtLocaleFor("Lithuanian"), "lt");
    EXPECT_EQ(LanguageFlow::QtLocaleFor("RUSSIAN (new)"), "ru");
    EXPECT_EQ(LanguageFlow::QtLocaleFor("English"), "");
    EXPECT_EQ(LanguageFlow::QtLocaleFor("Klingon"), "");
}

TEST_F(LanguageFlowTest, QtsOwnDialogTextsFollowTheChosenLanguage)
{
    // The test is skipped when Qt's Russian .qm file is absent, because Qt texts cannot change
    // without it.
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_ru.qm"))
        GTEST_SKIP() << "Qt's Russian translations are not installed (qt6-translations-l10n)";
    // Qt's untranslated texts and the default locale are captured first, so switching back can be
    // compared against them.
    const QString english = QCoreApplication::translate("QFileDialog", "Save As");
    const QLocale before;
    writeFile(TwoLanguages);
    WriteSetting("Settings", "Language", "Russian");
    flow->LoadLanguagesDue();
    EXPECT_TRUE(flow->QtTranslationsLoaded());
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Save As"), english);
    // Qt's own buttons and the dates follow too.
    QDialogButtonBox box;
    EXPECT_EQ(box.addButton(QDialogButtonBox::Cancel)->text(), QString::fromUtf8("Отмена"));
    EXPECT_EQ(QLocale().toString(QDate(2026, 12, 17), QLocale::LongFormat), QString::fromUtf8("четверг, 17 декабря 2026 г."));
    // Switching back to English unloads Qt's translations and restores the original default
    // locale.
    combo->setCurrentIndex(0);
    emit combo->activated(0);
    EXPECT_FALSE(flow->QtTranslationsLoaded());
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Save As"), english);
    EXPECT_EQ(QLocale(), before);
}

} // namespace
