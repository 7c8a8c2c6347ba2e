// The main window's side of the base against the virtual base: scan, choice, firmware gate,
// addressing and the ping watch.
#include "BaseRig.h"
#include "LanguageEngine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include "PrintableParam.h"

namespace {
// The plain frames (code 0x01) the base received, in order.
QList<ByteVector> PlainFrames(const VirtualBase &base)
{
    QList<ByteVector> list;
    for (const ByteVector &f : base.Received())
        if (f[0] == 0x01)
            list << ByteVector(f.begin(), f.begin() + 7);
    return list;
}
} // namespace

TEST(BaseScan, TwoModulesAskWhichOneAndTheChosenOneIsAddressed)
{
    FlowRig rig({ReachEntry(0x123456, 6, 5), ReachEntry(0x0A0B0C, 6, 7)});
    rig.dialogs.moduleAnswers.push_back(1);
    ASSERT_TRUE(rig.Scan());
    ASSERT_EQ(rig.dialogs.moduleChoices.size(), 1);
    EXPECT_EQ(rig.dialogs.moduleChoices[0],
              (QStringList{"RZ4M.HUPS v6.5\tSN:1193046", "RZ4M.HUPS v6.7\tSN:658188"}));
    EXPECT_TRUE(rig.flow->moduleSelected());
    EXPECT_EQ(rig.caption, "RZ4M.HUPS v6.7\tSN:658188");
    EXPECT_FALSE(rig.tooOld);
    EXPECT_FALSE(rig.scanning);
    EXPECT_EQ(rig.timer2Starts, 1);
    EXPECT_EQ(rig.flow->RZ4MPingTimer.interval(), BaseLinkFlow::WatchPingMs);
    EXPECT_TRUE(rig.flow->RZ4MPingTimer.isActive());
    // Common address on for the scan, then the chosen serial number one byte up, then off.
    EXPECT_EQ(PlainFrames(*rig.base), (QList<ByteVector>{{0x01, 0x06, 0x01, 0, 0, 0, 0},
                                                       {0x01, 0x01, 0x00, 0x0C, 0x0B, 0x0A, 0x00},
                                                       {0x01, 0x06, 0x00, 0, 0, 0, 0}}));
    EXPECT_FALSE(rig.base->CommonAddress());
    // A scan ends with the sixth answer: three pings reach two modules.
    EXPECT_EQ(rig.flow->scanCount(), 6);
    EXPECT_EQ(rig.BusFrames(0x30).size(), 3);
}

TEST(BaseScan, OneModuleIsChosenWithoutAsking)
{
    FlowRig rig({ReachEntry(0x123456, 6, 5)});
    ASSERT_TRUE(rig.Scan());
    EXPECT_TRUE(rig.dialogs.moduleChoices.isEmpty());
    ASSERT_EQ(rig.flow->Found.size(), 1); // six answers of one module make one entry
    EXPECT_TRUE(rig.flow->moduleSelected());
    EXPECT_EQ(rig.base->AddressValue(), uint64_t(0x123456) << 8);
    EXPECT_EQ(rig.timer2Starts, 1);
}

TEST(BaseScan, SameSerialWithAnotherFirmwareIsAnotherEntry)
{
    FlowRig rig({ReachEntry(0x123456, 6, 5), ReachEntry(0x123456, 6, 8)});
    ASSERT_TRUE(rig.Scan());
    ASSERT_EQ(rig.dialogs.moduleChoices.size(), 1);
    EXPECT_EQ(rig.dialogs.moduleChoices[0].size(), 2);
}

TEST(BaseScan, CancelChoosesNothingAndEndsTheScan)
{
    // Four modules: the second ping's answers go past the sixth, and they keep pinging.
    FlowRig rig({ReachEntry(1, 6, 5), ReachEntry(2, 6, 5), ReachEntry(3, 6, 5), ReachEntry(4, 6, 5)});
    ASSERT_TRUE(rig.Scan()); // no answer queued: the dialog is cancelled
    PumpedSleep(500);
    EXPECT_EQ(rig.dialogs.moduleChoices.size(), 1);
    EXPECT_FALSE(rig.flow->moduleSelected());
    EXPECT_FALSE(rig.flow->isSelecting());
    EXPECT_EQ(rig.timer2Starts, 0);
    EXPECT_EQ(PlainFrames(*rig.base).size(), 1); // only the common address of the scan
    EXPECT_FALSE(rig.flow->RZ4MPingTimer.isActive());
}

struct GateCase {
    int major, minor;
    bool read;
};
void PrintTo(const GateCase &c, std::ostream *os)
{
    *os << "version " << c.major << "." << c.minor;
}

class FirmwareGate : public ::testing::TestWithParam<GateCase> {};

TEST_P(FirmwareGate, OldModulesAreShownButNotRead)
{
    const GateCase c = GetParam();
    FlowRig rig({ReachEntry(0x123456, c.major, c.minor)});
    ASSERT_TRUE(rig.Scan());
    EXPECT_EQ(rig.caption, BaseLinkFlow::CaptionFor(uint8_t(c.major), uint8_t(c.minor), 0x123456));
    EXPECT_EQ(rig.tooOld, !c.read);
    EXPECT_EQ(rig.flow->moduleSelected(), c.read);
    EXPECT_EQ(rig.timer2Starts, c.read ? 1 : 0);
    EXPECT_EQ(PlainFrames(*rig.base).size(), c.read ? 3 : 1);
}

