// The virtual module: profiles, its side of every bus command, its memory, and what it sends
// on its own, seen through TRZ4M.
#include "../device/ModuleFixture.h"
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Every test of this fixture starts its own simulation; TearDown stops it, so the bus holds no
// devices for the next test.
class Profiles : public ::testing::Test {
protected:
    void TearDown() override { StopSimulation(); }
    QString Write(const QByteArray &content)
    {
        // The counter gives each write its own file (p1.json, p2.json and so on), so one test can
        // write several profiles.
        const QString path = Dir.filePath(QStringLiteral("p%1.json").arg(++m_count));
        QFile file(path);
        // EXPECT is used rather than ASSERT, since gtest's fatal assertions cannot be used in a
        // function that returns a value.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }
    QTemporaryDir Dir;

private:
    int m_count = 0;
};

TEST_F(Profiles, BadProfilesAreRefusedWithTheReasonAndPlugNothing)
{
    // Each case holds the profile text and a piece of the error it must raise. The limits traced:
    // 0x100 is 256, past 255; the password has 17 characters against 16; the trace text is 53
    // bytes against 52; the last case pads an empty list with 8 MB of spaces, so the file exceeds
    // 8 MB.
    struct {
        QByteArray Content;
        const char *Reason;
    } cases[] = {
        {"{ not json", "not a JSON object"},
        {"[1, 2]", "not a JSON object"},
        {R"({"modules": 5})", "\"modules\" must be a list"},
        {R"({"modules": [7]})", "module 1: not an object"},
        {R"({"modules": [{"functions": [{"fn": "0x100", "value": 1}]}]})", "functions[0].fn must be a number from 0 to 255"},
        {R"({"modules": [{"functions": [{"fn": 16}]}]})", "functions[0].value must be a number"},
        {R"({"modules": [{"programs": [[1]]}]})", "programs[0] must be [group, subgroup]"},
        {R"({"modules": [{"fn57": [300]}]})", "fn57[0] must be a number from 0 to 255"},
        {R"({"modules": [{"usbPassword": "12345678901234567"}]})", "usbPassword has more than 16"},
        {R"({"modules": [{"trace": [{"dir": "up", "text": "x"}]}]})", "trace[0].dir must be"},
        {R"({"modules": [{"trace": [{"dir": "in", "hex": "0G"}]}]})", "trace[0].hex must be hexadecimal"},
        {R"({"modules": [{"trace": [{"dir": "in", "text": ")" + QByteArray(53, 'x') + R"("}]}]})", "at most 52 bytes"},
        {R"({"modules": [{"engineStart": {"alarm": ["25:00"]}}]})", "alarm day 1: \"25:00\" is not HH:mm"},
        {R"({"modules": [{"messages": [{"code": "0x81", "hex": "123"}]}]})", "messages[0].hex must be hexadecimal"},
        {R"({"modules": [{"faults": {"busyMs": -5}}]})", "busyMs must be a number"},
        {R"({"modules": [{"faults": {"refuseAtRequest": "x"}}]})", "refuseAtRequest must be a number"},
        {R"({"modules": [{"faults": {"keepsOldValue": [300]}}]})", "keepsOldValue[0] must be a number from 0 to 255"},
        {"{\"modules\": []" + QByteArray(8 * 1024 * 1024, ' ') + "}", "is larger than 8 MB"},
    };
    // A refused profile must leave the bus without devices, which is checked after every case.
    for (const auto &c : cases) {
        QString error;
        EXPECT_FALSE(StartSimulation(Write(c.Content), &error)) << c.Content.left(80).constData();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.Reason))) << error.toStdString();
        EXPECT_TRUE(SimBus::Instance().Devices().isEmpty());
    }
    QString error;
    // A path to a file that was never written fails with the open error.
    EXPECT_FALSE(StartSimulation(Dir.filePath(QStringLiteral("missing.json")), &error));
    EXPECT_TRUE(error.contains(QLatin1String("Cannot open the simulation profile")));
}

