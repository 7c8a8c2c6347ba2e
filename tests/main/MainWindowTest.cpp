// The main window's frame: its named parts, its timers, the access modes and closing.
#include "AppSettings.h"
#include "Main.h"
#include "LogPage.h"
#include "PageControl.h"
#include "FormTranslation.h"
#include "LanguageEngine.h"
#include "MessageNumbers.h"
#include "PumpedWait.h"
#include "ScriptedDialogs.h"
#include "SignalWait.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include "PrintableParam.h"

// Builds window options that differ from the defaults only in the screen height. In these tests,
// 800 gives the full 527 by 733 window and 699 gives the scrolling layout.
TForm1::Options At(int screenHeight)
{
    TForm1::Options o;
    o.screenHeight = screenHeight;
    return o;
}

// Fixture shared by the window tests. Each test starts and ends without a settings file, so a Code
// or Language written by one test cannot change the access mode or language of the next.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder is made first, so every test starts from the same state whatever an earlier
        // run left: the folder exists and holds no settings file.
        QDir().mkpath(GetDataFolder());
        QFile::remove(SettingsFilePath());
        // The window's update check asks this machine, never the real update host.
        WriteSetting("Settings", "UpdateBaseUrl", "http://127.0.0.1:9/files/HJ9Loader/");
    }
    void TearDown() override { QFile::remove(SettingsFilePath()); }
    // Records the messages the window would show instead of opening them. Tests read them back
    // through dialogs.messages, with their kind and text.
    ScriptedDialogs dialogs;
};

