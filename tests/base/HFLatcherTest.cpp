// THFLatcher on its own: frame bytes, report processing, repeats on refusal, resends and the
// reading sequence, with a scripted base behind the report writer.
#include "PumpedWait.h"
#include "BaseOverUsb.h"
#include "ScriptedBase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include "PrintableParam.h"


// ---------------------------------------------------------------- frame bytes

struct FrameCase {
    // gtest shows each case by this name, both in the test name and through PrintTo below.
    const char *name;
    // Called on the latcher of a fresh ScriptedBase; only the first report it writes is compared
    // with the report field.
    std::function<void(THFLatcher &)> operation;
    std::vector<int> report; // the written report, report ID first; zero beyond
};
// Lets gtest print a failing parameter as its name instead of raw bytes.
void PrintTo(const FrameCase &c, std::ostream *os)
{
    *os << c.name;
}

class FrameBytes : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameBytes, WrittenReport)
{
    ScriptedBase base;
    // Acknowledge every bus command so that no resend follows.
    base.answer = [](const ByteVector &) { return QList<ByteVector>{Bytes({0x00, 0x3F, 0x14}, 24)}; };
    GetParam().operation(base.hf);
    ASSERT_GE(base.writes.size(), 1);
    // Every written report is 25 bytes: report ID 0 and 24 bytes after it, zero beyond the
    // command. Bytes pads the expected list to that length.
    EXPECT_EQ(base.writes.first().size(), 25);
    EXPECT_EQ(Written(base.writes.first()), Bytes(GetParam().report, 25));
}

// A long-form frame is 0x12, then the length, then the command. ShortForm, whose third argument is
// false, gets header 0x11 and only its one counted byte, so 0x55 is not written. SetBaseSerNum
// writes the five low bytes of its value, lowest first: 0x123456 << 8 gives 00 56 34 12 00, and
// 0xAABBCCDDEEFF loses its top byte AA. RestoreRZ4MDefaults and ResetCar send the same 0x14
// command as SetFN_NN, with 0x99 0x01 and 0x59 0x02 as function and value.
INSTANTIATE_TEST_SUITE_P(
    Operations, FrameBytes,
    ::testing::Values(
        FrameCase{"ReadingStart", [](THFLatcher &h) { h.SendRZCommand({0x3E, 0}, 2, true, false); },
                  {0x00, 0x12, 0x02, 0x3E, 0x00}},
        FrameCase{"ShortForm", [](THFLatcher &h) { h.SendRZCommand({0x30, 0x55}, 1, false, false); },
                  {0x00, 0x11, 0x01, 0x30}},
        FrameCase{"SetBaseSerNumShifted", [](THFLatcher &h) { h.SetBaseSerNum(uint64_t(0x123456) << 8); },
                  {0x00, 0x01, 0x01, 0x00, 0x56, 0x34, 0x12, 0x00}},
        FrameCase{"SetBaseSerNumFiveBytes", [](THFLatcher &h) { h.SetBaseSerNum(0xAABBCCDDEEFF); },
                  {0x00, 0x01, 0x01, 0xFF, 0xEE, 0xDD, 0xCC, 0xBB}},
        FrameCase{"CommonAddressOn", [](THFLatcher &h) { h.UseCommonAddress(true); }, {0x00, 0x01, 0x06, 0x01}},
        FrameCase{"CommonAddressOff", [](THFLatcher &h) { h.UseCommonAddress(false); }, {0x00, 0x01, 0x06, 0x00}},
        FrameCase{"Ping", [](THFLatcher &h) { h.Ping(); }, {0x00, 0x12, 0x01, 0x30}},
        FrameCase{"ZoneStatus", [](THFLatcher &h) { h.GetZoneStatus(); }, {0x00, 0x12, 0x01, 0x31}},
        FrameCase{"GetFNandNN", [](THFLatcher &h) { h.GetFNandNN(0x21, 0x07); },
                  {0x00, 0x12, 0x03, 0x38, 0x21, 0x07}},
        FrameCase{"SetFN_NN", [](THFLatcher &h) { h.SetFN_NN(0x40, 0x99); }, {0x00, 0x12, 0x03, 0x14, 0x40, 0x99}},
        FrameCase{"Defaults", [](THFLatcher &h) { h.RestoreRZ4MDefaults(); }, {0x00, 0x12, 0x03, 0x14, 0x99, 0x01}},
        FrameCase{"SetPIN", [](THFLatcher &h) { h.SetPIN(1, 2, 3, 4); }, {0x00, 0x12, 0x05, 0x3A, 1, 2, 3, 4}},
        FrameCase{"GetGrPgr", [](THFLatcher &h) { h.GetGrPgr(0x0104); }, {0x00, 0x12, 0x03, 0x3D, 0x01, 0x04}},
        FrameCase{"GetWriteProg", [](THFLatcher &h) { h.GetWriteProg(2); }, {0x00, 0x12, 0x02, 0x3B, 0x02}},
        FrameCase{"SetCar", [](THFLatcher &h) { h.SetCar(12, 4); }, {0x00, 0x12, 0x03, 0x50, 12, 4}},
        FrameCase{"ResetCar", [](THFLatcher &h) { h.ResetCar(); }, {0x00, 0x12, 0x03, 0x14, 0x59, 0x02}}),
    [](const ::testing::TestParamInfo<FrameCase> &info) { return std::string(info.param.name); });

