// Status lamps from state blocks, and the trace lines on their way into the Log page's memo.
#include "LedWidget.h"
#include "LogPage.h"
#include "StatusTrace.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

// Runs StatusTrace against a real LogPage and a window stub. The stub's accepts flag decides
// whether lines may reach the memo.
class StatusTraceTest : public ::testing::Test {
protected:
    LogPage page;
    struct Window : TraceMemoWindow {
        bool accepts = true;
        bool TraceToMemoAllowed() const override { return accepts; }
    } window;
    bool &accepts = window.accepts;
    // Declared after page and window because members are built in declaration order, and the trace
    // is given both.
    StatusTrace trace{&page, window};

    // Lamp numbers from from to to, both included, that are lit.
    QList<int> LitLamps(int from, int to) const
    {
        QList<int> lit;
        for (int n = from; n <= to; ++n)
            if (page.Lamp(n)->isActive())
                lit.append(n);
        return lit;
    }
    QString Memo() const { return page.traceMemo->toPlainText(); }
};

TEST_F(StatusTraceTest, FlagsLightTheirLamps)
{
    // Flags 0x41 must light exactly lamps 1 and 2 of the first seven.
    trace.OnState(0x41, 0, 0, 0, 0, 0);
    EXPECT_EQ(LitLamps(1, 7), (QList<int>{1, 2})) << "Powered Up and Present only";
}

TEST_F(StatusTraceTest, TcpStatusLampsAndSignalLevel)
{
    trace.OnState(0, 0, 0, 0xA203, 7, 250);
    // This block is expected to light lamps 24 to 26 and move the signal bar to 10. The waiting
    // and sent counts appear as plain numbers.
    EXPECT_EQ(LitLamps(24, 27), (QList<int>{24, 25, 26}));
    EXPECT_EQ(page.signalLevelBar->position(), 10);
    EXPECT_EQ(page.messagesWaitingLabel->text(), QStringLiteral("7"));
    EXPECT_EQ(page.messagesSentLabel->text(), QStringLiteral("250"));
}

TEST_F(StatusTraceTest, ControlRegistersLightRequestAndProcessColumns)
{
    // Request "Read Data" (bit 7), process "Disconnect" (bit 3) and "CheckPresent" (bit 6).
    trace.OnState(0, 0x80, 0x48, 0, 0, 0);
    EXPECT_EQ(LitLamps(8, 23), (QList<int>{9, 20, 23}));
    // An all-zero block must turn every lamp off. Lamps lit by the previous block do not stay on.
    trace.OnState(0, 0, 0, 0, 0, 0);
    EXPECT_TRUE(LitLamps(1, 27).isEmpty()) << "every block sets every lamp";
}

TEST_F(StatusTraceTest, RegisterHeaderReplacesTheStampOfOutgoingLines)
{
    trace.OnState(0x41, 0x0A, 0x0B, 0xA203, 0, 0);
    page.registersToLogCheck->setChecked(true);
    trace.OnUsart("AT+CSQ", true);
    trace.OnUsart("+CSQ: 20,0", false);
    // With registers logging on, an outgoing line starts with the register values in two- and
    // four-digit hex, followed by ">>" and no date stamp.
    EXPECT_EQ(trace.Trace.TraceLog[0], QStringLiteral("MC55iCR:0A MC55iSR0B MC55iFlags41 TCPSRA203\r\n>>AT+CSQ"));
    EXPECT_TRUE(trace.Trace.TraceLog[1].endsWith(QStringLiteral(" << +CSQ: 20,0"))) << "incoming lines keep the stamp";
    // The memo holds the same header with the line break as "\n" instead of "\r\n".
    EXPECT_TRUE(Memo().contains(QStringLiteral("TCPSRA203\n>>AT+CSQ")));
}

TEST_F(StatusTraceTest, LockKeepsTheMemoAndLosesWhatCameMeanwhile)
{
    trace.OnUsart("first", true);
    // Lines arriving while the lock is on never reach the memo, even after it is released. The log
    // keeps all three lines.
    page.lockCheck->setChecked(true);
    trace.OnUsart("while locked", true);
    EXPECT_FALSE(Memo().contains(QStringLiteral("while locked")));
    page.lockCheck->setChecked(false);
    trace.OnUsart("after", true);
    EXPECT_TRUE(Memo().contains(QStringLiteral("first")));
    EXPECT_FALSE(Memo().contains(QStringLiteral("while locked")));
    EXPECT_TRUE(Memo().contains(QStringLiteral("after")));
    EXPECT_EQ(trace.Trace.TraceLog.size(), 3) << "the log keeps every line";
}

TEST_F(StatusTraceTest, WindowCanKeepLinesOutOfTheMemo)
{
    // With the window refusing, the line is still logged but the memo stays empty. Clear empties
    // the log.
    accepts = false;
    trace.OnUsart("hidden", true);
    EXPECT_TRUE(Memo().isEmpty());
    EXPECT_EQ(trace.Trace.TraceLog.size(), 1);
    trace.Clear();
    EXPECT_TRUE(trace.Trace.TraceLog.isEmpty());
}
