// One operation at a time: what may start, what waits, and what is never started inside a send.
#include "LinkOperations.h"
#include "PumpedWait.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {
using Kind = LinkOperations::Kind;

TEST(LinkOperations, ASecondOperationIsRefusedAndAQueuedOneRunsAfterTheFirst)
{
    int argc = 1;
    char name[] = "common_tests";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    LinkOperations ops;
    QStringList ran;
    {
        const LinkOperations::Scope poll(ops, Kind::ZonePoll);
        ASSERT_TRUE(poll.Started());
        EXPECT_FALSE(ops.Begin(Kind::Ping));
        EXPECT_FALSE(LinkOperations::Scope(ops, Kind::Write).Started());
        ops.WhenFree([&] { ran << "write"; });
        ops.WhenFree([&] { ran << "reading"; });
        PumpedSleep(5); // the event loop runs, and nothing queued may start meanwhile
        EXPECT_TRUE(ran.isEmpty()) << "nothing runs inside the poll";
        EXPECT_EQ(ops.Current(), Kind::ZonePoll);
    }
    EXPECT_TRUE(WaitUntil([&] { return ran.size() == 2; }, 1000));
    EXPECT_EQ(ran, (QStringList{"write", "reading"}));

    // Inside a device's send nothing starts, not even when no operation is marked.
    {
        const LinkOperations::SendScope sending;
        EXPECT_FALSE(ops.Free());
        EXPECT_FALSE(ops.Begin(Kind::ZonePoll));
        ops.WhenFree([&] { ran << "after the send"; });
        PumpedSleep(5); // as above: nothing starts while the send waits
        EXPECT_EQ(ran.size(), 2);
    }
    EXPECT_TRUE(WaitUntil([&] { return ran.size() == 3; }, 1000));
    // Free, and at the top: it runs at once.
    ops.WhenFree([&] { ran << "now"; });
    EXPECT_EQ(ran.last(), "now");
}

} // namespace
