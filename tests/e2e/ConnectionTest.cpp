// The main window against the virtual module: connecting, the firmware gate, the USB password,
// the reading and its monitor, lamps from state blocks, the lost module and closing.
#include "LoaderFixture.h"

#include "AccessModes.h"
#include "LanguageFlow.h"
#include "MessageNumbers.h"
#include "LedWidget.h"
#include "LogPage.h"
#include "PageControl.h"
#include "CarPageView.h"
#include "CarSelection.h"
#include "EngineStartPage.h"
#include "ParamTreeModel.h"
#include "ParamTreeView.h"
#include "ParameterTrees.h"
#include "SettingsPages.h"
#include "ProgressDialog.h"
#include "SignalWait.h"

#include <QCheckBox>
#include <QTest>
#include <QElapsedTimer>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include "PrintableParam.h"

TEST_F(LoaderTest, ReadsTheModuleWithTheProgressDialogAndShowsThePages)
{
    TForm1 &form = Start();
    ASSERT_TRUE(WaitForSignal(*form.Device, &TRZ4M::connectedChanged, [&] { return form.Device->isConnected(); }, 3000));
    EXPECT_EQ(form.moduleLabel->text(), form.Device->productName() + QStringLiteral(" SN:") + form.Device->serialNumber());
    ASSERT_TRUE(WaitForReadingEnd());
    EXPECT_TRUE(Dialogs.messages.isEmpty()) << Dialogs.messages.value(0).text.toStdString();
    EXPECT_EQ(Dialogs.progress.first(), true);
    EXPECT_EQ(form.Progress->findChild<QLabel *>(QStringLiteral("TitleLabel"))->text(), WideMess(41));
    EXPECT_TRUE(form.pageControl->isVisible());
    EXPECT_TRUE(form.saveButton->isVisible());
    EXPECT_TRUE(form.defaultsButton->isVisible());
    EXPECT_TRUE(form.Trees->TreeLoaded());
    EXPECT_TRUE(form.isEnabled());
    // The other pages got their part of the reading.
    EXPECT_EQ(form.Car->ModuleProgramList().size(), Module->Profile().Programs.size());
    if (!Module->Profile().EngineStart.empty()) {
        EXPECT_TRUE(WaitForSignal(form.EngineStart, &EngineStartPage::tabVisibilityChanged, [&] { return form.pageControl->isTabVisible(TForm1::EngineStartPageIndex); }, 3000));
    }
}

// "Save" and "Set default" write what the trees describe: with no description there is nothing.
struct DescriptionCase {
    const char *name;
    const char *functionsFile;
    bool buttonsEnabled;
};
void PrintTo(const DescriptionCase &c, std::ostream *os)
{
    *os << c.name;
}
class DescriptionButtonsTest : public LoaderTest, public ::testing::WithParamInterface<DescriptionCase> {};
TEST_P(DescriptionButtonsTest, SaveAndSetDefaultNeedADescription)
{
    FunctionsFile = QString::fromUtf8(GetParam().functionsFile);
    TForm1 &form = Start();
    ASSERT_TRUE(WaitForReadingEnd());
    ASSERT_TRUE(form.saveButton->isVisible());
    EXPECT_TRUE(form.pageControl->isEnabled());
    EXPECT_EQ(form.saveButton->isEnabled(), GetParam().buttonsEnabled);
    EXPECT_EQ(form.defaultsButton->isEnabled(), GetParam().buttonsEnabled);
    // Read again: still the same.
    form.Connection->StartReadAll();
    ASSERT_TRUE(WaitUntil([&] { return Dialogs.progress.size() >= 4 && !Dialogs.progressVisible; }, 15000));
    EXPECT_EQ(form.saveButton->isEnabled(), GetParam().buttonsEnabled);
    EXPECT_EQ(form.defaultsButton->isEnabled(), GetParam().buttonsEnabled);
}
INSTANTIATE_TEST_SUITE_P(
    Files, DescriptionButtonsTest,
    ::testing::Values(DescriptionCase{"Present", RZ4M_SOURCE_DIR "/data/Functions.csv", true},
                      DescriptionCase{"Missing", RZ4M_SOURCE_DIR "/data/no-such-Functions.csv", false}),
    [](const auto &info) { return std::string(info.param.name); });