TEST_F(MainWindowTest, EveryNamedPartExists)
{
    TForm1 form(dialogs, At(800));
    EXPECT_EQ(form.objectName(), QStringLiteral("Form1"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("RZ4M Loader"));
    EXPECT_EQ(form.size(), QSize(527, 733));
    // Each name is looked up with findChildren and must match exactly once, so a duplicated name
    // fails as well as a missing one.
    const char *names[] = {"PC1",        "CarPage",      "AlarmPage",    "TemplatesPage", "LogPage",
                           "EngineStartPage", "ComboBox6", "Button1",    "Button11",     "TntButton21",
                           "TntLabel2",  "TntLabel65",   "TntLabel68",   "TntLabel78",   "LanguageLabel",
                           "VrUserLed34", "VrUserLed40", "VrUserLed41",  "VrUserLed42",  "Memo1",
                           "CheckBox1",  "CheckBox12",   "TntButton19",  "ClearLogButton", "TntCheckBox27",
                           "VrLevelBar1", "Label31",     "Label33",      "TntLabel66",   "TntLabel67"};
    for (const char *name : names)
        EXPECT_EQ(form.findChildren<QWidget *>(QString::fromLatin1(name)).size(), 1) << name;
    // The thirty lamps are only required to exist. findChild stops at the first match, so this
    // loop checks presence, not uniqueness.
    for (int n = 1; n <= 30; ++n)
        EXPECT_NE(form.findChild<QWidget *>(QStringLiteral("VrUserLed%1").arg(n)), nullptr) << n;
    // Read right after construction. No language file has been read yet, so the label still has
    // its built-in English text.
    EXPECT_EQ(form.moduleLabel->text(), QStringLiteral("No Module")) << "before the language file is read";
    EXPECT_EQ(form.pageControl->count(), 5);
    EXPECT_EQ(form.pageControl->tabText(1), QStringLiteral("Alarm system settings"));
}

TEST_F(MainWindowTest, TimersOfTheTimerTable)
{
    TForm1 form(dialogs, At(800));
    struct Row {
        const char *name;
        int interval;
        bool singleShot, activeAtStart;
    };
    // Each row gives the object name, the interval in milliseconds, whether the timer must be
    // single-shot, and whether it runs right after construction.
    const Row table[] = {
        // Timers not marked one-shot stop themselves in their handlers where they have to.
        {"Timer1", 200, false, true},        {"Timer2", 1, true, false},        {"Timer3", 100, true, true},
        {"Timer4", 100, false, false},       {"Timer5", 100, false, false},     {"NuskTimer", 10, true, false},
        {"NuskaitymoKlaidosTimer", 3000, false, false}, {"RZ4MPingTimer", 1000, false, false},
        {"RZ4MTimeOutTimer", 3000, false, false}, {"TimeOutTimer", 1000, false, false},
        {"BaseSelectTimer", 1, true, false}, {"ApplyParamsTimer", 1, false, false},
    };
    for (const Row &r : table) {
        const auto timers = form.findChildren<QTimer *>(QString::fromLatin1(r.name));
        ASSERT_EQ(timers.size(), 1) << r.name;
        EXPECT_EQ(timers[0]->interval(), r.interval) << r.name;
        // Single-shot is asserted only for rows marked true. Rows marked false may be either,
        // because those timers stop themselves where needed.
        if (r.singleShot) {
            EXPECT_TRUE(timers[0]->isSingleShot()) << r.name;
        }
        EXPECT_EQ(timers[0]->isActive(), r.activeAtStart) << r.name;
    }
    // The update check timer is checked apart from the table, with no assertion on whether it is
    // already running.
    const auto update = form.findChildren<QTimer *>(QStringLiteral("UpdateCheckTimer"));
    ASSERT_EQ(update.size(), 1);
    EXPECT_EQ(update[0]->interval(), 1);
    EXPECT_TRUE(update[0]->isSingleShot());
}

TEST_F(MainWindowTest, WithoutCodeTheLogIsHiddenAndPagesWaitForAModule)
{
    TForm1 form(dialogs, At(800));
    // isVisible is true only for widgets whose window is shown. Without show() every visibility
    // check below would be false and prove nothing.
    form.show();
    // SetUp removed the settings file, so no Code is stored and the window starts restricted.
    EXPECT_TRUE(form.Restricted);
    EXPECT_FALSE(form.pageControl->isTabVisible(TForm1::LogPageIndex));
    EXPECT_FALSE(form.pageControl->isTabVisible(TForm1::EngineStartPageIndex));
    EXPECT_FALSE(form.pageControl->isVisible());
    EXPECT_FALSE(form.saveButton->isVisible());
    EXPECT_FALSE(form.defaultsButton->isVisible());
    EXPECT_TRUE(form.startPanel->isVisible()) << "the start picture shows instead";
    EXPECT_EQ(form.pageControl->currentIndex(), TForm1::CarPageIndex);
}

// A code written to the settings, with whether the Log tab and the page area with its Save button
// are expected to be visible.
struct AccessModeCase {
    int code;
    bool logTab, pagesShown;
};
// Gives gtest a readable description of a parameter by printing only its code.
void PrintTo(const AccessModeCase &c, std::ostream *os)
{
    *os << "code " << c.code;
}
class AccessModeTest : public MainWindowTest, public ::testing::WithParamInterface<AccessModeCase> {};
// Each code opens something different. The service code opens only the Log tab, the open-pages
// code shows the pages without the Log, and the open-service code shows both.
TEST_P(AccessModeTest, CodeInSettingsOpensWhatItShould)
{
    WriteSetting(QStringLiteral("Settings"), QStringLiteral("Code"), QString::number(GetParam().code));
    TForm1 form(dialogs, At(800));
    form.show();
    EXPECT_EQ(form.pageControl->isTabVisible(TForm1::LogPageIndex), GetParam().logTab);
    EXPECT_EQ(form.pageControl->isVisible(), GetParam().pagesShown);
    EXPECT_EQ(form.saveButton->isVisible(), GetParam().pagesShown);
}
// Instances are named by their index, so the generated test names are 0, 1 and 2.
INSTANTIATE_TEST_SUITE_P(Codes, AccessModeTest,
                         ::testing::Values(AccessModeCase{ServiceCode(), true, false},
                                           AccessModeCase{OpenPagesCode(), false, true},
                                           AccessModeCase{OpenServiceCode(), true, true}),
                         [](const auto &info) { return std::to_string(info.index); });

// With the open-service code, trace lines may reach the memo on the starting page and on the Log
// page, but not on the settings page. Switching between them flips TraceToMemoAllowed from true to
// false and back.
TEST_F(MainWindowTest, TraceReachesTheMemoOnlyInServiceModeOnItsPages)
{
    WriteSetting(QStringLiteral("Settings"), QStringLiteral("Code"), QString::number(OpenServiceCode()));
    TForm1 form(dialogs, At(800));
    EXPECT_TRUE(form.TraceToMemoAllowed());
    form.pageControl->setCurrentIndex(TForm1::SettingsPageIndex);
    EXPECT_FALSE(form.TraceToMemoAllowed());
    form.pageControl->setCurrentIndex(TForm1::LogPageIndex);
    EXPECT_TRUE(form.TraceToMemoAllowed());
}

TEST_F(MainWindowTest, TestingNumbersComeFromAndGoBackToSettings)
{
    WriteSetting(QStringLiteral("Settings"), QStringLiteral("Code"), QString::number(TestingCode()));
    // PhoneNumber1 has 11 characters and is listed. PhoneNumber2, "123", has 3 and is dropped, so
    // the list starts with one entry.
    WriteSetting(QStringLiteral("Settings"), QStringLiteral("PhoneNumber1"), QStringLiteral("37061234567"));
    WriteSetting(QStringLiteral("Settings"), QStringLiteral("PhoneNumber2"), QStringLiteral("123"));
    {
        TForm1 form(dialogs, At(800));
        form.show();
        EXPECT_TRUE(form.Restricted);
        EXPECT_TRUE(form.pageControl->isTabVisible(TForm1::LogPageIndex));
        // isVisibleTo checks the panel relative to the Log page, so it passes even while that tab
        // is not the current one.
        EXPECT_TRUE(form.Log->TestingPanel->isVisibleTo(form.Log));
        ASSERT_EQ(form.Log->testingNumberList->count(), 1) << "only numbers of 11 characters";
        // An 11-character number is added through the page's own edit and button, as a user would.
        form.Log->testingNumberEdit->setText(QStringLiteral("37069999999"));
        form.Log->addTestingNumberButton->click();
        form.close();
    }
    // After closing, the added number sits in PhoneNumber2 in place of the rejected "123", and
    // PhoneNumber3 must read back empty even with "x" as the fallback.
    EXPECT_EQ(ReadSetting(QStringLiteral("Settings"), QStringLiteral("PhoneNumber2"), {}), QStringLiteral("37069999999"));
    EXPECT_EQ(ReadSetting(QStringLiteral("Settings"), QStringLiteral("PhoneNumber3"), QStringLiteral("x")), QString());
}

TEST_F(MainWindowTest, SmallScreenScrolls)
{
    // 699 is one pixel below the 700 threshold that SmallScreenFor uses. The window takes that
    // function's 547 by 549 size, and its content keeps 660 pixels of height behind an
    // always-shown scroll bar.
    TForm1 form(dialogs, At(699));
    EXPECT_EQ(form.size(), QSize(547, 549));
    EXPECT_EQ(form.Scroll->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(form.Content->minimumHeight(), 660);
}

TEST(PageTabs, EveryCaptionIsWholeAtTheDefaultWidthAndWide)
{
    // The selected tab is drawn in bold: its caption must fit that, not the plain font. At the
    // window's default width the longest captions wrap onto a second line instead of being cut.
    const struct {
        int width;
        QStringList captions;
    } cases[] = {
        {1280, {"Car selection", "Alarm system settings", "Templates", "Log", "Automatic engine start settings"}},
        {527, {"Car selection", "Alarm system settings", "Templates", "Log", "Automatic engine start settings"}},
        {527, {QString::fromUtf8("Выбор автомобиля"), QString::fromUtf8("Настройки охранной системы"),
               QString::fromUtf8("Шаблоны"), QString::fromUtf8("Журнал"),
               QString::fromUtf8("Настройки автоматического запуска двигателя")}},
    };
    for (const auto &c : cases) {
        PageControl pages;
        for (const QString &caption : c.captions)
            pages.addTab(new QWidget, caption);
        pages.SetOwnerDraw(true);
        pages.resize(c.width, 200);
        pages.show();
        // Lets the show and resize take effect, so the tab geometry is laid out before anything is
        // measured.
        QCoreApplication::processEvents();
        QFont bold = pages.Tabs()->font();
        bold.setBold(true);
        // The row height is taken with the first tab selected. Selecting any other tab must leave
        // it unchanged.
        const int rowHeight = pages.Tabs()->height();
        // Each tab is selected in turn because the selected caption is drawn in bold and is wider.
        // Every caption is then measured in bold, so it fits whichever tab is current.
        for (int current = 0; current < c.captions.size(); ++current) {
            pages.setCurrentIndex(current);
            QCoreApplication::processEvents();
            EXPECT_EQ(pages.Tabs()->height(), rowHeight) << "the tab row keeps its place";
            for (int i = 0; i < c.captions.size(); ++i) {
                // The caption's lines must fit 4 pixels inside the caption area of the tab, not
                // just inside the tab.
                const QRect caption = PageControl::CaptionRect(pages.Tabs()->tabRect(i));
                const QStringList lines = pages.Tabs()->CaptionLines(i, c.width);
                // Joining the lines with single spaces must give back the whole caption, so
                // wrapping breaks only at spaces and drops no word.
                EXPECT_EQ(lines.join(u' '), c.captions[i]);
                // No tab may reach past the page control's right edge.
                EXPECT_LE(pages.Tabs()->tabRect(i).right(), c.width);
                for (const QString &line : lines)
                    EXPECT_LE(QFontMetrics(bold).horizontalAdvance(line), caption.width() - 4)
                        << line.toStdString() << " at " << c.width << " with tab " << current << " selected";
                // The lines stacked at bold line spacing must fit the caption's height. For
                // example, two wrapped lines need twice the line spacing.
                EXPECT_LE(lines.size() * QFontMetrics(bold).lineSpacing(), caption.height())
                    << c.captions[i].toStdString();
            }
        }
        // Only the wide case requires every caption to stay on one line.
        if (c.width >= 1280) {
            for (int i = 0; i < c.captions.size(); ++i)
                EXPECT_EQ(pages.Tabs()->CaptionLines(i, c.width).size(), 1) << "no wrap when there is room";
        }
    }
}

TEST_F(MainWindowTest, ClosingStopsTheLampTimer)
{
    TForm1 form(dialogs, At(800));
    form.show();
    // close() must accept the close. Timer1 runs from the start and repeats every 200 ms, so it
    // would keep firing unless closing stops it.
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(form.Timer(QStringLiteral("Timer1"))->isActive());
}

namespace {
// Same 800-pixel screen as the other tests, with the language file path set.
TForm1::Options WithLanguageFile(const QString &path)
{
    TForm1::Options o = At(800);
    o.languageFile = path;
    return o;
}
} // namespace

// LanguageEngine is reached through static calls, so what one window loaded would stay for the
// next test unless it is reset here.
class LanguageStartTest : public MainWindowTest {
protected:
    void TearDown() override
    {
        LanguageEngine::Reset();
        MainWindowTest::TearDown();
    }
    // A fresh, empty folder, removed with the fixture. The missing-file test depends on comps.txt
    // not being in it.
    QTemporaryDir dir;
};

TEST_F(LanguageStartTest, MissingLanguageFileShowsItsError)
{
    TForm1 form(dialogs, WithLanguageFile(dir.filePath(QStringLiteral("comps.txt"))));
    // The language start-up finishes after the constructor returns, so the test waits, up to 3000
    // ms, for the start-up to end with a message recorded.
    ASSERT_TRUE(WaitForSignal(form.Language, &LanguageFlow::startUpFinished, [&] { return !dialogs.messages.isEmpty(); }, 3000));
    EXPECT_EQ(dialogs.messages[0].kind, Dialogs::Kind::Error);
    // Only the start of the text is fixed. The folders it lists depend on the machine.
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("comps.txt was not found. Looked in: ")));
    // A failed load adds no language and leaves the built-in label text.
    EXPECT_EQ(form.languageCombo->count(), 0);
    EXPECT_EQ(form.moduleLabel->text(), QStringLiteral("No Module"));
}

