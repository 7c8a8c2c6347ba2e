// The trace decoder against real PDUs built from 3GPP TS 23.040 / 23.038.
#include "TraceDecoder.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include "PrintableParam.h"

namespace {
QByteArray Bytes(std::initializer_list<int> b)
{
    QByteArray out;
    for (int v : b)
        out.append(char(v));
    return out;
}

// SMS-SUBMIT without service centre: first octet, MR 0, destination +37060012345, PID 0,
// the DCS, a relative validity period, then the user data length and data.
QByteArray Submit(int firstOctet, int dcs, int udl, const QByteArray &ud)
{
    return Bytes({0x00, firstOctet, 0x00, 0x0B, 0x91, 0x73, 0x60, 0x00, 0x21, 0x43, 0xF5, 0x00, dcs, 0xAA, udl}) + ud;
}

// Feeds the send command and the prompt, then returns the decoding of the PDU line.
QString DecodeSent(TraceDecoder &d, const QByteArray &pdu)
{
    EXPECT_TRUE(d.TraceDecode("AT+CMGS=20").isEmpty());
    EXPECT_TRUE(d.TraceDecode("> ").isEmpty());
    return d.TraceDecode(pdu);
}
} // namespace

struct SubmitCase {
    const char *name;
    QByteArray pdu;
    QString expected;
};
void PrintTo(const SubmitCase &c, std::ostream *os)
{
    *os << c.name;
}

class SmsSubmitTest : public ::testing::TestWithParam<SubmitCase> {};

TEST_P(SmsSubmitTest, DecodesThePduAfterCommandAndPrompt)
{
    TraceDecoder d;
    EXPECT_EQ(DecodeSent(d, GetParam().pdu), GetParam().expected);
    EXPECT_FALSE(d.CmgsSeen);
    EXPECT_FALSE(d.CmgsPrompt);
}

