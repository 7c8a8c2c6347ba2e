// The connect-time read sequence end to end against the virtual module.
#include "ModuleFixture.h"

namespace {

// Answers like the module: each page with its index in byte 11 (pageMark may put another mark
// there), the FN57 chunk, a program count of 2 and a status frame for the end mark; the page
// repeatedPage is answered twice.
void AnswerLikeTheModule(ScriptedDevice &device, quint8 (*pageMark)(quint8 page), int repeatedPage = -1)
{
    device.AutoAck = false;
    device.OnWrite = [&device, pageMark, repeatedPage](const QByteArray &r) {
        QByteArray reply = Bytes({0x10, 0x64, r[3]});
        reply.resize(64, '\0');
        if (quint8(r[1]) == 0x20) {
            device.Send(ScriptedDevice::Frame(0x00));
            return;
        }
        if (quint8(r[3]) == 0x39)
            reply[11] = char(pageMark(quint8(r[4])));
        if (quint8(r[3]) == 0x3C)
            reply[4] = 2;
        device.Send(reply);
        if (quint8(r[3]) == 0x39 && quint8(r[4]) == repeatedPage)
            device.Send(reply);
    };
}

TEST_F(ModuleTest, ReadSequenceFetchesSixteenPagesFN57ChunkAndProgramCount)
{
    TRZ4M &rz = Start();
    Module->ClearReceived();
    ASSERT_TRUE(RunSequence());
    EXPECT_FALSE(rz.sequenceFailed());
    EXPECT_FALSE(rz.SequenceWatchdog()->isActive());
    // The end mark is queued by the last answer's handler and may leave a pause later.
    EXPECT_TRUE(WaitUntil([this] { return Module->EndOfBatchCount() > 0; }, 3000));
    EXPECT_EQ(Requests(Module->Received()), FullSequenceRequests());
    EXPECT_EQ(Module->EndOfBatchCount(), 1);

    const QStringList events = Only(Log->Take(), {"OnRZ4MFNMemoryMap", "OnWriteProg", "OnReadProgCnt"});
    ASSERT_EQ(events.size(), 18);
    const auto &list = Module->Profile().FunctionList;
    for (int page = 0; page < 16; ++page) {
        const ByteVector expected(list.begin() + page * 8, list.begin() + page * 8 + 8);
        EXPECT_EQ(events[page], QStringLiteral("OnRZ4MFNMemoryMap(%1,%2)").arg(page).arg(HexArg(expected)));
    }
    EXPECT_EQ(events[16], "OnWriteProg([00 0D 00 01 02 03 04 05])");
    EXPECT_EQ(events[17], "OnReadProgCnt(9)");
}

TEST_F(ModuleTest, ErrorReplyToAFunctionPageMovesOnToTheFN57List)
{
    ScriptedDevice device;
    AnswerLikeTheModule(device, [](quint8 page) { return quint8(page == 3 ? 0x65 : page); });
    TRZ4M &rz = ConnectTo(device);
    EventLog log(rz);
    rz.StartReadSequence();
    ASSERT_TRUE(WaitForSignal(rz, &TRZ4M::sequenceActiveChanged, [&rz] { return !rz.sequenceActive(); }, 3000));
    EXPECT_FALSE(rz.sequenceFailed());
    EXPECT_EQ(Requests(device.Written), (QStringList{"39:00", "39:01", "39:02", "39:03", "3B:00", "3C:00", "41"}));
    EXPECT_TRUE(log.Take().contains("OnRZ4MFNMemoryMap(101,[00 00 00 00 00 00 00 00])"));
}

// An answer that comes twice, or late from an earlier reading, must not start a second chain
// of page requests beside the one the reading runs.
TEST_F(ModuleTest, RepeatedPageAnswerDoesNotRequestThePagesTwice)
{
    ScriptedDevice device;
    AnswerLikeTheModule(device, [](quint8 page) { return page; }, 2);
    TRZ4M &rz = ConnectTo(device);
    EventLog log(rz); // the pages are parsed for a listener only
    rz.StartReadSequence();
    ASSERT_TRUE(WaitForSignal(rz, &TRZ4M::sequenceActiveChanged, [&rz] { return !rz.sequenceActive(); }, 3000));
    EXPECT_FALSE(rz.sequenceFailed());
    ASSERT_TRUE(WaitUntil([&] { return device.Written.size() >= FullSequenceRequests().size(); }, 3000));
    PumpedSleep(100); // a second chain would go on writing
    EXPECT_EQ(Requests(device.Written), FullSequenceRequests());
}

// A spoilt answer to a page is asked for once more, as the base link resends; spoilt twice, the
// reading fails at that page and says the reply came garbled.
class GarbledPage : public ModuleTest, public ::testing::WithParamInterface<int> {};

TEST_P(GarbledPage, IsAskedForOnceMore)
{
    const int spoilt = GetParam();
    ScriptedDevice device;
    AnswerLikeTheModule(device, [](quint8 page) { return page; });
    int left = spoilt;
    const auto answer = device.OnWrite;
    device.OnWrite = [&device, &left, answer](const QByteArray &r) {
        if (quint8(r[1]) == 0x10 && quint8(r[3]) == 0x39 && quint8(r[4]) == 4 && left > 0) {
            --left;
            device.Send(QByteArray(64, char(0x5A)));
            return;
        }
        answer(r);
    };
    TRZ4M &rz = ConnectTo(device);
    EventLog log(rz); // the pages are parsed for a listener only
    rz.StartReadSequence();
    ASSERT_TRUE(WaitForSignal(rz, &TRZ4M::sequenceActiveChanged, [&rz] { return !rz.sequenceActive(); }, 3000));
    const bool fails = spoilt > 1;
    EXPECT_EQ(rz.sequenceFailed(), fails) << Requests(device.Written).join(" ").toStdString();
    EXPECT_EQ(Requests(device.Written).count("39:04"), 2) << Requests(device.Written).join(" ").toStdString();
    if (fails) {
        EXPECT_EQ(rz.sequenceFailure().step, LinkFailure::Step::ListPage);
        EXPECT_EQ(rz.sequenceFailure().a, 5);
        EXPECT_EQ(int(rz.sequenceFailure().what), int(LinkFailure::What::Garbled));
    }
}

INSTANTIATE_TEST_SUITE_P(Spoilt, GarbledPage, ::testing::Values(1, 2),
                         [](const auto &info) { return info.param == 1 ? "Once" : "Twice"; });

TEST_F(ModuleTest, SettingsMessageDuringTheSequenceEndsItAsFailed)
{
    TRZ4M &rz = Start();
    QObject::connect(&rz, &TRZ4M::OnRZ4MFNMemoryMap, Module, [this](quint8 idx) {
        if (idx == 2)
            Module->QueueMessage(0x81, StringToBytes("internet"));
    });
    ASSERT_TRUE(RunSequence());
    EXPECT_TRUE(rz.sequenceFailed());
    EXPECT_LT(Module->Received().size(), 16);
}

TEST_F(ModuleTest, UnplugInTheMiddleOfTheSequenceEndsEveryWait)
{
    TRZ4M &rz = Start([](ModuleProfile &p) { p.Faults.UnplugAfterRequests = 5; });
    rz.StartReadSequence();
    ASSERT_TRUE(WaitForSignal(rz, &TRZ4M::connectedChanged, [&rz] { return !rz.isConnected(); }, 3000));
    EXPECT_TRUE(Log->Take().contains("OnDisconnect()"));
    EXPECT_EQ(Module->RequestCount(), 6);
    // Nothing more is written, and the sequence has failed at once, not at the watchdog.
    rz.ReadFNMap(0);
    rz.SendEndOfBatch();
    EXPECT_EQ(Module->RequestCount(), 6);
    EXPECT_FALSE(rz.sequenceActive());
    EXPECT_TRUE(rz.sequenceFailed());
    EXPECT_FALSE(rz.SequenceWatchdog()->isActive());
}

TEST_F(ModuleTest, PasswordIsAskedUntilTheRightOneArrives)
{
    TRZ4M &rz = Start([](ModuleProfile &p) { p.UsbPassword = "4321"; });
    EXPECT_TRUE(WaitForSignal(rz, &TRZ4M::passwordRequiredChanged, [&rz] { return rz.passwordRequired(); }, 2000));
    rz.SendUSBPassword("0000");
    PumpedSleep(30);
    EXPECT_TRUE(rz.passwordRequired());
    EXPECT_FALSE(Module->PasswordAccepted());
    rz.SendUSBPassword("4321");
    EXPECT_TRUE(WaitForSignal(rz, &TRZ4M::passwordRequiredChanged, [&rz] { return !rz.passwordRequired(); }, 2000));
    ASSERT_TRUE(RunSequence());
    EXPECT_FALSE(rz.sequenceFailed());
}

} // namespace
