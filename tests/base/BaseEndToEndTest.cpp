// Reading and writing a module through the base: the base's reading sequence and the read-out,
// then "Save" and "Set default" over the base link, with the busy limit of the write.
#include "BaseRig.h"
#include "ConnectionWidgets.h"
#include "LanguageEngine.h"
#include "MessageNumbers.h"
#include "ModuleStack.h"
#include "ParameterTrees.h"
#include "TestSettingsWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The main window's flows through the base, built as the window builds them: the module stack
// with a stand-in window for supervision, and the base flow's signals on the window's widgets.
struct ThroughBase : BaseRig {
    ScriptedDialogs dialogs;
    QWidget window, pageControl, saveButton, defaultsButton;
    QLabel moduleLabel, pingTimeOutLabel, scanningLabel, tooOldLabel;
    QPushButton scanBaseButton;
    TParameterTrees trees;
    TestSettingsWindow settingsWindow;
    std::unique_ptr<ModuleStack> stack;
    TRZ4M *device = nullptr;
    BaseLinkFlow *flow = nullptr;
    ConnectionSupervisor *connection = nullptr;
    TWriteAll *writeAll = nullptr;
    int readAllStarts = 0;
    QList<bool> readOutResults;

    explicit ThroughBase(const QJsonArray &modules) : BaseRig(modules)
    {
        // The stack has a base component of its own.
        hf.reset();
        settingsWindow.startReading = [this] {
            ++readAllStarts;
            connection->StartReadAll();
        };
        auto view = std::make_unique<ConnectionWidgets>();
        view->window = &window;
        view->moduleLabel = &moduleLabel;
        view->pingTimeOutLabel = &pingTimeOutLabel;
        view->tooOldLabel = &tooOldLabel;
        view->scanBaseButton = &scanBaseButton;
        view->pageControl = &pageControl;
        view->saveButton = &saveButton;
        view->defaultsButton = &defaultsButton;
        stack = std::make_unique<ModuleStack>(trees, dialogs, settingsWindow, settingsWindow, std::move(view));
        device = &stack->Device;
        flow = &stack->BaseFlow;
        connection = &stack->Connection;
        writeAll = &stack->Flows.Writer;
        QObject::connect(flow, &BaseLinkFlow::moduleCaptionChanged, &moduleLabel, &QLabel::setText);
        QObject::connect(flow, &BaseLinkFlow::tooOldShown, &tooOldLabel, &QWidget::setVisible);
        QObject::connect(flow, &BaseLinkFlow::pingTimeOutShown, &pingTimeOutLabel, &QWidget::setVisible);
        QObject::connect(flow, &BaseLinkFlow::scanningShown, &scanningLabel, &QWidget::setVisible);
        QObject::connect(flow, &BaseLinkFlow::scanButtonShown, &scanBaseButton, &QWidget::setVisible);
        QObject::connect(&scanBaseButton, &QPushButton::clicked, flow, &BaseLinkFlow::ScanForAnotherBase);
        QObject::connect(&stack->Flows.ReadOut, &TReadOut::finished, [this](bool ok) { readOutResults << ok; });
        ShowAll(false);
        WaitForSignal(stack->Base, &THFLatcher::connectedChanged, [this] { return stack->Base.isConnected(); }, 2000);
    }
    ~ThroughBase() { stack.reset(); }

    void ShowAll(bool visible)
    {
        for (QWidget *w : std::initializer_list<QWidget *>{&pageControl, &saveButton, &defaultsButton, &pingTimeOutLabel, &scanningLabel,
                                                          &tooOldLabel, &scanBaseButton})
            w->setVisible(visible);
    }
    // Scan, choose, and the connect-time reading that the choice starts, to its end.
    bool ChooseAndRead()
    {
        if (!ScanAndChoose(*flow) || !flow->moduleSelected())
            return false;
        return WaitUntil([this] { return !readOutResults.isEmpty() && !connection->readingMonitorTimer->isActive(); }, 10000)
               && readOutResults.last();
    }
    QList<QPair<int, int>> MapFunctions() const
    {
        QList<QPair<int, int>> list;
        for (const TFnMapEntry &e : trees.FnMap().Entries)
            if (e.Fn != 0)
                list << qMakePair(int(e.Fn), int(e.Value));
        return list;
    }
};