INSTANTIATE_TEST_SUITE_P(Versions, FirmwareGate,
                         ::testing::Values(GateCase{6, 2, false}, GateCase{6, 3, true}, GateCase{5, 99, false},
                                           GateCase{7, 0, true}));

TEST(BaseScan, NoAnswerKeepsPingingEverySecond)
{
    FlowRig rig({ReachEntry(0x123456, 6, 5)});
    rig.base->Modules()[0].AnswersPings = false;
    QElapsedTimer clock;
    clock.start();
    rig.flow->ScanForAnotherBase();
    EXPECT_TRUE(rig.scanning);
    // Seen no sooner than the ticks at 1 s and 2 s (a coarse timer may be 5 % early); a slow
    // machine only sees them later.
    ASSERT_TRUE(WaitUntil([&] { return rig.BusFrames(0x30).size() >= 2; }, 10000));
    EXPECT_GE(clock.elapsed(), 1900);
    EXPECT_EQ(rig.BusFrames(0x30).size(), 2);
    EXPECT_EQ(rig.flow->RZ4MPingTimer.interval(), BaseLinkFlow::ScanPingMs);
    EXPECT_TRUE(rig.flow->Found.isEmpty());
}

// A base that answers nothing at all ends the scan with that cause once its watchdog's time has
// passed; a base that speaks while no module answers its pings keeps the scan going.
TEST(BaseScan, ASilentBaseEndsTheScanAndOneWithoutModulesKeepsIt)
{
    const struct {
        const char *name;
        bool baseSilent;
    } cases[] = {{"silent base", true}, {"no module answers", false}};
    for (const auto &c : cases) {
        FlowRig rig({ReachEntry(0x123456, 6, 5)});
        rig.base->Modules()[0].AnswersPings = false;
        rig.base->Faults().Silent = c.baseSilent;
        QSignalSpy failed(rig.flow.get(), &BaseLinkFlow::scanFailed);
        QElapsedTimer clock;
        clock.start();
        rig.flow->ScanForAnotherBase();
        if (c.baseSilent) {
            ASSERT_TRUE(failed.wait(10000)) << c.name;
            // The first ping goes out after a second; silence counts from there.
            EXPECT_GE(clock.elapsed(), 5500) << c.name;
            EXPECT_EQ(rig.flow->scanFailure().step, LinkFailure::Step::BaseScan);
            EXPECT_EQ(rig.flow->scanFailure().what, LinkFailure::What::BaseSilent);
            EXPECT_EQ(rig.flow->scanFailure().limitMs, THFLatcher::WatchdogMs);
            EXPECT_FALSE(rig.scanning) << c.name;
            EXPECT_FALSE(rig.flow->RZ4MPingTimer.isActive()) << "no more pings into the silence";
        } else {
            EXPECT_FALSE(failed.wait(7500)) << c.name;
            EXPECT_TRUE(rig.scanning) << c.name;
            EXPECT_TRUE(rig.flow->RZ4MPingTimer.isActive()) << c.name;
            EXPECT_FALSE(rig.flow->scanFailure().Known()) << c.name;
        }
    }
}

TEST(BaseScan, ScanWithoutABaseDoesNothing)
{
    FlowRig rig({});
    QSignalSpy baseGone(rig.hf.get(), &THFLatcher::OnDisconnect);
    SimBus::Instance().Unplug(rig.base.get());
    ASSERT_TRUE(baseGone.wait(2000));
    rig.flow->ScanForAnotherBase();
    EXPECT_FALSE(rig.scanning);
    EXPECT_FALSE(rig.flow->RZ4MPingTimer.isActive());
}

TEST(BasePing, NoPingWhileReadingOrBusyAndAnAnswerOnlyStopsTheTimeOut)
{
    FlowRig rig({ReachEntry(0x123456, 6, 5)});
    ASSERT_TRUE(rig.Scan());
    rig.base->ClearReceived();
    rig.reading = 1;
    rig.flow->RZ4MPingTimerTimer();
    EXPECT_TRUE(rig.BusFrames(0x30).isEmpty());
    rig.reading = 0;

    rig.flow->RZ4MPingTimerTimer();
    ASSERT_TRUE(WaitUntil([&] { return rig.BusFrames(0x30).size() == 1; }, 1000));
    // The time-out repeats until an answer stops it.
    EXPECT_TRUE(WaitUntil([&] { return !rig.flow->RZ4MTimeOutTimer.isActive(); }, 5000));
    EXPECT_EQ(rig.flow->Found.size(), 1); // a chosen module's answer is not collected again
    EXPECT_TRUE(rig.flow->moduleSelected());
    EXPECT_EQ(rig.flow->RZ4MPingTimer.interval(), BaseLinkFlow::WatchPingMs);
}

TEST(BaseLink, ConnectAndDisconnectOfTheBase)
{
    FlowRig rig({ReachEntry(0x123456, 6, 5)});
    rig.flow->HFLatcherConnect();
    EXPECT_TRUE(rig.scanButton);
    ASSERT_TRUE(rig.Scan());
    rig.caption.clear();
    QSignalSpy baseGone(rig.hf.get(), &THFLatcher::OnDisconnect);
    SimBus::Instance().Unplug(rig.base.get());
    ASSERT_TRUE(baseGone.wait(2000));
    EXPECT_FALSE(rig.scanButton);
    EXPECT_FALSE(rig.settingsShown);
    EXPECT_EQ(rig.caption, WideMess(26));
    EXPECT_FALSE(rig.flow->ModuleReachable());
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    HidController::useSimulatedBackend();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