TEST_F(Profiles, DefaultProfileDescribesAPlausibleModule)
{
    QString error;
    // An empty path yields the default profile checked below.
    ASSERT_TRUE(StartSimulation(QString(), &error)) << error.toStdString();
    ASSERT_EQ(CurrentSimulation().Modules.size(), 1);
    const ModuleProfile &p = CurrentSimulation().Modules[0]->Profile();
    EXPECT_EQ(p.Product, QStringLiteral("RZ4M v6.05"));
    // The product text v6.05 maps to the number 605.
    EXPECT_EQ(TRZ4M::FirmwareVersionOf(p.Product), 605);
    EXPECT_EQ(p.Programs.size(), 9);
    EXPECT_EQ(p.FN57List.size(), 13u);
    EXPECT_EQ(p.EngineStart.size(), 48u);
    EXPECT_GE(p.Trace.size(), 6);
    EXPECT_TRUE(p.UsbPassword.isEmpty());
    // Each listed function must appear exactly once in FunctionList, not merely be present.
    const auto has = [&p](int fn) { return std::count(p.FunctionList.begin(), p.FunctionList.end(), quint8(fn)) == 1; };
    for (int fn : {0x01, 0x02, 0x03, 0x04, 0x06, 0x07, 0x57, 0x59, 0x82, 0x83, 0x84})
        EXPECT_TRUE(has(fn)) << fn;
    EXPECT_EQ(SimBus::Instance().Devices().size(), 1);
    StopSimulation();
    EXPECT_TRUE(SimBus::Instance().Devices().isEmpty());
}

// Formats a reply as code, data and mark, with the code and mark as two hex digits each, or "none"
// when there is no reply. The expected strings below are in this form.
QString Reply(const std::optional<BusReply> &reply)
{
    if (!reply)
        return QStringLiteral("none");
    return QStringLiteral("%1 %2 %3")
        .arg(reply->Code, 2, 16, QLatin1Char('0'))
        .arg(QString::fromLatin1(BytesToHex(reply->Data).trimmed()))
        .arg(reply->Mark, 2, 16, QLatin1Char('0'));
}