QList<QPair<int, int>> ModuleFunctions(VirtualModule &m)
{
    QList<QPair<int, int>> list;
    for (uint8_t fn : m.Profile().FunctionList)
        if (fn != 0)
            list << qMakePair(int(fn), int(m.FunctionValue(fn)));
    return list;
}

} // namespace

TEST(ThroughBase, ChoosingAModuleReadsItAndShowsTheSettings)
{
    ThroughBase rig({ReachEntry(0x123456, 6, 5, 13)});
    rig.connection->OnDisconnect(); // as at start: no module, the base offers a scan
    EXPECT_FALSE(rig.scanBaseButton.isHidden());
    rig.scanBaseButton.click();
    EXPECT_FALSE(rig.scanningLabel.isHidden());
    rig.flow->RZ4MPingTimerTimer();
    ASSERT_TRUE(WaitForSignal(&rig.flow->state(), &BaseLinkState::moduleSelectedChanged,
                             [&] { return rig.flow->moduleSelected(); }, 3000));
    EXPECT_TRUE(rig.scanningLabel.isHidden());
    EXPECT_EQ(rig.stack->Links.Active(), &rig.stack->BaseModule);
    ASSERT_TRUE(WaitUntil([&] { return !rig.readOutResults.isEmpty() && !rig.connection->readingMonitorTimer->isActive(); }, 10000));
    EXPECT_TRUE(rig.readOutResults.last());
    EXPECT_FALSE(rig.pageControl.isHidden());
    EXPECT_FALSE(rig.saveButton.isHidden());
    EXPECT_TRUE(rig.dialogs.messages.isEmpty());
    EXPECT_FALSE(rig.dialogs.progressVisible);
    EXPECT_EQ(rig.moduleLabel.text(), QStringLiteral("RZ4M.HUPS v6.5\tSN:1193046"));
}

TEST(ThroughBase, ACancelledChoiceHidesTheSettingsOfTheModuleReadBefore)
{
    ThroughBase rig({ReachEntry(0x123456, 6, 5, 13), ReachEntry(0x654321, 6, 5, 13)});
    rig.dialogs.moduleAnswers.push_back(1);
    ASSERT_TRUE(rig.ChooseAndRead());
    ASSERT_FALSE(rig.pageControl.isHidden());
    ASSERT_TRUE(ScanAndChoose(*rig.flow)); // no answer queued: the choice is cancelled
    EXPECT_EQ(rig.dialogs.moduleChoices.size(), 2);
    EXPECT_EQ(rig.stack->Links.Active(), nullptr);
    EXPECT_TRUE(rig.pageControl.isHidden());
    EXPECT_TRUE(rig.saveButton.isHidden());
    EXPECT_NE(rig.moduleLabel.text(), BaseLinkFlow::CaptionFor(6, 5, 0x654321));
}

TEST(ThroughBase, LostPingsShowTheTimeOutAndMakeTheModeZeroUntilTheNextAnswer)
{
    ThroughBase rig({ReachEntry(0x123456, 6, 5, 13)});
    ASSERT_TRUE(rig.ChooseAndRead());
    QSignalSpy timeOutShown(rig.flow, &BaseLinkFlow::pingTimeOutShown);
    const auto shownAsLast = [&](bool shown) {
        return !timeOutShown.isEmpty() && timeOutShown.last().at(0).toBool() == shown;
    };
    rig.base->Modules()[0].AnswersPings = false;
    rig.flow->RZ4MPingTimerTimer(); // the 10 s tick, now
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownAsLast(true); }, 4000));
    ASSERT_TRUE(rig.stack->Links.baseState().pingTimedOut());
    EXPECT_FALSE(rig.pingTimeOutLabel.isHidden());
    EXPECT_EQ(rig.stack->Links.Active(), nullptr);
    EXPECT_EQ(rig.flow->RZ4MPingTimer.interval(), BaseLinkFlow::ScanPingMs);
    rig.writeAll->SetPINOnLink(9, 9, 9, 9); // no link: nothing is sent
    EXPECT_TRUE(rig.BusFrames(0x3A).isEmpty());

    rig.base->Modules()[0].AnswersPings = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownAsLast(false); }, 2000));
    ASSERT_FALSE(rig.stack->Links.baseState().pingTimedOut());
    EXPECT_TRUE(rig.pingTimeOutLabel.isHidden());
    EXPECT_EQ(rig.stack->Links.Active(), &rig.stack->BaseModule);
    EXPECT_FALSE(rig.flow->RZ4MTimeOutTimer.isActive());
}

