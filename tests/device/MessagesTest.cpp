// Input reports into events: settings messages per code, state blocks, bus and zone replies,
// status bits, toggles, short and long reports, exceptions in handlers.
#include "EventLog.h"
#include "ModuleOverUsb.h"
#include "LinkTestSupport.h"
#include <random>

namespace {

// Cuts text to width and pads it with fill, giving the fixed-width fields that settings messages
// carry.
QByteArray Text(const QByteArray &text, int width, char fill = ' ')
{
    QByteArray out = text.left(width);
    out.resize(width, fill);
    return out;
}

// Always 48 bytes: 24 UTF-16 units, high byte first, padded with spaces.
QByteArray Wide(const QString &text)
{
    QByteArray out;
    for (int i = 0; i < 24; ++i) {
        const char16_t unit = i < text.size() ? text[i].unicode() : u' ';
        out.append(char(unit >> 8)).append(char(unit & 0xFF));
    }
    return out;
}

QByteArray Seq(int from, int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out.append(char(from + i));
    return out;
}

ByteVector Vec(const QByteArray &bytes)
{
    return StringToBytes(bytes);
}

// One settings-message case: code at d[3], payload from d[4], the expected event text, and whether
// a read step is taken.
struct MessageCase {
    const char *Name;
    quint8 Code;
    QByteArray Payload;   // d[4] on
    QString Event;        // empty: nothing raised
    bool Steps;           // the read sequence takes a step (and outside a sequence fails)
};

// Multi-byte numbers are big-endian. For example, TCPCR bytes 01 02 03 04 give 0x01020304 =
// 16909060, and the port bytes 1F 90 give 8080. Blank padding is trimmed, but NUL padding stays as
// \x00. ReserveAccount keeps only 4 bytes, HelpMessage 47 and ParametersMap 32. For 0x91 and 0x92
// the event gets the buffer from d[2]: status, code, then the 60 bytes.
std::vector<MessageCase> MessageCases()
{
    const quint8 status = 0x01;   // toggle 1, nothing else
    ByteVector memory = Vec(Bytes({status, 0x91}) + Seq(0x40, 60));
    ByteVector pageRcr = Vec(Bytes({status, 0x92}) + Seq(0x40, 60));
    return {
        {"ConnectionString", 0x80, Text("gps.example.com:7000", 50), "OnConnectionString('gps.example.com:7000')", true},
        {"APNBlanks", 0x81, Text("internet", 50), "OnAPN('internet')", true},
        {"APNZerosStay", 0x81, Text("internet", 50, '\0'),
         "OnAPN('internet" + QString("\\x00").repeated(42) + "')", true},
        {"UserName", 0x82, Text("user", 32), "OnUserName('user')", true},
        {"Password", 0x83, Text("secret", 32), "OnPassword('secret')", true},
        {"TCPCR", 0x84, Bytes({1, 2, 3, 4}), "OnTCPCR(16909060)", true},
        {"ConnectionString2", 0x85, Text("a:1", 50), "OnConnectionString2('a:1')", true},
        {"ConnectionString3", 0x86, Text("b:2", 50), "OnConnectionString3('b:2')", true},
        {"USBPassword", 0x87, Text("pw", 16), "OnUSBPassword('pw')", true},
        {"ReserveAccount", 0x88, QByteArray("1234WXYZ"), "OnReserveAccount('1234')", true},
        {"LMTOwnerName", 0x89, Text("Jonas", 16), "OnLMTOwnerName('Jonas')", true},
        {"RZ4MCR", 0x8A, Bytes({0x80, 0, 0, 1}), "OnRZ4MCR(2147483649)", true},
        {"PhoneNumber", 0x8B, Bytes({2, 0x11}) + Text("370612345678", 15), "OnPhoneNumber(2,17,'370612345678')", true},
        {"SMSPSTNCR", 0x8C, Bytes({0x40, 0, 0, 0}), "OnSMSPSTNCR(1073741824)", true},
        {"SMSPhrase1", 0x8D, Bytes({3}) + Wide(QString::fromUtf8("Labas Ąžuolai")), QString::fromUtf8("OnSMSPhrase(1,3,\"Labas Ąžuolai\")"), true},
        {"SMSPhrase2", 0x99, Bytes({4}) + Wide("Alarm"), "OnSMSPhrase(2,4,\"Alarm\")", true},
        {"HelpMessage", 0x8E, Bytes({5}) + Seq(1, 50), "OnHelpMessage(5," + HexArg(Vec(Seq(1, 47))) + ")", true},
        {"TCPServerPort", 0x8F, Bytes({0x1F, 0x90}), "OnTCPServerPort(8080)", true},
        {"AdditionalSMSText", 0x90, Bytes({1}) + Text("Call me", 50), "OnAdditionalSMSText(1,'Call me')", true},
        {"MemoryData", 0x91, Seq(0x40, 60), "OnMemoryData(" + HexArg(memory) + ")", false},
        {"PageRCR", 0x92, Seq(0x40, 60), "OnPageRCRArrived(" + HexArg(pageRcr) + ")", false},
        {"ModemData", 0x93, Text("MC55i REVISION 03.01", 43), "OnModemData('MC55i REVISION 03.01')", true},
        {"SIMpin", 0x94, Text("0000", 8), "OnSIMpin('0000')", true},
        {"HeartBeatEventId", 0x95, Bytes({0x01, 0x02}), "OnHeartBeatEventId(258)", true},
        {"PhoneNumberAdditionalCR", 0x96, Bytes({4, 0x22}), "OnPhoneNumberAdditionalCR(4,34,'')", true},
        {"AES128Key", 0x97, Bytes({1}) + Text("0123456789ABCDEF", 16), "OnAES128Key(1,'0123456789ABCDEF')", true},
        {"AlarmSettings", 0x98, Bytes({0, 0, 0, 1, 0, 0, 0, 2}), "OnAlarmSettings(1,2)", true},
        {"RZ4MFlags", 0x9E, Bytes({0, 0, 1, 0}), "OnRZ4MFlags(256)", true},
        {"ParametersMap", 0x9F, Bytes({2}) + Seq(10, 40), "OnParametersMap(2," + HexArg(Vec(Seq(10, 32))) + ")", true},
        {"AutoStartParameters", 0xA1, Seq(1, 55), "OnAutoStartParameters(" + HexArg(Vec(Seq(1, 48))) + ")", true},
        {"UnknownCode", 0xA0, Seq(1, 10), QString(), false},
    };
}

void PrintTo(const MessageCase &c, std::ostream *os)
{
    *os << c.Name;
}

class MessageParsing : public ::testing::TestWithParam<MessageCase> {
protected:
    static void SetUpTestSuite() { HidController::useSimulatedBackend(); }
};

TEST_P(MessageParsing, RaisesItsEventAndStep)
{
    const MessageCase &c = GetParam();
    // The component is not connected, so no first-report priming applies and status 0x01 is a new
    // toggle.
    TRZ4M rz{ModuleOverUsb()};
    EventLog log(rz);
    rz.ProcessReport(ScriptedDevice::Frame(0x01, Bytes({c.Code}) + c.Payload));
    EXPECT_EQ(log.Take(), c.Event.isEmpty() ? QStringList() : QStringList{c.Event});
    // Outside a reading, a step ends as failed, so sequenceFailed mirrors Steps.
    EXPECT_EQ(rz.sequenceFailed(), c.Steps);
}

INSTANTIATE_TEST_SUITE_P(PerCode, MessageParsing, ::testing::ValuesIn(MessageCases()),
                         [](const auto &info) { return std::string(info.param.Name); });

class Receiving : public ::testing::Test {
protected:
    static void SetUpTestSuite() { HidController::useSimulatedBackend(); }
    // Log is declared after Rz, so it is constructed after the component it connects to.
    TRZ4M Rz{ModuleOverUsb()};
    EventLog Log{Rz};
};

// A module just taken up: its first report is still to come and none is counted yet.
class ReceivingAfterConnect : public LinkTest {
protected:
    // Connects through the bus, so firstReportPending is set before each test.
    void SetUp() override
    {
        ConnectTo(Module);
        Log = std::make_unique<EventLog>(*Rz);
    }
    void TearDown() override
    {
        // The log goes first, before the base TearDown destroys the component.
        Log.reset();
        LinkTest::TearDown();
    }
    ScriptedDevice Module;
    std::unique_ptr<EventLog> Log;
};

// Whether or not the window listens to a settings message, it ends a running reading as failed;
// the memory reports 0x91 and 0x92 take no step.
TEST_F(Receiving, SettingsMessagesEndARunningSequenceWithoutAHandler)
{
    QList<int> codes;
    for (int code = 0x80; code <= 0x99; ++code)
        codes << code;
    codes << 0x9E << 0x9F << 0xA1;
    // A fresh component per code, so each case starts one new reading with no earlier state.
    for (int code : codes) {
        TRZ4M bare{ModuleOverUsb()};
        bare.StartReadSequence();
        bare.ProcessReport(ScriptedDevice::Frame(0x01, Bytes({code})));
        const bool stepless = code == 0x91 || code == 0x92;
        // Memory codes 0x91 and 0x92 leave the reading running and unfailed; every other listed
        // code ends it as failed.
        EXPECT_EQ(bare.sequenceActive(), stepless) << std::hex << code;
        EXPECT_EQ(bare.sequenceFailed(), !stepless) << std::hex << code;
    }
}

// The status byte is byte 2 of a module frame only. A bus reply or zone reply after a frame that
// said "error" or "password" leaves those as the frame said; a reply clears Busy (the module
// answered); a report of no known kind changes nothing.
TEST_F(Receiving, StatusBitsComeOnlyFromModuleFrames)
{
    // The flags carry over from row to row. After 0xF0, the 0x38 bus reply clears only busy. The
    // 3-byte frame with status 0x50 still sets error and password. The short zone reply leaves
    // those flags as the row before set them.
    struct {
        QByteArray Report;
        bool Busy, Error, Monitoring, Password;
    } cases[] = {
        {ScriptedDevice::Frame(0x80), true, false, false, false},
        {ScriptedDevice::Frame(0x40), false, true, false, false},
        {ScriptedDevice::Frame(0x10), false, false, false, true},
        {ScriptedDevice::Frame(0xF0), true, true, true, true},
        {Bytes({0x10, 0x64, 0x38}) + QByteArray(61, 0), false, true, true, true}, // bus reply
        {ScriptedDevice::Frame(0x80), true, false, false, false},
        {Bytes({0x10, 0x64, 0x39}) + QByteArray(61, 0), false, false, false, false},
        {Bytes({0x10, 0x64, 0x3D}) + QByteArray(61, 0), false, false, false, false},
        {Bytes({0x40, 0x25, 0x64, 0, 0, 1, 5}) + QByteArray(57, 0), false, false, false, false}, // zone reply
        {Bytes({0x55, 0x00, 0xC0}) + QByteArray(61, 0), false, false, false, false},           // no known kind
        {Bytes({0x20, 0x00, 0x50}), false, true, false, true},                                 // short frame
        {Bytes({0x40, 0x25, 0x64}), false, true, false, true},                                 // short zone reply
    };
    for (const auto &c : cases) {
        Rz.ProcessReport(c.Report);
        EXPECT_EQ(Rz.isBusy(), c.Busy) << c.Report.left(3).toHex().constData();
        EXPECT_EQ(Rz.moduleError(), c.Error) << c.Report.left(3).toHex().constData();
        EXPECT_EQ(Rz.isMonitoring(), c.Monitoring) << c.Report.left(3).toHex().constData();
        EXPECT_EQ(Rz.passwordRequired(), c.Password) << c.Report.left(3).toHex().constData();
    }
}

// The first frame after connect stores toggle 2 and raises nothing. The same toggle is then
// ignored, toggle 3 is read, and its repeat is ignored.
TEST_F(ReceivingAfterConnect, FirstFrameAfterConnectOnlyPrimesTheToggle)
{
    Rz->ProcessReport(ScriptedDevice::Frame(0x02, Bytes({0x81}) + Text("first", 50)));
    EXPECT_TRUE(Log->Take().isEmpty());
    EXPECT_EQ(Rz->lastMessageToggle(), 2);
    EXPECT_FALSE(Rz->firstReportPending());
    Rz->ProcessReport(ScriptedDevice::Frame(0x02, Bytes({0x81}) + Text("same toggle", 50)));
    Rz->ProcessReport(ScriptedDevice::Frame(0x03, Bytes({0x81}) + Text("next", 50)));
    Rz->ProcessReport(ScriptedDevice::Frame(0x03, Bytes({0x81}) + Text("repeat", 50)));
    EXPECT_EQ(Log->Take(), QStringList{"OnAPN('next')"});
}

// A state block at d[3] with status 0x20. Its fixed bytes show up in OnState: 4F is 79, A2 03 is
// 0xA203 = 41475, and 11 is 17. Trace flags and the line length follow.
QByteArray StateFrame(quint8 traceFlags, const QByteArray &line, int lengthByte = -1)
{
    QByteArray block = Bytes({0x4F, 0x02, 0x03, 0xA2, 0x03, 0x01, 0x11, traceFlags,
                              lengthByte < 0 ? int(line.size()) : lengthByte}) + line;
    return ScriptedDevice::Frame(0x20, block);
}

TEST_F(Receiving, StateBlocksRaiseStateEveryTimeAndTraceLinesOncePerToggle)
{
    // A state block raises OnState on every frame, but a trace line only when its toggle changes:
    // the repeated 0x01 frame adds no Usart line, while 0x42 brings toggle 2 with false.
    Rz.ProcessReport(StateFrame(0x01, "AT+CSQ\r"));
    Rz.ProcessReport(StateFrame(0x01, "AT+CSQ\r"));
    Rz.ProcessReport(StateFrame(0x42, "+CSQ: 21,0"));
    const QString state = "OnState(79,2,3,41475,1,17)";
    EXPECT_EQ(Log.Take(), (QStringList{state, "OnUsart('AT+CSQ\\x0d',true)", state, state,
                                       "OnUsart('+CSQ: 21,0',false)"}));
    EXPECT_TRUE(Rz.isMonitoring());
    EXPECT_EQ(Rz.lastUsartToggle(), 2);
}

TEST_F(Receiving, TraceLineIsCutAtTheEndOfTheReport)
{
    // The length byte claims 200, but after the 9-byte header at d[3] only 64 - 12 = 52 bytes
    // remain, so the line is cut to 52.
    Rz.ProcessReport(StateFrame(0x03, Seq('A', 52), 200));
    const QStringList events = Log.Take();
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[1], "OnUsart('" + QString::fromLatin1(Seq('A', 52)) + "',true)");
}