struct ProductStringGateCase {
    const char *product;
    bool read;
};
void PrintTo(const ProductStringGateCase &c, std::ostream *os)
{
    *os << PrintableParam(c.product);
}
class FirmwareGateTest : public LoaderTest, public ::testing::WithParamInterface<ProductStringGateCase> {};
TEST_P(FirmwareGateTest, OnlyVersionsAbove602AreRead)
{
    TForm1 &form = Start([](ModuleProfile &p) { p.Product = QString::fromLatin1(GetParam().product); });
    ASSERT_TRUE(WaitForSignal(*form.Device, &TRZ4M::connectedChanged, [&] { return form.Device->isConnected(); }, 3000));
    EXPECT_TRUE(form.moduleLabel->text().startsWith(QString::fromLatin1(GetParam().product)));
    EXPECT_EQ(form.tooOldLabel->isVisible(), !GetParam().read);
    if (GetParam().read) {
        EXPECT_TRUE(WaitForReadingEnd());
    } else {
        PumpedSleep(300);
        EXPECT_FALSE(form.Connection->connectReadTimer->isActive());
        EXPECT_TRUE(Dialogs.progress.isEmpty()) << "nothing is read";
        EXPECT_EQ(Module->RequestCount(), 0);
    }
}
INSTANTIATE_TEST_SUITE_P(Versions, FirmwareGateTest,
                         ::testing::Values(ProductStringGateCase{"RZ4M v6.02", false}, ProductStringGateCase{"RZ4M v6.03", true}),
                         [](const auto &info) { return info.param.read ? "603" : "602"; });

TEST_F(LoaderTest, PasswordIsAskedAsLongAsTheModuleWantsIt)
{
    // Two wrong answers, then the right one: three questions.
    Dialogs.textAnswers = {QStringLiteral("wrong1"), QStringLiteral("wrong2"), QStringLiteral("secret")};
    TForm1 &form = Start([](ModuleProfile &p) { p.UsbPassword = "secret"; });
    ASSERT_TRUE(WaitForReadingEnd());
    ASSERT_EQ(Dialogs.textQuestions.size(), 3);
    EXPECT_EQ(Dialogs.textQuestions[0].first, WideMess(64));
    EXPECT_EQ(Dialogs.textQuestions[0].second, WideMess(65));
    // Asked again, the question says that the password was wrong.
    EXPECT_EQ(Dialogs.textQuestions[1].second, WideMess(WrongPasswordMessage) + "\n" + WideMess(65));
    EXPECT_TRUE(Module->PasswordAccepted());
    EXPECT_TRUE(form.pageControl->isVisible());
}