TEST_F(Profiles, BusCommandsAnswerFromTheProfile)
{
    ASSERT_TRUE(StartSimulation(QString(), nullptr));
    VirtualModule &m = *CurrentSimulation().Modules[0];
    // The last field is the mark. 0x39 with 0 answers 01 02 03 04 06 07 10 11, without 05, so
    // reading FN05 with 0x38 gets zero data and mark 65. 0x3D with 9 gets the same answer, after 8
    // carried a single entry, and so does 0x3B with 3. 0x3C answers 09, the nine programs, and
    // 0x3B leads with 0D, the 13 entries of FN57List. An unknown command, a 0x14 write and an
    // empty command get no reply.
    struct {
        ByteVector Command;
        const char *Reply;
    } cases[] = {
        {{0x39, 0}, "39 01 02 03 04 06 07 10 11 00"},
        {{0x39, 15}, "39 00 00 00 00 00 00 00 00 0f"},
        {{0x39, 16}, "39 00 00 00 00 00 00 00 00 65"},
        {{0x38, 0x57, 0x00}, "38 57 04 00 00 00 00 00 00 00"},
        {{0x38, 0x05, 0x00}, "38 00 00 00 00 00 00 00 00 65"},
        {{0x3B, 0}, "3b 00 0D 00 01 02 03 04 05 00"},
        {{0x3B, 2}, "3b 02 0D 0C 00 00 00 00 00 00"},
        {{0x3B, 3}, "3b 00 00 00 00 00 00 00 00 65"},
        {{0x3C}, "3c 00 09 00 00 00 00 00 00 00"},
        {{0x3D, 0, 4}, "3d 14 01 15 05 21 07 28 02 00"},
        {{0x3D, 0, 8}, "3d 29 01 00 00 00 00 00 00 00"},
        {{0x3D, 0, 9}, "3d 00 00 00 00 00 00 00 00 65"},
        {{0x14, 0x10, 0x05}, "none"},
        {{0x77}, "none"},
        {{}, "none"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Reply(m.HandleBusCommand(c.Command)), QString::fromLatin1(c.Reply)) << BytesToHex(c.Command).constData();
}

TEST_F(Profiles, WritesChangeTheModulesMemory)
{
    ASSERT_TRUE(StartSimulation(QString(), nullptr));
    VirtualModule &m = *CurrentSimulation().Modules[0];
    // 0x14 writes one function: FN57 := 9.
    m.HandleBusCommand({0x14, 0x57, 0x09});
    EXPECT_EQ(m.FunctionValue(0x57), 9);
    // 0x3A writes the four PIN functions, FN01 to FN04, in one command.
    m.HandleBusCommand({0x3A, 9, 8, 7, 6});
    EXPECT_EQ((std::array<quint8, 4>{m.FunctionValue(1), m.FunctionValue(2), m.FunctionValue(3), m.FunctionValue(4)}),
              (std::array<quint8, 4>{9, 8, 7, 6}));
    // 0x50 learns a car: group 13 goes into FN06 and subgroup 1 into FN07.
    m.HandleBusCommand({0x50, 13, 1});
    EXPECT_EQ(m.FunctionValue(6), 13);
    EXPECT_EQ(m.FunctionValue(7), 1);
    m.HandleBusCommand({0x50, 99, 99});   // a program the firmware does not carry
    EXPECT_EQ(m.FunctionValue(6), 13);
    // FN59 := 2 resets the car, setting FN06 and FN07 to 0xFF.
    m.HandleBusCommand({0x14, 0x59, 0x02});
    EXPECT_EQ(m.FunctionValue(0x59), 2);
    EXPECT_EQ(m.FunctionValue(6), 0xFF);
    EXPECT_EQ(m.FunctionValue(7), 0xFF);
    // FN99 := 1 restores the defaults: FN57 goes back to 1, FN02 from 8 to 1, and FN13 to 30.
    m.HandleBusCommand({0x14, 0x99, 0x01});
    EXPECT_EQ(m.FunctionValue(0x57), 1);
    EXPECT_EQ(m.FunctionValue(0x02), 1);
    EXPECT_EQ(m.FunctionValue(0x13), 30);
}

using ThroughTheLoader = ModuleTest;

// Declared ahead, with 63 as the default length, so the test above the definition can pass a
// length of its own.
QByteArray BusCommand(std::initializer_list<quint8> command, quint8 length = 0x3F);

// On USB the length byte tells restoring the defaults and resetting the car (short form) from
// plain writes of the same bytes; a length that fits no command is not carried out.
TEST_F(Profiles, LengthByteDecidesWhatAWriteDoes)
{
    // Length 3 is the short form, which runs the special action, while 63 stores the byte like any
    // other function. Length 10 fits neither, so FN13 keeps its default of 30.
    const struct {
        const char *Name;
        std::initializer_list<quint8> Command;
        quint8 Length;
        int Fn, Value;   // afterwards
    } cases[] = {
        {"defaults, short form", {0x14, 0x99, 0x01}, 3, 0x57, 1},
        {"0x99 := 1, long form", {0x14, 0x99, 0x01}, 63, 0x57, 4},
        {"0x99 := 1, long form, stored", {0x14, 0x99, 0x01}, 63, 0x99, 1},
        {"car reset, short form", {0x14, 0x59, 0x02}, 3, 0x06, 0xFF},
        {"0x59 := 2, long form", {0x14, 0x59, 0x02}, 63, 0x06, 12},
        {"0x59 := 2, long form, stored", {0x14, 0x59, 0x02}, 63, 0x59, 2},
        {"plain write, short form", {0x14, 0x13, 0x05}, 3, 0x13, 30},
        {"plain write, other length", {0x14, 0x13, 0x05}, 10, 0x13, 30},
        {"plain write", {0x14, 0x13, 0x05}, 63, 0x13, 5},
    };
    for (const auto &c : cases) {
        // The simulation is started again for each case, so earlier writes do not carry over.
        ASSERT_TRUE(StartSimulation(QString(), nullptr));
        VirtualModule &m = *CurrentSimulation().Modules[0];
        m.OutputReport(BusCommand(c.Command, c.Length));
        EXPECT_EQ(m.FunctionValue(quint8(c.Fn)), c.Value) << c.Name;
    }
}

// Output report of a bus command, as the loader writes it; length 63 but for the short form.
QByteArray BusCommand(std::initializer_list<quint8> command, quint8 length)
{
    // A 65-byte report: byte 0 stays 0, byte 1 is 0x10, byte 2 is the length byte, and the command
    // starts at byte 3. Unused bytes stay 0.
    QByteArray report(65, 0);
    report[1] = 0x10;
    report[2] = char(length);
    int i = 3;
    for (quint8 b : command)
        report[i++] = char(b);
    return report;
}

TEST_F(ThroughTheLoader, WrittenValueIsReadBack)
{
    TRZ4M &rz = Start();
    rz.SetFN_NN(0x13, 77);
    rz.GetFNandNN(0x13, 0);
    // 19 and 77 are FN13 and its new value in decimal, as the log prints them.
    ASSERT_TRUE(WaitForSignal(rz, &TRZ4M::OnFNandNN, [this] { return Log->Events.contains("OnFNandNN(19,77)"); }, 2000));
    EXPECT_EQ(Module->FunctionValue(0x13), 77);
}

// Its own messages come on its own clock: after it is opened and then at its interval, with no
// end mark from the loader.
TEST_F(ThroughTheLoader, ItSendsItsOwnSettingsMessagesOnItsOwnClock)
{
    TRZ4M &rz = Start([](ModuleProfile &p) {
        p.SettingsDelayMs = 30;
        p.SettingsIntervalMs = 150;
    });
    // Two OnAPN events mean the first round after the delay and one round at the interval have
    // come, without the loader sending an end mark.
    ASSERT_TRUE(WaitForSignal(rz, &TRZ4M::OnAPN, [this] { return Only(Log->Events, {"OnAPN"}).size() == 2; }, 2000));
    EXPECT_EQ(Module->EndOfBatchCount(), 0);
    // Of the four events, only the first two are compared: one auto-start message and one APN
    // message.
    const QStringList events = Only(Log->Take(), {"OnAutoStartParameters", "OnAPN"});
    ASSERT_EQ(events.size(), 4);
    // periodic, low temperature and alarm clock on; 15 min every 6 h; 10 min at -10 °C;
    // 10 min at 11.8 V; alarm 20 min, 07:30 Monday to Thursday, 07:15 Friday, weekend off.
    EXPECT_EQ(events[0], "OnAutoStartParameters([0B 00 00 00 0F 06 00 00 0A F6 00 00 0A 76 00 00 14 07 1E 07 1E 07 1E "
                         "07 1E 07 0F FF FF FF FF 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00])");
    EXPECT_EQ(events[1], "OnAPN('internet')");
}

TEST_F(ThroughTheLoader, StateBlocksCarryTheTraceLinesInTurn)
{
    // Short trace and frame intervals let every trace line go out within the wait.
    Start([](ModuleProfile &p) { p.TraceIntervalMs = 10; p.FrameIntervalMs = 5; });
    const int lines = int(Module->Profile().Trace.size());
    // Waits for at least as many OnUsart events as the profile has trace lines.
    ASSERT_TRUE(WaitForSignal(*Rz, &TRZ4M::OnUsart, [&] { return Only(Log->Events, {"OnUsart"}).size() >= lines; }, 3000));
    const QStringList usart = Only(Log->Take(), {"OnUsart", "OnState"});
    EXPECT_TRUE(usart.contains("OnState(79,2,2,41475,1,17)"));
    const QStringList trace = Only(usart, {"OnUsart"});
    EXPECT_EQ(trace[0], "OnUsart('AT+CSQ\\x0d',true)");
    EXPECT_EQ(trace[1], "OnUsart('+CSQ: 21,0\\x0d\\x0a',false)");
    EXPECT_EQ(trace[3], "OnUsart('> ',false)");
    EXPECT_TRUE(trace[4].startsWith("OnUsart('\\x00\\x11\\x00\\x0b\\x91s`!Ce\\xf7\\x00\\x04\\xaa\\x0bCar started"));
}

TEST_F(ThroughTheLoader, ZonePollAndParametersPage)
{
    TRZ4M &rz = Start();
    rz.GetZoneStatus();
    rz.RequestParametersPage(0);
    ASSERT_TRUE(WaitForSignal(rz, &TRZ4M::OnParametersMap, [this] { return Only(Log->Events, {"OnParametersMap"}).size() == 1; }, 2000));
    const QStringList events = Only(Log->Take(), {"OnZoneStatus", "OnParametersMap"});
    EXPECT_EQ(events[0], "OnZoneStatus(261)");
    EXPECT_TRUE(events[1].startsWith("OnParametersMap(0,[01 02 03 04 0C 04 01 00 03 1E"));
}

// A busy spell says so at once and in every frame until the answer; nothing reaches the host
// inside its write; a command that comes while it is busy is lost.
TEST_F(ThroughTheLoader, BusyFramesRepeatUntilTheAnswerAndACommandMeanwhileIsLost)
{
    Start([](ModuleProfile &p) {
        p.Faults.BusyMs = 200;
        p.FrameIntervalMs = 30;
        p.Monitoring = false;
        p.SettingsDelayMs = -1;
    });
    QStringList kinds;
    QObject::connect(Module, &VirtualHidDevice::InputReport, [&](const QByteArray &r) {
        // Reports starting with 0x20 are frames, busy when bit 0x80 of byte 2 is set. Any other
        // report is an answer, named by byte 3 in hex.
        kinds << (quint8(r[0]) == 0x20 ? (quint8(r[2]) & 0x80 ? "busy" : "free") : QStringLiteral("answer %1").arg(quint8(r[3]), 0, 16));
    });
    Module->OutputReport(BusCommand({0x38, 0x57}));
    // No report is emitted inside OutputReport itself.
    EXPECT_TRUE(kinds.isEmpty()) << "inside the host's write";
    ASSERT_TRUE(QTest::qWaitFor([&] { return kinds.contains("busy"); }, 2000));
    // Sent while the module is busy: it is counted as a request but never answered.
    Module->OutputReport(BusCommand({0x38, 0x13}));   // while busy
    ASSERT_TRUE(QTest::qWaitFor([&] { return kinds.contains("answer 57"); }, 2000));
    PumpedSleep(300);   // no second answer comes
    // With a 200 ms busy spell and a frame every 30 ms, at least five frames come before the
    // answer, and all of them say busy.
    EXPECT_GE(kinds.indexOf("answer 57"), 5) << kinds.join(' ').toStdString();
    EXPECT_EQ(kinds.mid(0, kinds.indexOf("answer 57")).filter("busy").size(), kinds.indexOf("answer 57"));
    EXPECT_FALSE(kinds.contains("answer 13"));
    // Both commands are counted, the lost one included.
    EXPECT_EQ(Module->RequestCount(), 2);
}


// What the module sent, one word per report.
QStringList Kinds(const QList<QByteArray> &reports, const QByteArray &answer)
{
    QStringList out;
    for (const QByteArray &r : reports) {
        if (r == answer)
            out << "answer";
        else if (r.size() == 8)
            out << "short";
        else if (r.size() == 64 && quint8(r[0]) == 0x10 && quint8(r[1]) == 0x64 && quint8(r[11]) == 0x65)
            out << "error";
        else if (r.size() == 64 && quint8(r[0]) == 0x20)
            out << (r[3] ? QStringLiteral("message %1").arg(quint8(r[3]), 0, 16) : QStringLiteral("frame"));
        else
            out << "noise";
    }
    return out;
}

TEST_F(ThroughTheLoader, FaultAtARequestNumberHitsThatRequestAndNoOther)
{
    Start([](ModuleProfile &p) { p.FrameIntervalMs = 0; p.Monitoring = false; });
    // The expected answer for FN57, built by calling the handler directly rather than through a
    // report.
    const QByteArray answer = VirtualModule::BusReplyReport(*Module->HandleBusCommand({0x38, 0x57, 0}));
    QList<QByteArray> sent;
    QObject::connect(Module, &VirtualHidDevice::InputReport, [&](const QByteArray &r) { sent << r; });
    QStringList struck;
    QObject::connect(Module, &VirtualModule::FaultStruck, [&](const QString &what, int n) {
        struck << QStringLiteral("%1@%2").arg(what).arg(n);
    });
    const struct {
        const char *Name;
        int ModuleFaults::*AtRequest;
        int Offset;   // silence and unplug count the requests before the fault
        QStringList Second, Third;
    } cases[] = {
        {"refuse", &ModuleFaults::RefuseAtRequest, 0, {"error"}, {"answer"}},
        {"bad reply", &ModuleFaults::BadReplyAtRequest, 0, {"noise"}, {"answer"}},
        {"short reply", &ModuleFaults::ShortReplyAtRequest, 0, {"short"}, {"answer"}},
        {"messages", &ModuleFaults::MessagesAtRequest, 0, {"answer", "message a1", "message 81"}, {"answer"}},
        {"silent", &ModuleFaults::SilentAfterRequests, -1, {}, {}},
        {"unplug", &ModuleFaults::UnplugAfterRequests, -1, {}, {}},   // last: it leaves the bus
    };
    for (const auto &c : cases) {
        ModuleFaults faults;
        // The fault lands on the second of the three commands each case sends. With a count of 10,
        // at is 12: request 11 is answered, request 12 gets the fault, and the third command is
        // answered again. Silence and unplug take at - 1, as they count the requests before the
        // fault, so the second and third commands get nothing.
        const int at = Module->RequestCount() + 2;
        // The pointer to member picks which fault field this case sets; the other fields keep the
        // values of a default-constructed ModuleFaults.
        faults.*c.AtRequest = at + c.Offset;
        Module->SetFaults(faults);
        struck.clear();
        QList<QStringList> got;
        for (int i = 0; i < 3; ++i) {
            sent.clear();
            Module->OutputReport(BusCommand({0x38, 0x57}));
            PumpedSleep(40);   // its answer comes after its answer delay, or never
            got << Kinds(sent, answer);
        }
        EXPECT_EQ(got, (QList<QStringList>{{"answer"}, c.Second, c.Third})) << c.Name;
        // The fault reports its name and the request number at, for silence and unplug too.
        EXPECT_EQ(struck, QStringList{QStringLiteral("%1@%2").arg(QLatin1String(c.Name)).arg(at)}) << c.Name;
    }
    // Unplug ran last, so the module has left the bus and the loader must report the lost
    // connection.
    EXPECT_FALSE(SimBus::Instance().Devices().contains(Module));
    EXPECT_TRUE(WaitForSignal(*Rz, &TRZ4M::connectedChanged, [this] { return !Rz->isConnected(); }, 2000));
}

TEST_F(ThroughTheLoader, BusyAtARequestHoldsOnlyThatAnswer)
{
    TRZ4M &rz = Start([](ModuleProfile &p) { p.FrameIntervalMs = 0; });
    // Only the second read from now is held, for 400 ms.
    Module->Faults().BusyAtRequest = Module->RequestCount() + 2;
    Module->Faults().BusyAtRequestMs = 400;
    QElapsedTimer clock;
    const auto read = [&](quint8 fn) {
        Log->Take();
        clock.start();
        rz.GetFNandNN(fn, 0);
        return WaitForSignal(rz, &TRZ4M::OnFNandNN, [&] { return !Only(Log->Events, {"OnFNandNN"}).isEmpty(); }, 3000) ? clock.elapsed() : -1;
    };
    // The first and third reads come back quickly. The second takes at least 390 ms, a margin
    // below the 400 ms hold, and less than 2 s.
    EXPECT_LT(read(0x57), 300);
    const qint64 busy = read(0x13);
    EXPECT_GE(busy, 390);
    EXPECT_LT(busy, 2000);
    EXPECT_LT(read(0x14), 300);
}

TEST_F(ThroughTheLoader, RefusedWriteSetsTheErrorBitAndAKeptValueIsAnsweredAsUsual)
{
    // FN13 answers writes as usual but keeps its old value of 30.
    TRZ4M &rz = Start([](ModuleProfile &p) { p.Faults.KeepsOldValue = {0x13}; });
    rz.SetFN_NN(0x13, 77);
    rz.SetFN_NN(0x14, 5);
    rz.GetFNandNN(0x13, 0);
    ASSERT_TRUE(WaitForSignal(rz, &TRZ4M::OnFNandNN, [this] { return Log->Events.contains("OnFNandNN(19,30)"); }, 2000));
    // A kept value does not raise the module error.
    EXPECT_FALSE(rz.moduleError());
    EXPECT_EQ(Module->FunctionValue(0x13), 30);
    EXPECT_EQ(Module->FunctionValue(0x14), 5);

    // The next request, the FN15 write, is refused: the error bit rises and FN15 keeps 1. The
    // repeated write is accepted and clears the bit.
    Module->Faults().RefuseAtRequest = Module->RequestCount() + 1;
    rz.SetFN_NN(0x15, 9);
    ASSERT_TRUE(WaitForSignal(rz, &TRZ4M::moduleErrorChanged, [&rz] { return rz.moduleError(); }, 2000));
    EXPECT_EQ(Module->FunctionValue(0x15), 1);
    rz.SetFN_NN(0x15, 9);
    EXPECT_TRUE(WaitForSignal(rz, &TRZ4M::moduleErrorChanged, [&rz] { return !rz.moduleError(); }, 2000));
    EXPECT_EQ(Module->FunctionValue(0x15), 9);
}

TEST_F(ThroughTheLoader, OwnMessagesWaitForAQuietLoaderOnlyWhenHeldBack)
{
    for (const bool hold : {true, false}) {
        TRZ4M &rz = Start([hold](ModuleProfile &p) {
            p.SettingsDelayMs = 100;
            p.SettingsIntervalMs = 100;
            p.HoldOwnMessages = hold;
        });
        rz.SendEndOfBatch();
        Log->Take();
        // The loader keeps talking for four times the delay.
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 400)
            rz.GetFNandNN(0x57, 0);
        // Held back, no APN message comes while the loader talks. Not held, at least two come
        // within 400 ms at a 100 ms interval.
        if (hold)
            EXPECT_TRUE(Only(Log->Events, {"OnAPN"}).isEmpty());
        else
            EXPECT_GE(Only(Log->Events, {"OnAPN"}).size(), 2);
        if (hold) {
            // Once the loader falls quiet, the held message must still come.
            EXPECT_TRUE(WaitForSignal(rz, &TRZ4M::OnAPN, [this] { return !Only(Log->Events, {"OnAPN"}).isEmpty(); }, 2000));
        }
    }
}