TEST_F(Receiving, StateBlockBitDoesNotHideAMessageToggle)
{
    // Both start at d[3]: in monitoring a message frame keeps the state-block bit, and its new
    // toggle tells that d[3] on is the message; the next frame, same toggle, is a state block.
    Rz.ProcessReport(ScriptedDevice::Frame(0x21, Bytes({0x95, 0x00, 0x07})));
    EXPECT_EQ(Log.Take(), (QStringList{"OnHeartBeatEventId(7)"}));
    Rz.ProcessReport(ScriptedDevice::Frame(0x21, Bytes({0x4F, 0x02, 0x02})));
    EXPECT_EQ(Log.Take(), (QStringList{"OnState(79,2,2,0,0,0)"}));
}

// Layout: 10 64, the code, 8 data bytes padded with zeros, then a mark byte at d[11].
QByteArray BusReply(int code, const QByteArray &data, int mark)
{
    QByteArray d = Bytes({0x10, 0x64, code}) + Text(data, 8, '\0') + Bytes({mark});
    d.resize(64, '\0');
    return d;
}

TEST_F(Receiving, BusRepliesPerCode)
{
    struct {
        QByteArray Report;
        QStringList Events;
        bool ReplyError;
    } cases[] = {
        {BusReply(0x38, Bytes({0x57, 0x04}), 0), {"OnFNandNN(87,4)"}, false},
        {BusReply(0x39, Seq(0x10, 8), 0x83), {"OnRZ4MFNMemoryMap(3,[10 11 12 13 14 15 16 17])"}, false},
        {BusReply(0x39, QByteArray(), 0x65), {"OnRZ4MFNMemoryMap(101,[00 00 00 00 00 00 00 00])"}, true},
        {BusReply(0x3B, Bytes({0, 13, 0, 1, 2, 3, 4, 5}), 0), {"OnWriteProg([00 0D 00 01 02 03 04 05])"}, false},
        {BusReply(0x3C, Bytes({0x01, 0x09}), 0), {"OnReadProgCnt(265)"}, false},
        {BusReply(0x3D, Bytes({12, 3, 12, 4, 13, 1, 0, 0}), 0), {"OnReadProg([0C 03 0C 04 0D 01 00 00])"}, false},
        {BusReply(0x38, Bytes({0x57, 0x04}), 0x65), {}, true},
        {BusReply(0x3B, Bytes({0, 13}), 0x65), {}, true},
        {BusReply(0x3D, Bytes({1, 2}), 0x65), {}, true},
        {BusReply(0x3E, Bytes({1, 2}), 0), {}, false},
    };
    for (const auto &c : cases) {
        Rz.ProcessReport(c.Report);
        EXPECT_EQ(Log.Take(), c.Events) << c.Report.left(12).toHex(' ').constData();
        EXPECT_EQ(Rz.replyError(), c.ReplyError);
    }
}