TEST_F(LoaderTest, CancelledPasswordLeavesTheSettingsHidden)
{
    TForm1 &form = Start([](ModuleProfile &p) { p.UsbPassword = "secret"; });
    ASSERT_TRUE(WaitUntil([&] { return !Dialogs.textQuestions.isEmpty(); }, 5000));
    PumpedSleep(300);
    EXPECT_EQ(Dialogs.textQuestions.size(), 1);
    EXPECT_FALSE(form.pageControl->isVisible());
    EXPECT_TRUE(Dialogs.progress.isEmpty());
    EXPECT_TRUE(form.isEnabled());
    // The window offers to enter it again, without re-plugging the module, and says so in place
    // of the connect prompt.
    ASSERT_TRUE(form.PasswordButton->isVisibleTo(&form));
    const auto *prompt = form.findChild<QLabel *>(QStringLiteral("PasswordPromptLabel"));
    ASSERT_NE(prompt, nullptr);
    EXPECT_TRUE(prompt->isVisibleTo(&form));
    EXPECT_EQ(prompt->text(), WideMess(PasswordPromptMessage));
    EXPECT_FALSE(prompt->text().isEmpty());
    EXPECT_FALSE(form.ConnectPromptLabel->isVisibleTo(&form));
    Dialogs.textAnswers = {QStringLiteral("secret")};
    form.PasswordButton->click();
    ASSERT_TRUE(WaitForReadingEnd());
    EXPECT_EQ(Dialogs.textQuestions.size(), 2);
    EXPECT_TRUE(Module->PasswordAccepted());
    EXPECT_FALSE(form.PasswordButton->isVisibleTo(&form));
    EXPECT_FALSE(prompt->isVisibleTo(&form));
    EXPECT_TRUE(form.ConnectPromptLabel->isVisibleTo(&form));
}

TEST_F(LoaderTest, UncheckedReadOnConnectReadsNothing)
{
    TForm1 &form = Start(nullptr, [](TForm1 &f) { f.Log->readCanOnConnectCheck->setChecked(false); });
    ASSERT_TRUE(WaitForSignal(*form.Device, &TRZ4M::connectedChanged, [&] { return form.Device->isConnected(); }, 3000));
    PumpedSleep(300);
    EXPECT_TRUE(Dialogs.progress.isEmpty());
    EXPECT_FALSE(form.pageControl->isVisible());
}

TEST_F(LoaderTest, SilentModuleEndsTheReadingWithMessage33)
{
    TForm1 &form = Start([](ModuleProfile &p) { p.Faults.SilentAfterRequests = 3; });
    // A send to a silent module waits for it without end, inside the reading; the person reads
    // the message and pulls the plug, which ends that wait.
    QTimer unplug;
    QObject::connect(&unplug, &QTimer::timeout, [&] {
        if (!Dialogs.messages.isEmpty() && Module->IsPlugged())
            SimBus::Instance().Unplug(Module);
    });
    unplug.start(50);
    ASSERT_TRUE(WaitUntil([&] { return !Dialogs.messages.isEmpty() && !form.Device->isConnected(); }, 15000));
    EXPECT_EQ(Dialogs.messages[0].kind, Dialogs::Kind::Error);
    // Which step, what happened there, and that nothing in the module changed.
    const QString text = Dialogs.messages[0].text;
    EXPECT_TRUE(text.startsWith(WideMess(33) + u'\n')) << text.toStdString();
    EXPECT_TRUE(text.contains(WideMess(StepListPageMessage).section(u'%', 0, 0))) << text.toStdString();
    EXPECT_TRUE(text.contains(WideMess(CauseSilentMessage).arg(5))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(WideMess(ReadingChangedNothingMessage))) << text.toStdString();
    EXPECT_EQ(Dialogs.messages[0].title, WideMess(34));
    EXPECT_FALSE(Dialogs.progressVisible);
    EXPECT_FALSE(form.pageControl->isVisible());
    EXPECT_FALSE(form.Connection->readingMonitorTimer->isActive());
    EXPECT_EQ(Dialogs.messages.size(), 1);
}

// The module's own settings messages end a reading they cut into; the loader reads once more,
// and says so only when that reading meets one too.
struct OwnMessagesCase {
    const char *name;
    int messagesAtRequest;   // -1: none at a request
    int intervalMs;          // 0: none on its clock
    bool read;
};
void PrintTo(const OwnMessagesCase &c, std::ostream *os)
{
    *os << c.name;
}

class OwnMessagesInAReading : public LoaderTest, public ::testing::WithParamInterface<OwnMessagesCase> {};

