// The modem trace's text, without a window: cleaning, stamps, decoding, the log behind the memo.
#include "ModemTrace.h"

#include <gtest/gtest.h>
#include "PrintableParam.h"

namespace {

// A raw modem line paired with the text CleanLine must turn it into.
struct CleanCase {
    QByteArray raw, clean;
};
void PrintTo(const CleanCase &c, std::ostream *os)
{
    *os << PrintableParam(c.raw.toStdString());
}
class CleanLineTest : public ::testing::TestWithParam<CleanCase> {};
TEST_P(CleanLineTest, LineBreaksBecomeBlanks)
{
    // For example, "AT\r\n" ends in a single blank, a trailing lone "\r" vanishes, and empty input
    // stays empty.
    EXPECT_EQ(TraceDecoder::CleanLine(GetParam().raw), GetParam().clean);
}
INSTANTIATE_TEST_SUITE_P(Lines, CleanLineTest,
                         ::testing::Values(CleanCase{"AT\r\n", "AT "}, CleanCase{"OK\r", "OK"},
                                           CleanCase{"A\rB\r\nC", "AB\r C"},
                                           CleanCase{"\r\n+CMGR: 0,,24\r\n0791", " +CMGR: 0,,24 0791"},
                                           CleanCase{"plain", "plain"}, CleanCase{"", ""}),
                         [](const auto &info) { return std::to_string(info.index); });

TEST(ModemTrace, LinesAreStampedAndZerosShownAsDots)
{
    ModemTrace trace;
    // The explicit length keeps the zero byte, which the trace shows as a dot. true marks an
    // outgoing ">>" line and false an incoming "<<" one.
    trace.Append(QByteArray("AT\0X\r\n", 6), true, false);
    trace.Append("OK", false, false);
    ASSERT_EQ(trace.TraceLog.size(), 2);
    EXPECT_TRUE(trace.TraceLog[0].endsWith(QStringLiteral(" >> AT.X "))) << trace.TraceLog[0].toStdString();
    EXPECT_TRUE(trace.TraceLog[1].endsWith(QStringLiteral(" << OK")));
    EXPECT_FALSE(trace.TraceLog[1].startsWith(u' ')) << "a date and time come first";
}

TEST(ModemTrace, DecodedLineFollowsTheRawOne)
{
    ModemTrace trace;
    trace.Append("AT+CMGS=20", true, false);
    trace.Append("> ", false, false);
    // The explicit length keeps the zero bytes of this binary line. It is sent after a send
    // command and its prompt.
    QByteArray pdu("\x00\x11\x00\x0B\x91\x73\x60\x00\x21\x43\xF5\x00\x04\xAA\x03" "abc", 18);
    trace.Append(pdu, true, false);
    trace.Append(pdu, true, false);
    // Five entries: the command, the prompt, the first raw line with its decoded line after it,
    // and the repeated line. The first decode disarmed the command and prompt, so the repeat is
    // not decoded.
    ASSERT_EQ(trace.TraceLog.size(), 5);
    EXPECT_EQ(trace.TraceLog[3], QStringLiteral("\tP.NR=+37060012345  DCS=4  DLEN=3\r\n\tD=abc"));
    EXPECT_TRUE(trace.TraceLog[4].contains(QStringLiteral(">> ."))) << "zero bytes of the raw line show as dots";
}

} // namespace