TEST(ThroughBase, AModulePluggedInDirectlyWins)
{
    ThroughBase rig({ReachEntry(0x123456, 6, 5, 13)});
    ASSERT_TRUE(rig.ChooseAndRead());
    VirtualModule direct(ModuleProfile{});
    QSignalSpy connected(rig.device, &TRZ4M::OnConnect);
    QSignalSpy disconnected(rig.device, &TRZ4M::OnDisconnect);
    SimBus::Instance().Plug(&direct);
    ASSERT_TRUE(connected.wait(2000));
    EXPECT_EQ(rig.stack->Links.Active(), &rig.stack->DirectModule);
    EXPECT_FALSE(rig.flow->moduleSelected());
    EXPECT_FALSE(rig.flow->RZ4MPingTimer.isActive());
    EXPECT_TRUE(rig.scanBaseButton.isHidden()); // the base connects again on the change, but offers no scan
    rig.writeAll->SetPINOnLink(1, 2, 3, 4);
    EXPECT_TRUE(rig.BusFrames(0x3A).isEmpty()); // the PIN goes to the direct module

    SimBus::Instance().Unplug(&direct);
    ASSERT_TRUE(disconnected.wait(2000));
    EXPECT_EQ(rig.stack->Links.Active(), nullptr); // the choice through the base was dropped
    EXPECT_FALSE(rig.scanBaseButton.isHidden());
}

TEST(ThroughBase, ReadsEveryFunctionValueFn57ChunkAndProgramPage)
{
    ThroughBase rig({ReachEntry(0x111111, 6, 5, 20), ReachEntry(0x222222, 6, 5, 13)});
    rig.dialogs.moduleAnswers.push_back(1);
    ASSERT_TRUE(rig.ChooseAndRead());
    EXPECT_FALSE(rig.stack->Base.ReadingFailed());
    EXPECT_EQ(rig.dialogs.moduleChoices.size(), 1);
    EXPECT_EQ(rig.MapFunctions(), ModuleFunctions(rig.Module(1)));
    EXPECT_EQ(rig.BusFrames(0x38).size(), 13);
    // FN57 total 8: chunk 0 with the reading, then chunks 0 and 1; three programs: one page.
    EXPECT_EQ(rig.BusFrames(0x3B), (QList<ByteVector>{{0x3B, 0}, {0x3B, 0}, {0x3B, 1}}));
    EXPECT_EQ(rig.BusFrames(0x3D), (QList<ByteVector>{{0x3D, 0, 0}}));
    EXPECT_TRUE(rig.flow->RZ4MPingTimer.isActive()); // pinging again after the read-out
    EXPECT_TRUE(rig.Module(0).Received().isEmpty()); // nothing went to the other module
}

TEST(ThroughBase, SaveWritesTheMapIntoTheModuleAndReadsAgain)
{
    ThroughBase rig({ReachEntry(0x123456, 6, 5, 13)});
    ASSERT_TRUE(rig.ChooseAndRead());
    rig.trees.SetMapValue(0x12, 0x42);
    rig.trees.SetMapValue(0x1C, 0x07);
    rig.base->ClearReceived();
    rig.writeAll->WriteAll(false);
    EXPECT_EQ(rig.Module(0).FunctionValue(0x12), 0x42);
    EXPECT_EQ(rig.Module(0).FunctionValue(0x1C), 0x07);
    EXPECT_EQ(rig.BusFrames(0x14).size(), 13);
    EXPECT_EQ(rig.readAllStarts, 1);
    EXPECT_TRUE(rig.dialogs.messages.isEmpty());

    rig.writeAll->SetPINOnLink(1, 2, 3, 4);
    ASSERT_TRUE(WaitUntil([&] { return !rig.BusFrames(0x3A).isEmpty(); }, 1000));
    EXPECT_EQ(rig.BusFrames(0x3A).first(), (ByteVector{0x3A, 1, 2, 3, 4}));
    EXPECT_EQ(rig.Module(0).FunctionValue(3), 3);
}

