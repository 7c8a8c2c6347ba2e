// The main window with a programming base and two modules in its reach, no module plugged in.
#include "LoaderFixture.h"
#include "MessageNumbers.h"
#include "ModuleStack.h"
#include "LanguageEngine.h"

#include "PageControl.h"
#include "ReadOut.h"
#include "BaseLinkFlow.h"
#include "ConnectionSupervision.h"
#include "ParameterTrees.h"
#include "SignalWait.h"
#include "VirtualBase.h"

#include <QLabel>
#include <QPushButton>

class BaseWindowTest : public LoaderTest {
protected:
    // Until the link through the base is the one in use: the scan's choice makes it so.
    static bool WaitUntilModuleChosen(TForm1 &form)
    {
        return WaitForSignal(&form.BaseFlow->state(), &BaseLinkState::moduleSelectedChanged,
                            [&form] { return form.Links->Active() == &form.Stack->BaseModule; }, 10000);
    }
};

TEST_F(BaseWindowTest, ScanAsksWhichModuleThenReadsAndSavesThroughTheBase)
{
    Dialogs.moduleAnswers = {1};
    // Without the change list (SafeWriteTest has it), "Save" writes the whole map as it stands.
    WriteSetting(QStringLiteral("Settings"), QStringLiteral("PreviewBeforeWrite"), QStringLiteral("0"));
    TForm1 &form = StartWithBase();
    ASSERT_NE(Base, nullptr);
    ASSERT_TRUE(WaitForSignal(form.BaseFlow, &BaseLinkFlow::scanButtonShown, [&] { return form.scanBaseButton->isVisible(); }, 5000)) << "the scan is offered";
    EXPECT_TRUE(form.BaseHintLabel->isVisible()) << "and the start screen says how to find modules";
    form.scanBaseButton->click();
    ASSERT_TRUE(WaitUntil([&] { return !Dialogs.moduleChoices.isEmpty(); }, 10000));
    EXPECT_EQ(Dialogs.moduleChoices.first().size(), 2);
    ASSERT_TRUE(WaitUntilModuleChosen(form));
    ASSERT_TRUE(WaitForReadingEnd(20000));
    EXPECT_TRUE(Dialogs.messages.isEmpty()) << Dialogs.messages.value(0).text.toStdString();
    // The chosen module's values arrived in the map.
    VirtualModule *chosen = Base->Modules()[1].Module.get();
    int matched = 0, filled = 0;
    for (int i = 0; i < TFnMap::Size; ++i) {
        const TFnMapEntry &e = form.Trees->FnMap()[i];
        if (e.Fn != 0 && e.Fn != 0xFF) {
            ++filled;
            matched += e.Value == chosen->FunctionValue(e.Fn);
        }
    }
    EXPECT_GT(filled, 0);
    EXPECT_EQ(matched, filled);
    EXPECT_TRUE(form.pageControl->isVisible());

    const int writesBefore = Base->FunctionWrites();
    const qsizetype shown = Dialogs.progress.size();
    form.saveButton->click();
    ASSERT_TRUE(WaitUntil([&] { return Dialogs.progress.size() >= shown + 2 && !Dialogs.progressVisible
                                       && !form.Connection->readingMonitorTimer->isActive(); }, 30000));
    EXPECT_GT(Base->FunctionWrites(), writesBefore);
    // The only box: the check of the reading after the write.
    ASSERT_TRUE(WaitUntil([&] { return !Dialogs.messages.isEmpty(); }, 3000));
    EXPECT_EQ(Dialogs.messages.size(), 1);
    EXPECT_EQ(Dialogs.messages[0].kind, Dialogs::Kind::Information) << Dialogs.messages[0].text.toStdString();
    EXPECT_TRUE(form.pageControl->isVisible());

    // A new scan: the old module's settings stay in view but take no edits until the new
    // reading has ended.
    ASSERT_TRUE(WaitUntil([&] { return !form.Links->ActiveReadingRuns() && !form.ReadOut->ReadOutActive(); }, 20000));
    Dialogs.moduleAnswers = {0};
    form.scanBaseButton->click();
    EXPECT_FALSE(form.pageControl->isEnabled());
    EXPECT_FALSE(form.saveButton->isEnabled());
    ASSERT_TRUE(WaitUntil([&] { return Dialogs.moduleChoices.size() == 2; }, 10000));
    ASSERT_TRUE(WaitForSignal(form.Connection, &ConnectionSupervisor::readingSucceeded, [&] { return form.pageControl->isEnabled(); }, 20000));
    EXPECT_TRUE(form.saveButton->isEnabled());
}