// Once the latcher has seen the device go, each call here is dropped before any write, and no
// write is left pending.
TEST(HFLatcher, NothingIsWrittenWithoutABase)
{
    ScriptedBase base;
    SimBus::Instance().Unplug(&base.device);
    ASSERT_TRUE(WaitForSignal(&base.hf, &THFLatcher::connectedChanged, [&] { return !base.hf.isConnected(); }, 2000));
    base.hf.Ping();
    base.hf.SetFN_NN(0x40, 1);
    base.hf.UseCommonAddress(true);
    base.hf.StartReading();
    EXPECT_TRUE(base.writes.isEmpty());
    EXPECT_FALSE(base.hf.writePending());
}

TEST(HFLatcher, WriteSetsPendingUntilAcknowledged)
{
    // No answer is scripted, so the pending flag stays set until the test feeds the
    // acknowledgement itself: status 0x00 with 0x3F 0x14.
    ScriptedBase base;
    base.hf.SetFN_NN(0x40, 1);
    EXPECT_TRUE(base.hf.writePending());
    base.hf.ProcessReport(Bytes({0x00, 0x3F, 0x14}, 24));
    EXPECT_FALSE(base.hf.writePending());
}

// Who waits on the state hears of each change once, as it happens; what changes nothing is not told.
TEST(HFLatcher, StateChangesAreSignalledOnceEach)
{
    ScriptedBase base;
    QStringList changes;
    // Builds one slot per signal; the expected text shows each flag as 1 or 0.
    const auto record = [&changes](const char *name) {
        return [&changes, name](bool on) { changes << QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(on); };
    };
    QObject::connect(&base.hf, &THFLatcher::connectedChanged, record("connected"));
    QObject::connect(&base.hf, &THFLatcher::busyChanged, record("busy"));
    QObject::connect(&base.hf, &THFLatcher::writePendingChanged, record("pending"));
    QObject::connect(&base.hf, &THFLatcher::readingRunsChanged, record("reading"));
    QObject::connect(&base.hf, &THFLatcher::readingFailedChanged, record("failed"));
    // The second busy report repeats 0x80 and raises nothing, and the second acknowledgement finds
    // nothing pending. StartReading gets no reply, and ResetFlags ends the run without a failed
    // signal. The connect came in the constructor, before these slots were attached, so only the
    // disconnect is heard.
    base.hf.ProcessReport(Bytes({0x80}, 24));
    base.hf.ProcessReport(Bytes({0x80}, 24));
    base.hf.ProcessReport(Bytes({0x00}, 24));
    base.hf.SetFN_NN(0x40, 1);
    base.hf.ProcessReport(Bytes({0x00, 0x3F, 0x14}, 24));
    base.hf.ProcessReport(Bytes({0x00, 0x3F, 0x14}, 24));
    base.hf.StartReading();
    base.hf.ResetFlags();
    SimBus::Instance().Unplug(&base.device);
    ASSERT_TRUE(WaitForSignal(&base.hf, &THFLatcher::connectedChanged, [&] { return !base.hf.isConnected(); }, 2000));
    EXPECT_EQ(changes.join('|'), "busy 1|busy 0|pending 1|pending 0|reading 1|reading 0|connected 0");
}

// ---------------------------------------------------------------- report processing