TEST_F(LanguageStartTest, BadLineIsReportedByNumber)
{
    QFile f(dir.filePath(QStringLiteral("comps.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%English\t0\t0\n=Form1\tRZ4M Loader\n&\tTTntLabel\tx\n");
    f.close();
    TForm1 form(dialogs, WithLanguageFile(f.fileName()));
    ASSERT_TRUE(WaitForSignal(form.Language, &LanguageFlow::startUpFinished, [&] { return !dialogs.messages.isEmpty(); }, 3000));
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("comps.txt, line 3: ")));
    EXPECT_EQ(form.languageCombo->count(), 0);
}

TEST_F(LanguageStartTest, ShippedLanguagesTranslateTheWindow)
{
    // RZ4M_SOURCE_DIR comes from the build and points at the source tree, so the file shipped with
    // the program is used.
    const QString shipped = QStringLiteral(RZ4M_SOURCE_DIR "/data/comps.txt");
    // The stored Language setting must select Russian at start-up without any user action.
    WriteSetting(QStringLiteral("Settings"), QStringLiteral("Language"), QStringLiteral("Russian"));
    TForm1 form(dialogs, WithLanguageFile(shipped));
    ASSERT_TRUE(WaitForSignal(form.Language, &LanguageFlow::startUpFinished, [&] { return form.languageCombo->count() > 0; }, 3000));
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_GE(form.languageCombo->count(), 3);
    EXPECT_EQ(form.languageCombo->currentData().toString(), QStringLiteral("Russian"));
    // The module label shows message 26 of the chosen language instead of "No Module".
    EXPECT_EQ(form.moduleLabel->text(), WideMess(26));
    EXPECT_TRUE(form.windowTitle().endsWith(QStringLiteral(" v1.21")));
    // Only a difference from the English text is checked, so the test does not depend on the exact
    // Russian wording.
    EXPECT_NE(form.saveButton->text(), QStringLiteral("Save"));
    EXPECT_NE(form.pageControl->tabText(TForm1::LogPageIndex), QStringLiteral("Log"));
}
TEST_F(LanguageStartTest, EveryComponentOfTheLanguageFileIsInTheWindow)
{
    TForm1 form(dialogs, WithLanguageFile(QStringLiteral(RZ4M_SOURCE_DIR "/data/comps.txt")));
    ASSERT_TRUE(WaitForSignal(form.Language, &LanguageFlow::startUpFinished, [&] { return form.languageCombo->count() > 0; }, 3000));
    int checked = 0;
    // Every component that any language lists for Form1 must be found in the window by name.
    for (const LanguageRecord &language : LanguageEngine::Languages())
        for (const FormRecord &f : language.Forms)
            if (f.Name == "Form1")
                for (const ComponentRecord &c : f.Components) {
                    EXPECT_NE(LanguageEngine::FindComponent(&form, QString::fromLatin1(c.Name)), nullptr)
                        << language.Name.constData() << ": " << c.Name.constData();
                    ++checked;
                }
    // Requiring more than 100 checks proves the loops visited records, so an empty or unparsed
    // file cannot pass.
    EXPECT_GT(checked, 100);
}