TEST(ThroughBase, BaseBusyBeyondTheLimitStopsTheWriteWithMessage66)
{
    ThroughBase rig({ReachEntry(0x123456, 6, 5, 13)});
    ASSERT_TRUE(rig.ChooseAndRead());
    for (int fn = 0x10; fn < 0x10 + 13; ++fn)
        rig.trees.SetMapValue(uint8_t(fn), 0xEE);
    rig.base->Faults().BusyAfterWrites = rig.base->FunctionWrites() + 3;
    rig.base->Faults().BusyAfterWritesMs = 4000; // well past the 1 s limit, even for a loader held up a while
    rig.base->ClearReceived();
    rig.writeAll->WriteAll(false);
    ASSERT_EQ(rig.dialogs.messages.size(), 1);
    EXPECT_EQ(rig.dialogs.messages[0].kind, Dialogs::Kind::Error);
    // The base is at fault, and the box says so, with the write it stopped at.
    const QString text = rig.dialogs.messages[0].text;
    EXPECT_TRUE(text.startsWith(WideMess(FailedStepMessage)
                                    .arg(WideMess(StepWriteFnMessage).arg("13").arg(0xEE),
                                         WideMess(CauseBaseBusyMessage).arg(1))))
        << text.toStdString();
    EXPECT_TRUE(text.contains(WideMess(WriteIncompleteMessage).arg(3).arg(13))) << text.toStdString();
    EXPECT_EQ(rig.BusFrames(0x14).size(), 3);
    EXPECT_EQ(rig.Module(0).FunctionValue(0x12), 0xEE);
    EXPECT_NE(rig.Module(0).FunctionValue(0x13), 0xEE);
    EXPECT_EQ(rig.readAllStarts, 0);
}

// The base, or the module behind it, falls silent in the middle of the map: the write stops at
// the first value without the base's acknowledgement, within the base's watchdog (5 s), with the
// base's message, and no reading follows.
TEST(ThroughBase, SilenceDuringTheWriteStopsItWithinTheWatchdog)
{
    const struct {
        const char *name;
        bool behindTheBase;
    } cases[] = {{"base", false}, {"module behind the base", true}};
    for (const auto &c : cases) {
        ThroughBase rig({ReachEntry(0x123456, 6, 5, 13)});
        ASSERT_TRUE(rig.ChooseAndRead()) << c.name;
        for (int fn = 0x10; fn < 0x10 + 13; ++fn)
            rig.trees.SetMapValue(uint8_t(fn), 0xEE);
        QElapsedTimer sinceSilence;
        const auto struck = [&] {
            if (!sinceSilence.isValid())
                sinceSilence.start();
        };
        if (c.behindTheBase) {
            VirtualModule &module = rig.Module(0);
            module.Faults().SilentAfterRequests = module.RequestCount() + 2;
            QObject::connect(&module, &VirtualModule::FaultStruck, struck);
        } else {
            rig.base->Faults().SilentAfterRequests = rig.base->RequestCount() + 2;
            QObject::connect(rig.base.get(), &VirtualBase::FaultStruck, struck);
        }
        rig.writeAll->WriteAll(false);
        ASSERT_TRUE(sinceSilence.isValid()) << c.name;
        EXPECT_GE(sinceSilence.elapsed(), 4500) << c.name;
        EXPECT_LT(sinceSilence.elapsed(), 8000) << c.name;
        ASSERT_EQ(rig.dialogs.messages.size(), 1) << c.name;
        // The write it stopped at and that nothing answered within the watchdog; a base that
        // sends nothing at all is the one told as silent.
        const QString text = rig.dialogs.messages[0].text;
        EXPECT_TRUE(text.contains(WideMess(StepWriteFnMessage).section(u'%', 0, 0))) << text.toStdString();
        EXPECT_TRUE(text.contains(WideMess(CauseBaseSilentMessage).arg(5)) || (c.behindTheBase && text.contains(WideMess(CauseSilentMessage).arg(5))))
            << text.toStdString();
        EXPECT_NE(rig.Module(0).FunctionValue(0x1C), 0xEE) << c.name;
        EXPECT_EQ(rig.readAllStarts, 0) << c.name;
    }
}

