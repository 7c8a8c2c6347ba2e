// The fault matrix's judgement of a point and its spread of request positions.
#include "FaultMatrix.h"
#include "WindowMatrix.h"

#include <gtest/gtest.h>

using namespace FaultMatrix;

TEST(FaultMatrix, JudgesEachOutcomeAgainstTheKindsLimit)
{
    // These names must be ones the kind table holds, since KindNamed's result is dereferenced
    // without a check; the cases below keep references to these three locals.
    const FaultKind silent = *KindNamed("module-silent");
    const FaultKind busyEachFrame = *KindNamed("base-busy-each-1100");
    const FaultKind unplug = *KindNamed("base-unplug");
    // Builds one run's outcome. said and why default to not reporting a disconnect and to naming
    // the cause, so most cases set only exit, data and timing.
    const auto result = [](bool hang, int exit, bool dataOk, qint64 total, qint64 afterFault, bool said = false,
                           bool why = true) {
        PointResult r;
        r.SaysDisconnected = said;
        r.NamesCause = why;
        r.Hang = hang;
        r.Exit = exit;
        r.DataOk = dataOk;
        r.TotalMs = total;
        r.AfterFaultMs = afterFault;
        return r;
    };
    // An AfterFaultMs equal to ModuleFaultLimitMs still counts as in time, and one more is late.
    // An AfterFaultMs of -1 is judged by TotalMs. The busy kind must complete, so failing at 2000
    // ms is FailedShouldComplete, and succeeding at 90000 ms is Completed.
    const struct {
        const char *Name;
        const FaultKind &Kind;
        PointResult Result;
        Verdict Expected;
    } cases[] = {
        {"right data", silent, result(false, 0, true, 3000, 10), Verdict::Completed},
        {"exit 0 with wrong data", silent, result(false, 0, false, 3000, 10), Verdict::FalseSuccess},
        {"fails at the limit", silent, result(false, 1, false, 9000, ModuleFaultLimitMs), Verdict::FailedInTime},
        {"fails past the limit", silent, result(false, 1, false, 9000, ModuleFaultLimitMs + 1), Verdict::FailedLate},
        {"fails before the fault struck, late", silent, result(false, 1, false, ModuleFaultLimitMs + 1, -1),
         Verdict::FailedLate},
        {"hang", silent, result(true, -1, false, 30000, -1), Verdict::Hang},
        {"must complete but fails", busyEachFrame, result(false, 1, false, 2000, 2000), Verdict::FailedShouldComplete},
        {"must complete and does", busyEachFrame, result(false, 0, true, 90000, 90000), Verdict::Completed},
        {"unplug told as disconnected", unplug, result(false, 1, false, 900, 5, true), Verdict::FailedInTime},
        {"unplug told as anything else", unplug, result(false, 1, false, 900, 5, false), Verdict::FailedUnsaid},
        {"unplug told late", unplug, result(false, 1, false, 9000, UnplugLimitMs + 1, true), Verdict::FailedLate},
        {"fails in time without naming why", silent, result(false, 1, false, 9000, 5000, false, false),
         Verdict::FailedUnclear},
    };
    // Both sides go through VerdictName, so a mismatch prints verdict names rather than enum
    // values.
    for (const auto &c : cases)
        EXPECT_EQ(VerdictName(Judge(c.Kind, c.Result)), VerdictName(c.Expected)) << c.Name;
}

TEST(FaultMatrix, SpreadCoversBothEndsWithoutRepeats)
{
    // Positions run from first to last inclusive, evenly apart: 1 to 51 in six gives a step of (51
    // - 1) / 5 = 10. A range with fewer values than asked, such as 5 to 7 for six, gives each
    // value once. One position is the middle, 15 of 10 to 20, and a last below the first gives
    // none.
    EXPECT_EQ(Spread(1, 51, 6), (QList<int>{1, 11, 21, 31, 41, 51}));
    EXPECT_EQ(Spread(52, 120, 2), (QList<int>{52, 120}));
    EXPECT_EQ(Spread(5, 7, 6), (QList<int>{5, 6, 7}));
    EXPECT_EQ(Spread(10, 20, 1), QList<int>{15});
    EXPECT_TRUE(Spread(10, 9, 3).isEmpty());
}

TEST(FaultMatrix, PointIdsRoundTripAndBadOnesAreRefused)
{
    Point p;
    // Id() rebuilds the same kind:operation:position text. Parse refuses an unknown kind, an
    // unknown operation, a missing position or a position that is not a number.
    ASSERT_TRUE(Point::Parse("base-silent:write:17", p));
    EXPECT_EQ(p.Kind, "base-silent");
    EXPECT_EQ(p.Op, Operation::Write);
    EXPECT_EQ(p.Position, 17);
    EXPECT_EQ(p.Id(), "base-silent:write:17");
    for (const char *bad : {"no-such-kind:read:1", "base-silent:erase:1", "base-silent:read", "base-silent:read:x"})
        EXPECT_FALSE(Point::Parse(bad, p)) << bad;
}

TEST(FaultMatrix, EveryWindowKindIsAKindOfTheTable)
{
    for (const QStringList *kinds : {&WindowKinds(), &WindowCiKinds()})
        for (const QString &k : *kinds)
            EXPECT_NE(KindNamed(k), nullptr) << k.toStdString();
    for (const QString &k : WindowCiKinds())
        EXPECT_TRUE(WindowKinds().contains(k)) << k.toStdString();
}

TEST(FaultMatrix, AFailureNamesItsCauseOnlyWithTheWordsOfOne)
{
    // The accepted texts say what stopped the run; the refused one only says reading failed.
    EXPECT_TRUE(NamesCause("Stopped while reading FN24: the module gave no answer within 3 s."));
    EXPECT_TRUE(NamesCause("Stopped while writing FN10 = 5: the base stayed busy past the limit of 3 s."));
    EXPECT_TRUE(NamesCause("RZ4M v6.05 SN:1 (direct): The check after writing found 1 of the 24 written settings held "
                           "differently by the module: these are not in effect."));
    EXPECT_FALSE(NamesCause("Reading the module's settings failed. Reconnect the module and try again."));
    // Only a failure in time that names its cause leaves the run passing.
    for (const Verdict v : {Verdict::Hang, Verdict::FalseSuccess, Verdict::FailedLate, Verdict::FailedUnclear})
        EXPECT_TRUE(FailsTheRun(v)) << VerdictName(v).toStdString();
    EXPECT_FALSE(FailsTheRun(Verdict::FailedInTime));
}