struct Events {
    // Logs one line per raised signal, in order, so a case checks both which events came and that
    // no others did.
    QStringList log;
    explicit Events(THFLatcher &hf)
    {
        // Bytes go in as hex pairs separated by spaces, with the trailing space trimmed; zone and
        // card numbers go in as lower-case hex.
        QObject::connect(&hf, &THFLatcher::OnData, [this](const ByteVector &d) {
            log << QStringLiteral("Data %1").arg(QString::fromLatin1(BytesToHex(d)).trimmed());
        });
        QObject::connect(&hf, &THFLatcher::OnZoneStatus,
                         [this](uint32_t z) { log << QStringLiteral("Zone %1").arg(z, 0, 16); });
        QObject::connect(&hf, &THFLatcher::OnHFRZ4MFNMap, [this](int cnt, int idx, const ByteVector &d) {
            log << QStringLiteral("Map %1 %2 %3").arg(cnt).arg(idx).arg(QString::fromLatin1(BytesToHex(d)).trimmed());
        });
        QObject::connect(&hf, &THFLatcher::OnFNandNN,
                         [this](uint8_t b1, uint8_t b2) { log << QStringLiteral("FN %1 %2").arg(b1).arg(b2); });
        QObject::connect(&hf, &THFLatcher::OnReadProgCnt, [this](uint16_t n) { log << QStringLiteral("Cnt %1").arg(n); });
        QObject::connect(&hf, &THFLatcher::OnReadProg, [this](const ByteVector &d) {
            log << QStringLiteral("Prog %1").arg(QString::fromLatin1(BytesToHex(d)).trimmed());
        });
        QObject::connect(&hf, &THFLatcher::OnWriteProg, [this](const ByteVector &d) {
            log << QStringLiteral("WP %1").arg(QString::fromLatin1(BytesToHex(d)).trimmed());
        });
        QObject::connect(&hf, &THFLatcher::OnCardDataArrived, [this](uint64_t nr, bool bad) {
            log << QStringLiteral("Card %1 %2").arg(nr, 0, 16).arg(bad);
        });
        QObject::connect(&hf, &THFLatcher::OnInputStateArrived,
                         [this](uint8_t st, uint8_t nr, uint8_t a, uint8_t b, uint8_t s1, uint8_t s2) {
                             log << QStringLiteral("Input %1 %2 %3 %4 %5 %6").arg(st).arg(nr).arg(a).arg(b).arg(s1).arg(s2);
                         });
    }
};

struct ReportCase {
    const char *name;
    std::vector<int> report;
    const char *expected; // events, joined by '|'
};
void PrintTo(const ReportCase &c, std::ostream *os)
{
    *os << c.name;
}

class ReportProcessing : public ::testing::TestWithParam<ReportCase> {};

TEST_P(ReportProcessing, RaisesExactly)
{
    // The latcher has no device plugged. ProcessReport is fed directly, so only the decoding of
    // one 24-byte report is tested.
    THFLatcher hf{BaseOverUsb()};
    Events events(hf);
    hf.ProcessReport(Bytes(GetParam().report, 24));
    EXPECT_EQ(events.log.join('|'), QString::fromLatin1(GetParam().expected));
}