TEST(ThroughBase, SetDefaultRestoresTheModulesDefaults)
{
    ThroughBase rig({ReachEntry(0x123456, 6, 5, 13)});
    ASSERT_TRUE(rig.ChooseAndRead());
    rig.Module(0).Profile().Defaults[0x12] = 0x99;
    rig.dialogs.messageAnswers.push_back(Dialogs::Yes);
    rig.writeAll->RestoreDefaults();
    EXPECT_EQ(rig.BusFrames(0x14), (QList<ByteVector>{{0x14, 0x99, 0x01}}));
    EXPECT_EQ(rig.Module(0).FunctionValue(0x12), 0x99);
    EXPECT_EQ(rig.readAllStarts, 1);
}

TEST(ThroughBase, LostModuleFailsTheReadOut)
{
    ThroughBase rig({ReachEntry(0x123456, 6, 5, 13)});
    rig.base->Modules()[0].Module->Profile().FunctionList.fill(0); // lists nothing: the reading stalls
    // The base falls silent once the scan has its answers, before the reading that the choice
    // starts (which may run while the choice is still being made).
    int answers = 0;
    QObject::connect(&rig.stack->Base, &THFLatcher::OnData, [&](const ByteVector &) {
        if (++answers == BaseLinkFlow::ScanAnswers)
            rig.base->Faults().Silent = true;
    });
    ASSERT_TRUE(ScanAndChoose(*rig.flow));
    ASSERT_TRUE(WaitUntil([&] { return !rig.dialogs.messages.isEmpty(); }, 8000));
    const QString text = rig.dialogs.messages[0].text;
    EXPECT_TRUE(text.startsWith(WideMess(33) + u'\n')) << text.toStdString();
    EXPECT_TRUE(text.contains(WideMess(CauseBaseSilentMessage).arg(5))) << text.toStdString();
    EXPECT_FALSE(rig.pageControl.isVisible());
    EXPECT_TRUE(rig.readOutResults.isEmpty());
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen"); // test discovery runs without the test environment
    QApplication app(argc, argv);
    HidController::useSimulatedBackend();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// The module behind the base falls silent at the base reading's FN57 step or its program count,
// after the function list started the read-out: the reading still ends within the base's
// watchdog + 1 s, and the box names the step.
TEST(ThroughBase, SilenceAtTheReadingsLastStepsEndsItAndNamesTheStep)
{
    const struct {
        const char *name;
        bool atProgramCount;
        int step; // the step's message
    } cases[] = {{"FN57 list", false, StepFn57ListMessage}, {"program count", true, StepProgramCountMessage}};
    for (const auto &c : cases) {
        ThroughBase rig({ReachEntry(0x123456, 6, 5, 13)});
        ASSERT_TRUE(rig.ChooseAndRead()) << c.name;
        VirtualModule &module = rig.Module(0);
        const auto silenceNow = [&module] {
            if (module.Faults().SilentAfterRequests < 0)
                module.Faults().SilentAfterRequests = module.RequestCount();
        };
        if (c.atProgramCount)
            QObject::connect(&rig.stack->Base, &THFLatcher::OnWriteProg, &module, silenceNow);
        else
            QObject::connect(&rig.stack->Base, &THFLatcher::OnHFRZ4MFNMap, &module, [&](int count, int idx) {
                if (idx + 1 == (count + 5) / 6)
                    silenceNow();
            });
        QElapsedTimer sinceSilence;
        QObject::connect(&module, &VirtualModule::FaultStruck, [&] {
            if (!sinceSilence.isValid())
                sinceSilence.start();
        });
        rig.connection->StartReadAll();
        ASSERT_TRUE(WaitUntil([&] { return !rig.dialogs.messages.isEmpty(); }, 10000)) << c.name;
        ASSERT_TRUE(sinceSilence.isValid()) << c.name;
        EXPECT_GE(sinceSilence.elapsed(), 4500) << c.name;
        EXPECT_LT(sinceSilence.elapsed(), 6000) << c.name;
        const QString text = rig.dialogs.messages[0].text;
        EXPECT_TRUE(text.startsWith(WideMess(33) + u'\n')) << text.toStdString();
        EXPECT_TRUE(text.contains(WideMess(c.step).section(u'%', 0, 0).trimmed())) << text.toStdString();
        EXPECT_FALSE(rig.dialogs.progressVisible) << c.name;
        EXPECT_FALSE(rig.connection->readingMonitorTimer->isActive()) << c.name;
    }
}