TEST_P(OwnMessagesInAReading, AreReadAgainOnce)
{
    const OwnMessagesCase c = GetParam();
    TForm1 &form = Start([&c](ModuleProfile &p) {
        p.Faults.MessagesAtRequest = c.messagesAtRequest;
        if (c.intervalMs > 0)
            p.SettingsDelayMs = p.SettingsIntervalMs = c.intervalMs;
    });
    ASSERT_TRUE(WaitForReadingEnd(30000));
    int readings = 0;   // each starts with the first page of the function list
    for (const QByteArray &r : Module->Received())
        readings += r.size() > 4 && quint8(r[1]) == 0x10 && quint8(r[3]) == 0x39 && r[4] == 0;
    EXPECT_EQ(readings, 2);
    EXPECT_EQ(form.pageControl->isVisible(), c.read);
    if (c.read) {
        EXPECT_TRUE(Dialogs.messages.isEmpty()) << Dialogs.messages.value(0).text.toStdString();
    } else {
        ASSERT_EQ(Dialogs.messages.size(), 1);
        // The cause of the second reading's end, then that the module spoke into both.
        EXPECT_TRUE(Dialogs.messages[0].text.contains(WideMess(CauseOwnMessageMessage))) << Dialogs.messages[0].text.toStdString();
        EXPECT_TRUE(Dialogs.messages[0].text.endsWith(WideMess(ReadingInterruptedMessage))) << Dialogs.messages[0].text.toStdString();
    }
}
INSTANTIATE_TEST_SUITE_P(
    Cases, OwnMessagesInAReading,
    ::testing::Values(OwnMessagesCase{"InTheSequence", 6, 0, true}, OwnMessagesCase{"InTheReadOut", 30, 0, true},
                      OwnMessagesCase{"InEveryReading", -1, 150, false}),
    [](const ::testing::TestParamInfo<OwnMessagesCase> &info) { return std::string(info.param.name); });

TEST_F(LoaderTest, StateBlocksLightTheLampsAndUnplugDarkensThem)
{
    TForm1 &form = Start([](ModuleProfile &p) {
        p.MC55iFlags = 0x41;
        p.TCPSR = 0xA203;
        p.Monitoring = true;
    });
    ASSERT_TRUE(WaitUntil([&] { return form.Log->Lamp(1)->isActive() && form.Log->Lamp(29)->isActive(); }, 5000));
    EXPECT_TRUE(form.Log->Lamp(2)->isActive());
    EXPECT_FALSE(form.Log->Lamp(3)->isActive());
    EXPECT_TRUE(form.Log->Lamp(24)->isActive());
    EXPECT_EQ(form.Log->signalLevelBar->position(), 10);
    EXPECT_TRUE(form.monitoringLamp->isActive());
    ASSERT_TRUE(WaitForReadingEnd());
    SimBus::Instance().Unplug(Module);
    ASSERT_TRUE(WaitForSignal(*form.Device, &TRZ4M::connectedChanged, [&] { return !form.Device->isConnected(); }, 3000));
    ASSERT_TRUE(WaitUntil([&] { return !form.Log->Lamp(1)->isActive(); }, 3000));
    EXPECT_FALSE(form.Log->Lamp(29)->isActive());
    EXPECT_FALSE(form.pageControl->isVisible());
    EXPECT_EQ(form.moduleLabel->text(), WideMess(26));
    EXPECT_FALSE(form.Trees->TreeLoaded());
}

// Zone polls follow the reading; their replies (byte 2 = 0x64) never light the Error lamp nor
// ask for the password.
TEST_F(LoaderTest, ZonePollFollowsTheReadingAndLeavesTheStatusLampsAlone)
{
    TForm1 &form = Start();
    ASSERT_TRUE(WaitForReadingEnd());
    Module->ClearReceived();
    // Looked at as each zone reply is handled, and at every turn of the wait.
    bool errorShown = false;
    const auto look = [&] {
        errorShown = errorShown || form.Log->Lamp(30)->isActive() || form.Device->moduleError() ||
                     form.Device->passwordRequired();
    };
    QObject::connect(form.Device, &TRZ4M::OnZoneStatus, form.Device, look);
    ASSERT_TRUE(WaitUntil([&] {
        look();
        int polls = 0;
        for (const QByteArray &r : Module->Received())
            if (r.size() > 2 && quint8(r[1]) == 0x40 && quint8(r[2]) == 0x25)
                ++polls;
        return polls >= 3;
    }, 8000)) << "zone polls once the tree holds the module's settings";
    EXPECT_FALSE(errorShown);
}