TEST_F(Receiving, ZoneReply)
{
    // Only 0x64 in byte 2 is a zone reply: 00 01 05 gives 0x105 = 261. The 0x63 report is ignored.
    Rz.ProcessReport(Bytes({0x40, 0x25, 0x64, 0x00, 0x00, 0x01, 0x05}) + QByteArray(57, 0));
    Rz.ProcessReport(Bytes({0x40, 0x25, 0x63, 0x00, 0x00, 0x01, 0x05}) + QByteArray(57, 0));
    EXPECT_EQ(Log.Take(), QStringList{"OnZoneStatus(261)"});
}

TEST_F(ReceivingAfterConnect, ShortReportsCountOnlyTheirStatusAndLongOnesAreCut)
{
    // Each short report is counted (3 in all) and clears firstReportPending. The 4-byte one sets
    // busy from 0x83, but its toggle is not stored because it holds no whole message.
    Rz->ProcessReport(QByteArray());
    Rz->ProcessReport(Bytes({0x20, 0x00}));
    Rz->ProcessReport(Bytes({0x20, 0x00, 0x83, 0x81}));   // busy, new toggle, but no whole message
    EXPECT_TRUE(Rz->isBusy());
    EXPECT_EQ(Rz->lastMessageToggle(), 0);
    EXPECT_EQ(Rz->reportCounter(), 3);
    EXPECT_FALSE(Rz->firstReportPending());
    // A report longer than 64 bytes is parsed from its first 64, and its new toggle 1 raises the
    // APN event.
    QByteArray longReport = ScriptedDevice::Frame(0x01, Bytes({0x81}) + Text("long", 50)) + QByteArray(100, 'x');
    Rz->ProcessReport(longReport);
    EXPECT_EQ(Log->Take(), QStringList{"OnAPN('long')"});
}