const QString Head = QStringLiteral("\tP.NR=+37060012345  DCS=%1  DLEN=%2\r\n");
INSTANTIATE_TEST_SUITE_P(
    Pdus, SmsSubmitTest,
    ::testing::Values(
        // "hello" in the GSM 7-bit alphabet packs to E8 32 9B FD 06.
        SubmitCase{"SevenBit", Submit(0x11, 0x00, 5, Bytes({0xE8, 0x32, 0x9B, 0xFD, 0x06})),
                   Head.arg(0).arg(5) + QStringLiteral("\tD=hello")},
        // UCS2 "Да": U+0414 U+0430.
        SubmitCase{"Ucs2", Submit(0x11, 0x08, 4, Bytes({0x04, 0x14, 0x04, 0x30})),
                   Head.arg(8).arg(4) + QStringLiteral("\tD=") + QString::fromUtf8("Да")},
        SubmitCase{"EightBit", Submit(0x11, 0x04, 3, QByteArray("abc")), Head.arg(4).arg(3) + QStringLiteral("\tD=abc")},
        // Part 1 of 2 of message 42: UDH 05 00 03 2A 02 01, then UCS2 text.
        SubmitCase{"ConcatenatedUcs2",
                   Submit(0x51, 0x08, 10, Bytes({0x05, 0x00, 0x03, 0x2A, 0x02, 0x01, 0x04, 0x14, 0x04, 0x30})),
                   Head.arg(8).arg(10) + QStringLiteral("\tSID=42 PARTCNT=2 CURRPART=1\r\n\tD=")
                       + QString::fromUtf8("Да")},
        // The same header with 7-bit text: 7 septets of header and fill bit, then "hi" (D0 69).
        SubmitCase{"ConcatenatedSevenBit",
                   Submit(0x51, 0x00, 9, Bytes({0x05, 0x00, 0x03, 0x2A, 0x02, 0x01, 0xD0, 0x69})),
                   Head.arg(0).arg(9) + QStringLiteral("\tSID=42 PARTCNT=2 CURRPART=1\r\n\tD=hi")},
        // The line ends before the data length says: only what is there.
        SubmitCase{"ShortLine", Submit(0x11, 0x08, 8, Bytes({0x00, 0x41})),
                   Head.arg(8).arg(8) + QStringLiteral("\tD=A")},
        SubmitCase{"UnknownDcs", Submit(0x11, 0xF6, 2, QByteArray("xy")), Head.arg(246).arg(2) + QStringLiteral("\tD=")}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TraceDecoder, DecodesOnlyTheLineAfterThePrompt)
{
    TraceDecoder d;
    const QByteArray pdu = Submit(0x11, 0x04, 3, QByteArray("abc"));
    EXPECT_TRUE(d.TraceDecode(pdu).isEmpty()) << "no command seen yet";
    EXPECT_FALSE(DecodeSent(d, pdu).isEmpty());
    EXPECT_TRUE(d.TraceDecode(pdu).isEmpty()) << "a fourth line is not decoded again";
}

TEST(TraceDecoder, CmgrAnswerFromElevenDigitInternationalSender)
{
    // SMS-DELIVER from +37061234567 through the centre +37060000010, after "+CMGR: 0,,24" and
    // the line break that the trace cleaning turned into a blank.
    TraceDecoder d;
    const QByteArray line = "+CMGR: 0,,24 07917360000010F0040B917360214365F700006221129104008005C8329BFD06";
    EXPECT_EQ(d.TraceDecode(line), QStringLiteral("\tS.NR=+37061234567  F.OC=04"));
}

TEST(TraceDecoder, CmgrNationalSenderAndBadHex)
{
    TraceDecoder d;
    // Type 0x81 (national), 8 digits 86123456.
    const QByteArray line = "+CMGR: 1,,20 07917360000010F0040B9Z7360214365F7";
    EXPECT_TRUE(d.TraceDecode(line).isEmpty()) << "a bad hex digit gives nothing";
    const QByteArray national = "+CMGR: 1,,20 07917360000010F00408816821436500006221129104008001C8";
    EXPECT_EQ(d.TraceDecode(national), QStringLiteral("\tS.NR=86123456  F.OC=04"));
}

namespace {
// A server frame: protocol letter, version, box id, serial number, length, sequence id,
// checksum, command, payload; multi-byte fields least significant byte first.
QByteArray Frame()
{
    QByteArray f(25, '\0');
    f[0] = 'T';
    f[1] = 3;
    f[2] = char(0x44); f[3] = char(0x33); f[4] = char(0x22); f[5] = char(0x11);  // BI
    f[6] = char(0x40); f[7] = char(0xE2); f[8] = char(0x01); f[9] = char(0x7F);  // SN
    f[12] = char(0x10); f[13] = 0; f[14] = 0; f[15] = 0;                         // LEN
    f[20] = char(0x34); f[21] = char(0x12);                                      // SQID
    f[22] = char(0xAB);                                                          // CS
    f[23] = char(0x01); f[24] = char(0x02);                                      // CMD
    return f + QByteArray("x\0y", 3);
}
} // namespace

TEST(TraceDecoder, ServerFrameSentAfterSendCommandAndPrompt)
{
    TraceDecoder d;
    d.TraceDecode("AT^SISW=0,28");
    d.TraceDecode("^SISW: 0,28");
    EXPECT_EQ(d.TraceDecode(Frame()),
              QStringLiteral("\tPROT=T VER=3 SN=0x7F01E240 (123456)\r\n\tBI=0x11223344 SQID=0x1234 LEN=0x00000010\r\n"
                             "\tCS=0xAB CMD=0x0201\r\n\tD=x.y"));
    EXPECT_FALSE(d.TcpSendSeen || d.TcpPrompt);
}

TEST(TraceDecoder, ServerFrameReceived)
{
    TraceDecoder d;
    const QByteArray line = QByteArray("^SISR: 0,28 ") + Frame();
    EXPECT_EQ(d.TraceDecode(line),
              QStringLiteral("\tPROT=T VER=3 SQID=0x1234 LEN=0x00000010\r\n\tCS=0xAB CMD=0x0201\r\n\tD=x.y"));
    EXPECT_TRUE(d.TraceDecode("#SRECV: 0,5 short").isEmpty()) << "24 bytes or fewer are not a frame";
}

TEST(TraceDecoder, FlagsFollowCommandsAndPrompts)
{
    TraceDecoder d;
    d.TraceDecode("> ");
    EXPECT_FALSE(d.CmgsPrompt) << "a prompt counts only after the command";
    d.TraceDecode("AT+CMGS=20");
    EXPECT_TRUE(d.CmgsSeen);
    d.TraceDecode("AT#SSENDEXT=1,20");
    EXPECT_TRUE(d.TcpSendSeen);
    d.TraceDecode(">");
    EXPECT_TRUE(d.CmgsPrompt);
    EXPECT_TRUE(d.TcpPrompt);
}