// A new user's first start: the data folder does not exist yet. It is made at start, so the
// language chosen then is kept for the next start.
TEST_F(LanguageStartTest, FirstStartMakesTheDataFolderAndKeepsTheChosenLanguage)
{
    // SetUp created the data folder. Removing it reproduces a first start where the folder does
    // not exist.
    QDir(GetDataFolder()).removeRecursively();
    {
        TForm1 form(dialogs, WithLanguageFile(QStringLiteral(RZ4M_SOURCE_DIR "/data/comps.txt")));
        ASSERT_TRUE(WaitForSignal(form.Language, &LanguageFlow::startUpFinished, [&] { return form.languageCombo->count() > 0; }, 3000));
        EXPECT_TRUE(QFileInfo(GetDataFolder()).isDir());
        form.languageCombo->setCurrentIndex(form.languageCombo->findData(QStringLiteral("Russian")));
        // Called directly after setting the combo, so the choice is stored without depending on a
        // user's selection.
        form.Language->LanguageChosen();
        // The streamed text is evaluated only when the check fails, that is, when messages is
        // non-empty, so messages[0] is never read from an empty list.
        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages[0].text.toStdString();
    }
    // Reset between the two windows so the second start reads the files again instead of reusing
    // the loaded languages.
    LanguageEngine::Reset();
    TForm1 again(dialogs, WithLanguageFile(QStringLiteral(RZ4M_SOURCE_DIR "/data/comps.txt")));
    ASSERT_TRUE(WaitForSignal(again.Language, &LanguageFlow::startUpFinished, [&] { return again.languageCombo->count() > 0; }, 3000));
    EXPECT_EQ(again.languageCombo->currentData().toString(), QStringLiteral("Russian"));
}