TEST_F(ReceivingAfterConnect, ExceptionInAHandlerDropsTheRestOfThatReportOnly)
{
    // The handler throws only on OnState events.
    Log->OnEvent = [](const QString &event) {
        if (event.startsWith("OnState"))
            throw std::runtime_error("handler failed");
    };
    // The state block throws before the message is looked at.
    Rz->ProcessReport(ScriptedDevice::Frame(0x21, Bytes({0x81})));
    // Status 0x21 carries the state-block bit, so OnState throws before the message is reached.
    // The report is then not counted and the first report is still pending.
    EXPECT_TRUE(Rz->firstReportPending());
    EXPECT_EQ(Rz->reportCounter(), 0);
    Log->OnEvent = nullptr;
    Log->Take();
    // The next report is handled normally: it is counted as 1 and clears firstReportPending.
    Rz->ProcessReport(ScriptedDevice::Frame(0x02, Bytes({0x81}) + Text("after", 50)));
    EXPECT_EQ(Rz->reportCounter(), 1);
    EXPECT_FALSE(Rz->firstReportPending());
}

TEST_F(Receiving, ReplayMessageReadsByteZeroAsStatusAndByteOneAsCode)
{
    // A template record seen from one byte before it: the stored code 0x8C is the message code.
    ByteVector record = {0x00, 0x8C, 0x40, 0x00, 0x00, 0x00};
    Rz.ReplayMessage(record);
    EXPECT_EQ(Log.Take(), QStringList{"OnSMSPSTNCR(1073741824)"});
    // Records of zero or one byte lack a code and raise nothing.
    Rz.ReplayMessage({});
    Rz.ReplayMessage({0x00});
    EXPECT_TRUE(Log.Take().isEmpty());
}