TEST_F(BaseWindowTest, CancelledChoiceAfterARescanDropsTheSettingsReadBefore)
{
    Dialogs.moduleAnswers = {1};
    // Without the change list (SafeWriteTest has it), "Save" writes the whole map as it stands.
    WriteSetting(QStringLiteral("Settings"), QStringLiteral("PreviewBeforeWrite"), QStringLiteral("0"));
    TForm1 &form = StartWithBase();
    ASSERT_TRUE(WaitForSignal(form.BaseFlow, &BaseLinkFlow::scanButtonShown, [&] { return form.scanBaseButton->isVisible(); }, 5000));
    form.scanBaseButton->click();
    ASSERT_TRUE(WaitUntilModuleChosen(form));
    ASSERT_TRUE(WaitForReadingEnd(20000));
    ASSERT_TRUE(WaitUntil([&] { return !form.Links->ActiveReadingRuns() && !form.ReadOut->ReadOutActive(); }, 20000));
    ASSERT_TRUE(form.pageControl->isVisible());

    // Rescan, then Cancel: no module is addressed, so the old settings must not stay on screen
    // (disabled or editable) waiting for a "Save" that would go to whichever module comes next.
    Dialogs.moduleAnswers = {-1};
    form.scanBaseButton->click();
    ASSERT_TRUE(WaitUntil([&] { return Dialogs.moduleChoices.size() == 2; }, 10000));
    ASSERT_TRUE(WaitUntil([&] { return !form.pageControl->isVisible(); }, 3000));
    EXPECT_FALSE(form.saveButton->isVisible());
    EXPECT_FALSE(form.defaultsButton->isVisible());
    EXPECT_FALSE(form.Trees->TreeLoaded());
    EXPECT_NE(form.Links->Active(), &form.Stack->BaseModule);
    EXPECT_EQ(form.moduleLabel->text(), WideMess(26));
    EXPECT_TRUE(form.scanBaseButton->isVisible()) << "a new scan stays on offer";
    EXPECT_TRUE(form.BaseHintLabel->isVisible());

    // The next scan reads the chosen module and gives editable settings again.
    const qsizetype shown = Dialogs.progress.size();
    Dialogs.moduleAnswers = {0};
    form.scanBaseButton->click();
    ASSERT_TRUE(WaitUntil([&] { return Dialogs.progress.size() >= shown + 2 && !Dialogs.progressVisible; }, 30000));
    ASSERT_TRUE(WaitForSignal(form.Connection, &ConnectionSupervisor::readingSucceeded, [&] { return form.pageControl->isVisible() && form.pageControl->isEnabled(); }, 20000));
    EXPECT_TRUE(form.saveButton->isEnabled());
}

// A module plugged in directly wins over the base: the scan and its hint go, and come back
// together once that module is unplugged with the base still there.
// A base that falls silent during the scan: the window stops pinging, hides "Scaning for
// bases...", says where and why, and a new scan stays on offer.
TEST_F(BaseWindowTest, BaseSilentDuringTheScanIsToldAndTheScanEnds)
{
    TForm1 &form = StartWithBase();
    ASSERT_TRUE(WaitForSignal(form.BaseFlow, &BaseLinkFlow::scanButtonShown, [&] { return form.scanBaseButton->isVisible(); }, 5000));
    Base->Faults().Silent = true;
    form.scanBaseButton->click();
    EXPECT_TRUE(form.scanningLabel->isVisible());
    ASSERT_TRUE(WaitUntil([&] { return !Dialogs.messages.isEmpty(); }, 12000));
    const QString text = Dialogs.messages[0].text;
    for (const QString &words : {WideMess(StepBaseScanMessage), WideMess(CauseBaseSilentMessage).arg(5),
                                 WideMess(ReadingChangedNothingMessage)})
        EXPECT_TRUE(text.contains(words)) << text.toStdString();
    EXPECT_FALSE(form.scanningLabel->isVisible());
    EXPECT_FALSE(form.BaseFlow->RZ4MPingTimer.isActive());
    EXPECT_TRUE(form.scanBaseButton->isVisible());
    EXPECT_TRUE(Dialogs.moduleChoices.isEmpty());
}

TEST_F(BaseWindowTest, ModulePluggedInDirectlyHidesTheScanAndItsHintUntilUnplugged)
{
    TForm1 &form = StartWithBase();
    ASSERT_TRUE(WaitForSignal(form.BaseFlow, &BaseLinkFlow::scanButtonShown, [&] { return form.scanBaseButton->isVisible(); }, 5000));
    ASSERT_FALSE(form.BaseHintLabel->isHidden());
    VirtualModule direct(ModuleProfile{});
    SimBus::Instance().Plug(&direct);
    ASSERT_TRUE(WaitForSignal(*form.Device, &TRZ4M::connectedChanged, [&] { return form.Links->Active() == &form.Stack->DirectModule; }, 5000));
    ASSERT_TRUE(WaitForReadingEnd());
    EXPECT_TRUE(form.scanBaseButton->isHidden());
    EXPECT_TRUE(form.BaseHintLabel->isHidden());
    EXPECT_FALSE(form.BaseFlow->RZ4MPingTimer.isActive());

    SimBus::Instance().Unplug(&direct);
    ASSERT_TRUE(WaitForSignal(*form.Device, &TRZ4M::connectedChanged, [&] { return !form.Links->Active(); }, 5000));
    EXPECT_FALSE(form.scanBaseButton->isHidden());
    EXPECT_FALSE(form.BaseHintLabel->isHidden());
}
