// The base's waits against its limits: long busy spells within the 3 s limit are waited out
// (once per command, no resend behind the reply), spells past it fail the reading, and Closing
// ends every wait at once.
#include "BaseRig.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

struct BaseReading : BaseRig {
    explicit BaseReading(int busyMs) : BaseRig(QJsonArray{ReachEntry(0x123456, 6, 5)})
    {
        base->Faults().BusyMs = busyMs;
        QObject::connect(hf.get(), &THFLatcher::OnHFRZ4MFNMap, [](int, int, const ByteVector &) {});
        QObject::connect(hf.get(), &THFLatcher::OnWriteProg, [](const ByteVector &) {});
        QObject::connect(hf.get(), &THFLatcher::OnReadProgCnt, [](uint16_t) {});
        hf->SetBaseSerNum(uint64_t(0x123456) << 8);
    }
    // Runs the reading; the time until it ended.
    qint64 Read(int limitMs)
    {
        QElapsedTimer clock;
        clock.start();
        hf->StartReading();
        EXPECT_TRUE(WaitForSignal(hf.get(), &THFLatcher::readingRunsChanged, [this] { return !hf->ReadingRuns(); }, limitMs));
        return clock.elapsed();
    }
};

class BusyWithinTheLimit : public ::testing::TestWithParam<int> {};

TEST_P(BusyWithinTheLimit, ReadingCompletesWithEachCommandOnce)
{
    BaseReading rig(GetParam());
    rig.Read(20000);
    EXPECT_FALSE(rig.hf->ReadingFailed());
    // 13 functions: pages 0..2, then the FN57 chunk and the program count, each sent once.
    EXPECT_EQ(rig.BusFrames(0x3E).size(), 3);
    EXPECT_EQ(rig.BusFrames(0x3B).size(), 1);
    EXPECT_EQ(rig.BusFrames(0x3C).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(BusyMs, BusyWithinTheLimit, ::testing::Values(900, 1100));

TEST(BaseWaits, BusyPastTheLimitFailsTheReadingWithinLimitAndWatchdog)
{
    BaseReading rig(3500);
    const qint64 took = rig.Read(12000);
    EXPECT_TRUE(rig.hf->ReadingFailed());
    EXPECT_GE(took, 2700);   // the busy limit is waited out first
    EXPECT_LE(took, THFLatcher::BusyLimitMs + THFLatcher::WatchdogMs + 1000);
}

TEST(BaseWaits, ClosingEndsTheWaitsAtOnce)
{
    BaseReading rig(60000);
    QTimer::singleShot(200, qApp, [&rig] { rig.hf->setClosing(true); });
    QElapsedTimer clock;
    clock.start();
    rig.hf->GetFNandNN(0x10, 0);   // waits for the reply to a busy base
    rig.hf->GetFNandNN(0x11, 0);   // waits for the base to become free
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_EQ(rig.BusFrames(0x38).size(), 1);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