TEST_F(LoaderTest, AfterCloseNothingMoreIsWritten)
{
    TForm1 &form = Start();
    ASSERT_TRUE(WaitForReadingEnd());
    form.close();
    Module->ClearReceived();
    form.Device->SetFN_NN(0x10, 1);
    form.Device->GetZoneStatus();
    PumpedSleep(600);
    EXPECT_TRUE(Module->Received().isEmpty());
    EXPECT_FALSE(form.Connection->lampTimer->isActive());
}

TEST_F(LoaderTest, SaveWritesTheMapAndReadsAgain)
{
    // Without the change list (SafeWriteTest has it), "Save" writes the whole map as it stands.
    WriteSetting(QStringLiteral("Settings"), QStringLiteral("PreviewBeforeWrite"), QStringLiteral("0"));
    TForm1 &form = Start();
    ASSERT_TRUE(WaitForReadingEnd());
    Module->ClearReceived();
    const qsizetype shown = Dialogs.progress.size();
    form.saveButton->click();
    ASSERT_TRUE(WaitUntil([&] { return Dialogs.progress.size() >= shown + 4 && !Dialogs.progressVisible
                                       && !form.Connection->readingMonitorTimer->isActive(); }, 20000))
        << "the write's progress, then a new reading's";
    bool endMark = false;
    for (const QByteArray &r : Module->Received())
        endMark |= r.size() > 5 && quint8(r[1]) == 0x10 && quint8(r[3]) == 0x14 && quint8(r[4]) == 0x11;
    EXPECT_TRUE(endMark) << "function 0x11 := 1 ends the write";
    EXPECT_TRUE(form.pageControl->isVisible());
    EXPECT_TRUE(form.isEnabled());
    // The only box: the check of the reading after the write.
    ASSERT_TRUE(WaitUntil([&] { return !Dialogs.messages.isEmpty(); }, 3000));
    EXPECT_EQ(Dialogs.messages.size(), 1);
    EXPECT_EQ(Dialogs.messages[0].kind, Dialogs::Kind::Information) << Dialogs.messages[0].text.toStdString();
}

// The module pulled out in the middle of the reading or of "Save": one error box that says it
// was disconnected, within a second of the unplug, and the window usable again.
class UnplugInWindow : public LoaderTest, public ::testing::WithParamInterface<bool> {};

TEST_P(UnplugInWindow, SaysTheModuleWasDisconnected)
{
    const bool duringWrite = GetParam();
    // Straight to the write, without the change list before it.
    WriteSetting(QStringLiteral("Settings"), QStringLiteral("PreviewBeforeWrite"), QStringLiteral("0"));
    QElapsedTimer sinceUnplug;
    TForm1 &form = Start([&](ModuleProfile &p) {
        QObject::connect(Module, &VirtualModule::FaultStruck, [&] { sinceUnplug.start(); });
        if (!duringWrite)
            p.Faults.UnplugAfterRequests = 5;
    });
    if (duringWrite) {
        ASSERT_TRUE(WaitForReadingEnd());
        ASSERT_TRUE(Dialogs.messages.isEmpty());
        Module->Faults().UnplugAfterRequests = Module->RequestCount() + 3;
        form.saveButton->click();
    }
    ASSERT_TRUE(WaitUntil([&] { return !Dialogs.messages.isEmpty(); }, 15000));
    ASSERT_TRUE(sinceUnplug.isValid());
    EXPECT_LT(sinceUnplug.elapsed(), 1000);
    // A write also says how far it got.
    EXPECT_TRUE(Dialogs.messages[0].text.startsWith(WideMess(ModuleDisconnectedMessage)));
    EXPECT_EQ(Dialogs.messages[0].kind, Dialogs::Kind::Error);
    ASSERT_TRUE(WaitUntil([&] { return !Dialogs.progressVisible && form.isEnabled(); }, 2000));
    EXPECT_FALSE(form.pageControl->isVisible());
    EXPECT_EQ(Dialogs.messages.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Loader, UnplugInWindow, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "DuringSave" : "DuringReading"; });

