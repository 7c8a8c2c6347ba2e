// Sequences that take the watchdog's time, and faulty modules that must never hang the link.
#include "ModuleFixture.h"
#include <QElapsedTimer>

namespace {

TEST_F(ModuleTest, WatchdogEndsASequenceWhoseModuleFallsSilent)
{
    TRZ4M &rz = Start([](ModuleProfile &p) { p.Faults.SilentAfterRequests = 3; });
    Module->ClearReceived();
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(RunSequence(8000));
    // The 5 s watchdog from the last answered step (about 60 ms in), not sooner, not much later.
    EXPECT_GE(clock.elapsed(), 4500);
    EXPECT_LE(clock.elapsed(), 6000);
    EXPECT_TRUE(rz.sequenceFailed());
    // The fourth request goes unanswered; the watchdog closes the batch.
    EXPECT_EQ(Requests(Module->Received()), (QStringList{"39:00", "39:01", "39:02", "39:03", "41"}));
}

TEST_F(ModuleTest, EveryStepRestartsTheWatchdog)
{
    // 18 requests of 300 ms each take longer than one watchdog period.
    TRZ4M &rz = Start([](ModuleProfile &p) { p.Faults.BusyMs = 300; });
    ASSERT_TRUE(RunSequence(10000));
    EXPECT_FALSE(rz.sequenceFailed());
}

TEST_F(ModuleTest, UnplugDuringTheSequenceEndsItAsFailedAtOnce)
{
    TRZ4M &rz = Start([](ModuleProfile &p) { p.Faults.UnplugAfterRequests = 8; });
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(RunSequence(8000));
    EXPECT_LT(clock.elapsed(), 1000);   // not the watchdog's 5 s
    EXPECT_FALSE(rz.isConnected());
    EXPECT_TRUE(rz.sequenceFailed());
}

// A module busy with a function write keeps sending busy frames: they are no answer. A short
// spell ends with the write taken; one past the 5 s watchdog fails the write as busy, in time.
struct BusyWriteCase {
    const char *name;
    int busyMs;
    bool taken;
};
void PrintTo(const BusyWriteCase &c, std::ostream *os) { *os << c.name; }

class BusyWrite : public ModuleTest, public ::testing::WithParamInterface<BusyWriteCase> {};

TEST_P(BusyWrite, BusyFramesAreNoAnswerToAFunctionWrite)
{
    const BusyWriteCase &c = GetParam();
    TRZ4M &rz = Start();
    Module->Faults().BusyAtRequest = Module->RequestCount() + 1;
    Module->Faults().BusyAtRequestMs = c.busyMs;
    QElapsedTimer clock;
    clock.start();
    const bool taken = rz.SetFN_NN(0x12, 0x21);
    const qint64 took = clock.elapsed();
    EXPECT_EQ(taken, c.taken);
    if (c.taken) {
        EXPECT_GE(took, c.busyMs);
        EXPECT_EQ(Module->FunctionValue(0x12), 0x21);
    } else {
        EXPECT_EQ(rz.sendFailure().what, LinkFailure::What::Busy);
        EXPECT_EQ(rz.sendFailure().limitMs, TRZ4M::SequenceTimeoutMs);
        EXPECT_GT(took, 4500);
        EXPECT_LT(took, 6000);
    }
}

INSTANTIATE_TEST_SUITE_P(Spells, BusyWrite,
                         ::testing::Values(BusyWriteCase{"Short", 1500, true}, BusyWriteCase{"PastTheWatchdog", 7000, false}),
                         [](const ::testing::TestParamInfo<BusyWriteCase> &info) { return std::string(info.param.name); });

class FaultyModule : public ModuleTest, public ::testing::WithParamInterface<unsigned> {};

TEST_P(FaultyModule, RandomShortAndRepeatedReportsNeverHangTheLink)
{
    TRZ4M &rz = Start([](ModuleProfile &p) {
        p.Faults.Seed = GetParam();
        p.Faults.ShortReportEvery = 3;
        p.Faults.RandomReportEvery = 2;
        p.Faults.RepeatToggles = true;
        p.FrameIntervalMs = 5;
    });
    ASSERT_TRUE(RunSequence(12000));   // done or failed, never stuck
    EXPECT_TRUE(rz.isConnected());

    // The same module without faults reads cleanly afterwards.
    Module->SetFaults(ModuleFaults());
    rz.ResetSequenceFlags();
    ASSERT_TRUE(RunSequence(3000));
    EXPECT_FALSE(rz.sequenceFailed());
}

INSTANTIATE_TEST_SUITE_P(Seeds, FaultyModule, ::testing::Values(1u, 2u, 3u));

} // namespace