// The ping answer passes on twenty bytes, from the reply code onward. The zone is 0x11 and 0x22
// plus the high nibble A of 0xAB, giving 0xA2211. Other replies need the mark 0x64 at index 10;
// 0x63 or 0x65 there raise nothing. 0x3C reads 01 02 as 258, high byte first. A report starting
// 0x02 gives card 0x0504030201, lowest byte first, with 0x80 after it giving flag 1. One starting
// 0x0C gives state 12, number 7, then bytes 0x44 0x33 0x22 0x11 in reverse order.
INSTANTIATE_TEST_SUITE_P(
    Replies, ReportProcessing,
    ::testing::Values(
        ReportCase{"PingAnswerNeedsNoMark", {0x00, 0x30, 0x56, 0x34, 0x12, 0, 6, 5},
                   "Data 30 56 34 12 00 06 05 00 00 00 00 00 00 00 00 00 00 00 00 00"},
        ReportCase{"ZoneStatusUsesHighNibble", {0x00, 0x31, 0x00, 0x11, 0x22, 0xAB, 0, 0, 0, 0, 0x64}, "Zone a2211"},
        ReportCase{"ZoneStatusWithoutMark", {0x00, 0x31, 0x00, 0x11, 0x22, 0xAB, 0, 0, 0, 0, 0x63}, ""},
        ReportCase{"FunctionPage", {0x00, 0x3E, 13, 1, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x64},
                   "Map 13 1 10 11 12 13 14 15"},
        ReportCase{"FunctionValue", {0x00, 0x38, 0x21, 0x07, 0, 0, 0, 0, 0, 0, 0x64}, "FN 33 7"},
        ReportCase{"FunctionValueWithoutMark", {0x00, 0x38, 0x21, 0x07, 0, 0, 0, 0, 0, 0, 0x65}, ""},
        ReportCase{"WriteProgChunk", {0x00, 0x3B, 0, 13, 1, 2, 3, 4, 5, 6, 0x64}, "WP 00 0D 01 02 03 04 05 06"},
        ReportCase{"ProgramCount", {0x00, 0x3C, 0x01, 0x02, 0, 0, 0, 0, 0, 0, 0x64}, "Cnt 258"},
        ReportCase{"ProgramPage", {0x00, 0x3D, 12, 3, 12, 4, 0, 0, 13, 1, 0x64}, "Prog 0C 03 0C 04 00 00 0D 01"},
        ReportCase{"UnknownCode", {0x00, 0x45, 1, 2, 3, 4, 5, 6, 7, 8, 0x64}, ""},
        ReportCase{"CardToggle", {0x02, 0x01, 0x02, 0x03, 0x04, 0x05, 0x80}, "Card 504030201 1"},
        ReportCase{"InputState", {0x0C, 0x07, 0x11, 0x22, 0x33, 0x44}, "Input 12 7 68 51 34 17"}),
    [](const ::testing::TestParamInfo<ReportCase> &info) { return std::string(info.param.name); });

// Busy and refused are bits 0x80 and 0x40 of byte 0, taken afresh from each report: 0xC0 sets
// both, and 0x00 clears both.
TEST(HFLatcher, StatusBitsFollowEveryReport)
{
    THFLatcher hf{BaseOverUsb()};
    hf.ProcessReport(Bytes({0xC0}, 24));
    EXPECT_TRUE(hf.isBusy());
    EXPECT_TRUE(hf.isRefused());
    hf.ProcessReport(Bytes({0x00}, 24));
    EXPECT_FALSE(hf.isBusy());
    EXPECT_FALSE(hf.isRefused());
}

TEST(HFLatcher, ShortAndEmptyReportsAreReadAsZeroFilled)
{
    THFLatcher hf{BaseOverUsb()};
    Events events(hf);
    // An empty report raises nothing, a single byte still sets busy, and 00 30 is decoded as a
    // zero-filled ping answer, so there is one Data event in all.
    hf.ProcessReport({});
    hf.ProcessReport({0x80});
    EXPECT_TRUE(hf.isBusy());
    hf.ProcessReport({0x00, 0x30});
    EXPECT_EQ(events.log.size(), 1);
}

TEST(HFLatcher, DiagnosticListRecordsFramesBothWays)
{
    ScriptedBase base;
    base.hf.SendRZCommand({0x38, 1, 2}, 3, true, false);
    base.hf.ProcessReport(Bytes({0x00, 0x38, 1, 5, 0, 0, 0, 0, 0, 0, 0x64}, 24));
    base.hf.ProcessReport(Bytes({0x00, 0x00}, 24)); // status only: not listed
    // The sent frame is listed without its report ID, all 24 bytes. The received report is listed
    // with its status byte, up to index 12, which includes the 0x64 mark. A status-only report
    // adds no line, an empty line ends the list, and copying leaves the latcher's own list empty.
    QStringList lines;
    base.hf.CopyDiagnosticLines(lines);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "S -> 12 03 38 01 02 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  R = 0");
    EXPECT_EQ(lines[1], "R -> 00 38 01 05 00 00 00 00 00 00 64 00 00  R = 0");
    EXPECT_EQ(lines[2], "");
    EXPECT_TRUE(base.hf.DiagnosticLines().isEmpty());
}

// ---------------------------------------------------------------- repeats and resends