// Files found unusable at start are said once the chosen language is in place, each with its
// path; Settings.ini that is not text is not rewritten.
TEST_F(LanguageStartTest, UnusableFilesAreSaidInTheChosenLanguage)
{
    // The explicit length keeps the embedded zero bytes. Built from the literal alone, the array
    // would end at the first zero.
    const QByteArray binary("[Settings]\r\nLanguage=Russian\0\0\x01", 30);
    {
        QFile f(SettingsFilePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(binary);
    }
    TForm1 form(dialogs, WithLanguageFile(QStringLiteral(RZ4M_SOURCE_DIR "/data/comps.txt")));
    ASSERT_TRUE(WaitForSignal(form.Language, &LanguageFlow::startUpFinished, [&] { return !dialogs.messages.isEmpty(); }, 3000));
    // Exactly one message: the unreadable settings file. It is worded in the chosen language and
    // names its path with native separators.
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text,
              WideMess(SettingsUnreadableMessage).arg(QDir::toNativeSeparators(SettingsFilePath())));
    QFile f(SettingsFilePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file must still hold exactly the bytes written above.
    EXPECT_EQ(f.readAll(), binary);
}

// A language file that is not the installed one is named on the Log page (and in the log).
TEST_F(LanguageStartTest, LogPageNamesTheLanguageFileInUse)
{
    const QString shipped = QStringLiteral(RZ4M_SOURCE_DIR "/data/comps.txt");
    TForm1 form(dialogs, WithLanguageFile(shipped));
    ASSERT_TRUE(WaitForSignal(form.Language, &LanguageFlow::startUpFinished, [&] { return form.languageCombo->count() > 0; }, 3000));
    const QString log = form.Log->traceMemo->toPlainText();
    // The second argument is left empty and the last character dropped. The check then matches the
    // note's wording and absolute path, whatever follows it in the memo.
    EXPECT_TRUE(log.contains(WideMess(DataFileInUseNote).arg(QDir::toNativeSeparators(QFileInfo(shipped).absoluteFilePath()), "")
                                 .chopped(1)))
        << log.toStdString();
}