TEST_F(LoaderTest, ReadSettingsButtonReadsAgain)
{
    TForm1 &form = Start();
    ASSERT_TRUE(WaitForReadingEnd());
    // The module sends its own messages once the loader has been quiet a while after a reading;
    // arriving inside the next reading they would fail it. The engine-start message comes first.
    ASSERT_FALSE(Module->Profile().EngineStart.empty());
    ASSERT_TRUE(WaitForSignal(form.EngineStart, &EngineStartPage::tabVisibilityChanged, [&] { return form.pageControl->isTabVisible(TForm1::EngineStartPageIndex); }, 5000));
    const qsizetype shown = Dialogs.progress.size();
    form.Log->readSettingsButton->click();
    ASSERT_TRUE(WaitUntil([&] { return Dialogs.progress.size() >= shown + 2 && !Dialogs.progressVisible; }, 15000));
    EXPECT_TRUE(Dialogs.messages.isEmpty());
}

TEST_F(LoaderTest, LanguageSwitchKeepsTheModuleOnTheStatusLine)
{
    TForm1 &form = Start();
    ASSERT_TRUE(WaitForReadingEnd());
    const QString identity = form.moduleLabel->text();
    const QString englishTab = form.pageControl->tabText(TForm1::SettingsPageIndex);
    form.languageCombo->setCurrentIndex(form.languageCombo->findData(QStringLiteral("Russian")));
    form.Language->LanguageChosen(false);
    EXPECT_NE(form.pageControl->tabText(TForm1::SettingsPageIndex), englishTab);
    EXPECT_EQ(form.moduleLabel->text(), identity);
    EXPECT_EQ(ReadSetting(QStringLiteral("Settings"), QStringLiteral("Language"), {}), QStringLiteral("Russian"));
}

// Right after a reading nothing is edited, so nothing says "Edited, not saved"; an edit shows it
// with "Undo all edits", and that takes the window back to the module's reading.
TEST_F(LoaderTest, EditedLegendOnlyAfterAnEdit)
{
    TForm1 &form = Start();
    ASSERT_TRUE(WaitForReadingEnd());
    // The car page's deferred refresh has run and the window's queued steps after the reading.
    ASSERT_TRUE(WaitUntil([&] { return !form.Car->RefreshDue(); }, 3000));
    ASSERT_TRUE(RunWhatIsQueued());
    ASSERT_EQ(form.pageControl->currentIndex(), int(TForm1::CarPageIndex));
    ASSERT_TRUE(form.Car->View().CurrentRadioButton->isChecked());
    EXPECT_FALSE(form.Trees->AnyEdited());
    EXPECT_FALSE(form.SearchBar->editedLegend()->isVisible());
    EXPECT_FALSE(form.SearchBar->undoAllButton()->isVisible());

    ParamTreeModel model(*form.Trees, form.Trees->VT());
    ParamNode *siren = nullptr;
    form.Trees->VT().forEach([&](ParamNode *n) {
        if (!siren && n->isFunction() && n->Data.Number == 0x24)
            siren = n->child(0);
    });
    ASSERT_NE(siren, nullptr);
    ASSERT_TRUE(model.setData(model.indexOf(siren, 1), QStringLiteral("6"), Qt::EditRole));
    ASSERT_TRUE(WaitUntil([&] { return form.SearchBar->editedLegend()->isVisible(); }, 1000));
    EXPECT_TRUE(form.SearchBar->undoAllButton()->isVisible());
    form.SearchBar->undoAllButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return !form.SearchBar->editedLegend()->isVisible(); }, 1000));
    EXPECT_FALSE(form.Trees->AnyEdited());
}