TEST(HFLatcher, ThreeRefusalsGiveThreeWritesAndTheCallReturns)
{
    ScriptedBase base;
    // Every answer is status 0x40, refused. SetFN_NN writes the same report three times and then
    // returns instead of waiting on.
    base.answer = [](const ByteVector &) { return QList<ByteVector>{Bytes({0x40}, 24)}; };
    base.hf.SetFN_NN(0x40, 1);
    EXPECT_EQ(base.writes.size(), 3);
    for (const QByteArray &w : base.writes)
        EXPECT_EQ(Written(w), Bytes({0x00, 0x12, 0x03, 0x14, 0x40, 0x01}, 25));
}

TEST(HFLatcher, RefusalThenAcceptanceWritesTwice)
{
    ScriptedBase base;
    int n = 0;
    // Refused once, then acknowledged: the second write is accepted and clears the pending flag.
    base.answer = [&n](const ByteVector &) {
        return QList<ByteVector>{++n == 1 ? Bytes({0x40}, 24) : Bytes({0x00, 0x3F, 0x14}, 24)};
    };
    base.hf.SetFN_NN(0x40, 1);
    EXPECT_EQ(base.writes.size(), 2);
    EXPECT_FALSE(base.hf.writePending());
}

TEST(HFLatcher, WithoutAgainARefusedFrameGoesOnce)
{
    ScriptedBase base;
    base.answer = [](const ByteVector &) { return QList<ByteVector>{Bytes({0x40}, 24)}; };
    // Unlike SetFN_NN, a refused Ping is not repeated, even with 400 ms of event processing after
    // it.
    base.hf.Ping();
    PumpedSleep(400);
    EXPECT_EQ(base.writes.size(), 1);
}

TEST(HFLatcher, NoReplyGivesAtMostThreeResendsApart)
{
    ScriptedBase base;
    // With no answer script, the read is resent at least 250 ms apart, and the latcher stops after
    // three resends, giving four identical writes.
    base.hf.GetFNandNN(0x21, 0);
    // The latcher gives up on the tick after the third resend: its count goes back to 0.
    ASSERT_TRUE(WaitUntil([&] { return base.writes.size() >= 4 && base.hf.resendCount() == 0; }, 10000));
    ASSERT_EQ(base.writes.size(), 4); // the command and three resends
    for (const QByteArray &w : base.writes)
        EXPECT_EQ(w, base.writes.first());
    for (int i = 1; i < base.writeTimes.size(); ++i)
        EXPECT_GE(base.writeTimes[i] - base.writeTimes[i - 1], 250) << "resend " << i << " came early";
    EXPECT_EQ(base.hf.resendCount(), 0);
}

TEST(HFLatcher, ReplyWithoutMarkKeepsTheResendTimerRunning)
{
    ScriptedBase base;
    Events events(base.hf);
    // Index 10 of this reply is zero, not 0x64. It raises no zone event and does not count as the
    // answer, so a resend still follows.
    base.answer = [](const ByteVector &) {
        return QList<ByteVector>{Bytes({0x00, 0x31, 0x11, 0x22, 0x33, 0, 0, 0, 0, 0x00}, 24)};
    };
    base.hf.GetFNandNN(0x21, 0); // resent
    EXPECT_TRUE(WaitUntil([&] { return base.writes.size() >= 2; }, 5000));
    EXPECT_TRUE(events.log.isEmpty());
}

TEST(HFLatcher, ReplyStopsTheResends)
{
    ScriptedBase base;
    base.answer = [](const ByteVector &f) {
        // f is the frame without its report ID, so f[3] is the function number asked for. Echoing
        // it with the 0x64 mark counts as the answer, and no resend comes within 450 ms.
        return QList<ByteVector>{Bytes({0x00, 0x38, f[3], 9, 0, 0, 0, 0, 0, 0, 0x64}, 24)};
    };
    base.hf.GetFNandNN(0x21, 0);
    PumpedSleep(450);
    EXPECT_EQ(base.writes.size(), 1);
}

TEST(HFLatcher, BaseFreedWithinTheLimitGetsTheFrame)
{
    ScriptedBase base;
    base.hf.ProcessReport(Bytes({0x80}, 24)); // the base says busy
    // The freeing status report arrives through the event loop 100 ms later; Send waits for busy
    // to clear while events run, then writes once.
    QTimer::singleShot(100, &base.hf, [&base] { base.device.Send(Bytes({0x00}, 24)); });
    base.hf.Send(THFLatcher::UseCommonAddressFrame(true));
    EXPECT_EQ(base.writes.size(), 1);
}

