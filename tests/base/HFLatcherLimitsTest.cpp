// THFLatcher's limits that take seconds: the busy limit of a send and the reading watchdog.
#include "PumpedWait.h"
#include "ScriptedBase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

TEST(HFLatcher, BusyBaseForTheWholeLimitLosesTheFrame)
{
    ScriptedBase base;
    base.hf.ProcessReport(Bytes({0x80}, 24)); // busy, and nothing ever clears it
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(base.hf.Send(THFLatcher::UseCommonAddressFrame(true)));
    // The 3 s busy limit: the frame is held that long, and no longer.
    EXPECT_GE(clock.elapsed(), 2700);
    EXPECT_LE(clock.elapsed(), 4000);
    EXPECT_TRUE(base.writes.isEmpty());
}

TEST(HFLatcher, BaseThatFallsSilentWhileBusyDoesNotHoldTheCommand)
{
    ScriptedBase base;
    base.answer = [](const ByteVector &) { return QList<ByteVector>{Bytes({0x80}, 24)}; }; // busy, then nothing
    base.hf.GetFNandNN(0x21, 0);
    EXPECT_TRUE(base.hf.isBusy());
    EXPECT_EQ(base.writes.size(), 1);
}

TEST(HFLatcherReading, SilenceEndsInFailureByTheWatchdog)
{
    ScriptedBase base;
    QObject::connect(&base.hf, &THFLatcher::OnHFRZ4MFNMap, [](int, int, const ByteVector &) {});
    QElapsedTimer clock;
    clock.start();
    base.hf.StartReading();
    EXPECT_TRUE(base.hf.ReadingRuns());
    EXPECT_TRUE(WaitForSignal(&base.hf, &THFLatcher::readingRunsChanged, [&] { return !base.hf.ReadingRuns(); }, 7000));
    EXPECT_GE(clock.elapsed(), 4500);   // the 5 s reading watchdog
    EXPECT_LE(clock.elapsed(), 6000);
    EXPECT_TRUE(base.hf.ReadingFailed());
    base.hf.ResetFlags();
    EXPECT_FALSE(base.hf.ReadingFailed());
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    HidController::useSimulatedBackend();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