// Pictures of every page after a reading, for a person to look at: RZ4M_SHOT_DIR=folder.
TEST_F(LoaderTest, PagePictures)
{
    const QString folder = qEnvironmentVariable("RZ4M_SHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "RZ4M_SHOT_DIR not set";
    WriteSetting(QStringLiteral("Settings"), QStringLiteral("Code"), QString::number(OpenServiceCode()));
    WriteSetting(QStringLiteral("Settings"), QStringLiteral("Language"), qEnvironmentVariable("RZ4M_SHOT_LANGUAGE", QStringLiteral("English")));
    TForm1 &form = Start([](ModuleProfile &p) {
        p.MC55iFlags = 0x5F;
        p.MC55iCR = 0x13;
        p.MC55iSR = 0x03;
        p.TCPSR = 0xB203;
    });
    ASSERT_TRUE(WaitForReadingEnd());
    // RZ4M_SHOT_SIZE (for example 1280x900) shows the window at that size.
    if (const QStringList size = qEnvironmentVariable("RZ4M_SHOT_SIZE").split(u'x'); size.size() == 2)
        form.resize(size[0].toInt(), size[1].toInt());
    PumpedSleep(1500); // a few trace lines
    for (int page = 0; page < form.pageControl->count(); ++page) {
        form.pageControl->setCurrentIndex(page);
        PumpedSleep(100);
        form.grab().save(QStringLiteral("%1/page%2.png").arg(folder).arg(page));
    }
    // An edit (the legend and "Undo all edits" appear) and a typed value out of range, in red.
    form.pageControl->setCurrentIndex(TForm1::SettingsPageIndex);
    ParamTreeView *tree = form.AlarmSettings->tree();
    ParamNode *siren = nullptr;
    form.Trees->VT().forEach([&](ParamNode *n) {
        if (!siren && n->isFunction() && n->Data.Number == 0x24)
            siren = n->child(0);
    });
    ASSERT_NE(siren, nullptr);
    ASSERT_TRUE(form.Trees->EditCell(siren, 1, QStringLiteral("6")));
    ASSERT_TRUE(tree->editNode(siren, 1));
    auto *spin = qobject_cast<ValueSpinBox *>(tree->paramDelegate()->activeEditor());
    ASSERT_NE(spin, nullptr);
    spin->selectAll();
    QTest::keyClicks(spin, "99");
    QTest::keyClick(spin, Qt::Key_Return);
    PumpedSleep(100); // a picture only: the refusal's box and the red editor are painted
    form.grab().save(QStringLiteral("%1/edited.png").arg(folder));
}

TEST_F(LoaderTest, ManualChoosersOfferTheSampleCarsThatFitTheModule)
{
    QFile::remove(GetDataFolder() + "CANDATA_FULL.csv");
    ASSERT_TRUE(QFile::copy(QStringLiteral(RZ4M_SOURCE_DIR "/data/CANDATA_FULL.csv"), GetDataFolder() + "CANDATA_FULL.csv"));
    TForm1 &form = Start();
    ASSERT_TRUE(WaitForReadingEnd());
    form.Car->View().ManualRadioButton->click();
    EXPECT_TRUE(WaitUntil([&] { return form.Car->View().MakeComboBox->count() > 0; }, 3000));
    EXPECT_GT(form.Car->View().YearComboBox->count(), 0);
    QFile::remove(GetDataFolder() + "CANDATA_FULL.csv");
}