// The expected versions: digits after a lowercase "v" preceded by a space are joined into one
// number, ignoring other characters ("v6.03 r2" gives 6032, "v1x2" gives 12). Without such a "v",
// or with no digits, the result is 0. Too many digits give INT_MAX.
TEST(FirmwareVersion, FromTheProductString)
{
    struct {
        const char *Product;
        int Version;
    } cases[] = {
        {"Module v6.03", 603},      {"Module 6.03", 0},       {"Module v6.03 r2", 6032}, {"RZ4M v6.05", 605},
        {"Modulev6.03", 0},         {"", 0},                  {"RZ4M V6.05", 0},         {"A B v1x2", 12},
        {"RZ4M v", 0},              {"RZ4M v99999999999999", INT_MAX},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TRZ4M::FirmwareVersionOf(QString::fromLatin1(c.Product)), c.Version) << c.Product;
}

} // namespace

namespace {

TEST(RandomReports, AreProcessedWithoutHarm)
{
    HidController::useSimulatedBackend();
    TRZ4M rz{ModuleOverUsb()};
    EventLog log(rz);
    // The fixed seed 99 makes the run repeatable.
    std::mt19937 random(99);
    for (int i = 0; i < 20000; ++i) {
        // Lengths run from 0 to 89, so both short and over-long reports occur.
        QByteArray report(int(random() % 90), '\0');
        for (char &c : report)
            c = char(random());
        // Often one of the known kinds, so the parsers behind them are reached.
        static const char kinds[][3] = {{0x20, 0, 0}, {0x10, 0x64, 0}, {0x40, 0x25, 0x64}};
        // On even iterations, one of the three known prefixes is chosen by i % 3. For a bus or
        // module frame, byte 2 stays random, because only a non-zero kind byte is copied.
        if (report.size() >= 3 && i % 2 == 0) {
            const auto &k = kinds[i % 3];
            report[0] = k[0];
            report[1] = k[1];
            if (k[2])
                report[2] = k[2];
        }
        rz.ProcessReport(report);
    }
    EXPECT_FALSE(log.Events.isEmpty());
    // No device was ever plugged, so no report may make the component connected.
    EXPECT_FALSE(rz.isConnected());
}

} // namespace