TEST(HFLatcher, UnplugEndsTheBusyWait)
{
    ScriptedBase base;
    base.hf.ProcessReport(Bytes({0x80}, 24)); // the base says busy
    // Unplugging during that wait makes Send give up with false before any write.
    QTimer::singleShot(50, &base.hf, [&base] { SimBus::Instance().Unplug(&base.device); });
    EXPECT_FALSE(base.hf.Send(THFLatcher::UseCommonAddressFrame(true)));
    EXPECT_TRUE(base.writes.isEmpty());
}

// ---------------------------------------------------------------- reading sequence

namespace {
// Answers the reading sequence of a module with cnt function numbers.
QList<ByteVector> ReadingAnswer(const ByteVector &f, int cnt)
{
    // f lacks the report ID: f[0] is the 0x12 header, f[2] the command and f[3] its argument.
    if (f[0] != 0x12)
        return {};
    switch (f[2]) {
    case 0x3E:
        // A page reply holds cnt, the page index echoed back, and its first function number 0x10 +
        // 6 × page, for example 0x16 for page 1.
        return {Bytes({0x00, 0x3E, cnt, f[3], 0x10 + f[3] * 6, 0, 0, 0, 0, 0, 0x64}, 24)};
    case 0x3B:
        return {Bytes({0x00, 0x3B, 0, 3, 1, 2, 3, 0, 0, 0, 0x64}, 24)};
    case 0x3C:
        return {Bytes({0x00, 0x3C, 0, 9, 0, 0, 0, 0, 0, 0, 0x64}, 24)};
    default:
        return {};
    }
}
} // namespace

TEST(HFLatcherReading, ThirteenFunctionsReadPagesZeroToTwo)
{
    // 13 functions fill pages 0 to 2 (6 + 6 + 1). The sequence then asks 0x3B 0 and 0x3C 0 once
    // each, five writes in all.
    ScriptedBase base;
    base.answer = [](const ByteVector &f) { return ReadingAnswer(f, 13); };
    QList<int> pages;
    QObject::connect(&base.hf, &THFLatcher::OnHFRZ4MFNMap, [&](int, int idx, const ByteVector &) { pages << idx; });
    QObject::connect(&base.hf, &THFLatcher::OnWriteProg, [](const ByteVector &) {});
    QObject::connect(&base.hf, &THFLatcher::OnReadProgCnt, [](uint16_t) {});
    base.hf.StartReading();
    EXPECT_TRUE(WaitForSignal(&base.hf, &THFLatcher::readingRunsChanged, [&] { return !base.hf.ReadingRuns(); }, 3000));
    EXPECT_FALSE(base.hf.ReadingFailed());
    EXPECT_EQ(pages, (QList<int>{0, 1, 2}));
    QList<QByteArray> expected;
    for (auto req : {Bytes({0x3E, 0}), Bytes({0x3E, 1}), Bytes({0x3E, 2}), Bytes({0x3B, 0}), Bytes({0x3C, 0})}) {
        // Each expected write is report ID 0, header 0x12, length 2, command and argument,
        // zero-filled to 25 bytes.
        ByteVector r = Bytes({0x00, 0x12, 0x02}, 25);
        r[3] = req[0];
        r[4] = req[1];
        expected << QByteArray(reinterpret_cast<const char *>(r.data()), int(r.size()));
    }
    EXPECT_EQ(base.writes, expected);
}

TEST(HFLatcherReading, FullListStopsAtPageTwentyOne)
{
    ScriptedBase base;
    // The count says 250, yet the last page asked for is 21: twenty-two pages, or 132 function
    // numbers.
    base.answer = [](const ByteVector &f) { return ReadingAnswer(f, 250); };
    int lastPage = -1;
    QObject::connect(&base.hf, &THFLatcher::OnHFRZ4MFNMap, [&](int, int idx, const ByteVector &) { lastPage = idx; });
    base.hf.StartReading();
    EXPECT_TRUE(WaitForSignal(&base.hf, &THFLatcher::readingRunsChanged, [&] { return !base.hf.ReadingRuns(); }, 5000));
    EXPECT_FALSE(base.hf.ReadingFailed());
    EXPECT_EQ(lastPage, 21);
}

int main(int argc, char **argv)
{
    // The application object provides the event loop that the pumped waits, timers and signals
    // need. The simulated HID backend is chosen before any test plugs a device.
    QCoreApplication app(argc, argv);
    HidController::useSimulatedBackend();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