TEST_F(ThroughTheLoader, OwnMessagesInTheMiddleOfASequenceFailItAndTheNextReadingSucceeds)
{
    TRZ4M &rz = Start([](ModuleProfile &p) { p.HoldOwnMessages = false; });
    // Own messages come at the fifth request from now, inside the reading that the sequence
    // performs.
    Module->Faults().MessagesAtRequest = Module->RequestCount() + 5;
    ASSERT_TRUE(RunSequence());
    EXPECT_TRUE(rz.sequenceFailed());
    // The answer to the request that was on its way when the messages came may still arrive: it
    // belongs to this reading, not to the next one counted below. Wait until the pages stop.
    const auto pages = [&] { return Only(Log->Events, {"OnRZ4MFNMemoryMap"}).size(); };
    // Repeats 200 ms sleeps until a whole sleep passes without a new page; seen starts at -1, so
    // at least one sleep runs.
    for (qsizetype seen = -1; seen != pages();) {
        seen = pages();
        PumpedSleep(200);
    }
    // The messages that failed the sequence have reached the log.
    EXPECT_FALSE(Only(Log->Take(), {"OnAPN"}).isEmpty());
    ASSERT_TRUE(RunSequence());
    EXPECT_FALSE(rz.sequenceFailed());
    // The following reading must deliver all 16 pages without failing.
    EXPECT_EQ(Only(Log->Events, {"OnRZ4MFNMemoryMap"}).size(), 16);
}

} // namespace
