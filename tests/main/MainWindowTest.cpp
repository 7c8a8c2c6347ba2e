// The main window's frame: its named parts, its timers, the access modes and closing.
#include "AppSettings.h"
#include "Main.h"
#include "LogPage.h"
#include "PageControl.h"
#include "ScriptedDialogs.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <gtest/gtest.h>

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(GetDataFolder());
        QFile::remove(SettingsFilePath());
    }
    void TearDown() override { QFile::remove(SettingsFilePath()); }
    ScriptedDialogs dialogs;
};

TEST_F(MainWindowTest, EveryNamedPartExists)
{
    TForm1 form(dialogs, {800});
    EXPECT_EQ(form.objectName(), QStringLiteral("Form1"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("RZ4M Loader"));
    EXPECT_EQ(form.size(), QSize(527, 733));
    const char *names[] = {"PC1",        "TntTabSheet1", "TntTabSheet2", "TntTabSheet3", "TntTabSheet4",
                           "TntTabSheet5", "ComboBox6",  "Button1",      "Button11",     "TntButton21",
                           "TntLabel2",  "TntLabel65",   "TntLabel68",   "TntLabel78",   "TntLabel3",
                           "VrUserLed34", "VrUserLed40", "VrUserLed41",  "VrUserLed42",  "Memo1",
                           "CheckBox1",  "CheckBox12",   "TntButton19",  "TntButton20",  "TntCheckBox27",
                           "VrLevelBar1", "Label31",     "Label33",      "TntLabel66",   "TntLabel67"};
    for (const char *name : names)
        EXPECT_EQ(form.findChildren<QWidget *>(QString::fromLatin1(name)).size(), 1) << name;
    for (int n = 1; n <= 30; ++n)
        EXPECT_NE(form.findChild<QWidget *>(QStringLiteral("VrUserLed%1").arg(n)), nullptr) << n;
    EXPECT_EQ(form.TntLabel2->text(), QStringLiteral("No Module"));
    EXPECT_EQ(form.PC1->count(), 5);
    EXPECT_EQ(form.PC1->tabText(1), QStringLiteral("Alarm system settings"));
}

TEST_F(MainWindowTest, TimersOfTheTimerTable)
{
    TForm1 form(dialogs, {800});
    struct Row {
        const char *name;
        int interval;
        bool singleShot, activeAtStart;
    };
    const Row table[] = {
        {"Timer1", 200, false, true},        {"Timer2", 1, true, false},        {"Timer3", 100, true, true},
        {"Timer4", 100, false, false},       {"Timer5", 100, false, false},     {"NuskTimer", 10, true, false},
        {"NuskaitymoKlaidosTimer", 3000, false, false}, {"RZ4MPingTimer", 1000, false, false},
        {"RZ4MTimeOutTimer", 3000, false, false}, {"TimeOutTimer", 1000, false, false},
        {"BaseSelectTimer", 1, true, false}, {"ApplyParamsTimer", 1, true, false},
    };
    for (const Row &r : table) {
        const auto timers = form.findChildren<QTimer *>(QString::fromLatin1(r.name));
        ASSERT_EQ(timers.size(), 1) << r.name;
        EXPECT_EQ(timers[0]->interval(), r.interval) << r.name;
        EXPECT_EQ(timers[0]->isSingleShot(), r.singleShot) << r.name;
        EXPECT_EQ(timers[0]->isActive(), r.activeAtStart) << r.name;
    }
    const auto update = form.findChildren<QTimer *>(QStringLiteral("UpdateCheckTimer"));
    ASSERT_EQ(update.size(), 1);
    EXPECT_EQ(update[0]->interval(), 1);
    EXPECT_TRUE(update[0]->isSingleShot());
}

TEST_F(MainWindowTest, WithoutCodeTheLogIsHiddenAndPagesWaitForAModule)
{
    TForm1 form(dialogs, {800});
    form.show();
    EXPECT_TRUE(form.Restricted);
    EXPECT_FALSE(form.PC1->isTabVisible(TForm1::LogPageIndex));
    EXPECT_FALSE(form.PC1->isTabVisible(TForm1::EngineStartPage));
    EXPECT_FALSE(form.PC1->isVisible());
    EXPECT_FALSE(form.Button1->isVisible());
    EXPECT_FALSE(form.Button11->isVisible());
    EXPECT_TRUE(form.Panel3->isVisible()) << "the start picture shows instead";
    EXPECT_EQ(form.PC1->currentIndex(), TForm1::CarPage);
}

struct ModeCase {
    int code;
    bool logTab, pagesShown;
};
class AccessModeTest : public MainWindowTest, public ::testing::WithParamInterface<ModeCase> {};
TEST_P(AccessModeTest, CodeInSettingsOpensWhatItShould)
{
    WriteSetting(QStringLiteral("Settings"), QStringLiteral("Code"), QString::number(GetParam().code));
    TForm1 form(dialogs, {800});
    form.show();
    EXPECT_EQ(form.PC1->isTabVisible(TForm1::LogPageIndex), GetParam().logTab);
    EXPECT_EQ(form.PC1->isVisible(), GetParam().pagesShown);
    EXPECT_EQ(form.Button1->isVisible(), GetParam().pagesShown);
}
INSTANTIATE_TEST_SUITE_P(Codes, AccessModeTest,
                         ::testing::Values(ModeCase{ServiceCode(), true, false},
                                           ModeCase{OpenPagesCode(), false, true},
                                           ModeCase{OpenServiceCode(), true, true}),
                         [](const auto &info) { return std::to_string(info.index); });

TEST_F(MainWindowTest, TraceReachesTheMemoOnlyInServiceModeOnItsPages)
{
    WriteSetting(QStringLiteral("Settings"), QStringLiteral("Code"), QString::number(OpenServiceCode()));
    TForm1 form(dialogs, {800});
    EXPECT_TRUE(form.TraceToMemoAllowed());
    form.PC1->setCurrentIndex(TForm1::SettingsPage);
    EXPECT_FALSE(form.TraceToMemoAllowed());
    form.PC1->setCurrentIndex(TForm1::LogPageIndex);
    EXPECT_TRUE(form.TraceToMemoAllowed());
}

TEST_F(MainWindowTest, TestingNumbersComeFromAndGoBackToSettings)
{
    WriteSetting(QStringLiteral("Settings"), QStringLiteral("Code"), QString::number(TestingCode()));
    WriteSetting(QStringLiteral("Settings"), QStringLiteral("PhoneNumber1"), QStringLiteral("37061234567"));
    WriteSetting(QStringLiteral("Settings"), QStringLiteral("PhoneNumber2"), QStringLiteral("123"));
    {
        TForm1 form(dialogs, {800});
        form.show();
        EXPECT_TRUE(form.Restricted);
        EXPECT_TRUE(form.PC1->isTabVisible(TForm1::LogPageIndex));
        EXPECT_TRUE(form.Log->TestingPanel->isVisibleTo(form.Log));
        ASSERT_EQ(form.Log->ListBox1->count(), 1) << "only numbers of 11 characters";
        form.Log->Edit1->setText(QStringLiteral("37069999999"));
        form.Log->Button3->click();
        form.close();
    }
    EXPECT_EQ(ReadSetting(QStringLiteral("Settings"), QStringLiteral("PhoneNumber2"), {}), QStringLiteral("37069999999"));
    EXPECT_EQ(ReadSetting(QStringLiteral("Settings"), QStringLiteral("PhoneNumber3"), QStringLiteral("x")), QString());
}

TEST_F(MainWindowTest, SmallScreenScrolls)
{
    TForm1 form(dialogs, {699});
    EXPECT_EQ(form.size(), QSize(547, 549));
    EXPECT_EQ(form.Scroll->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(form.Content->minimumHeight(), 660);
}

TEST_F(MainWindowTest, ClosingStopsTheLampTimer)
{
    TForm1 form(dialogs, {800});
    form.show();
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(form.Timer(QStringLiteral("Timer1"))->isActive());
}
