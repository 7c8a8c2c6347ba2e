// THFLatcher against the virtual base and the virtual modules in its reach.
#include "BaseRig.h"
#include "Simulation.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QJsonDocument>
#include <QTemporaryFile>
#include <functional>
#include <gtest/gtest.h>
#include "PrintableParam.h"

namespace {
// SetBaseSerNum takes the 24-bit serial shifted up a byte. Turning the common address off then
// makes only that module answer.
void Address(THFLatcher &hf, uint32_t serial)
{
    hf.SetBaseSerNum(uint64_t(serial) << 8);
    hf.UseCommonAddress(false);
}
} // namespace

TEST(VirtualBase, ReadingSequenceListsTheModulesFunctionsInPagesOfSix)
{
    // The counts, the function numbers from 0x10 upward and the program count 3 checked below are
    // what this rig's module answers.
    BaseRig rig({ReachEntry(0x123456, 6, 5, 13)});
    Address(*rig.hf, 0x123456);
    ByteVector numbers;
    QList<int> counts;
    QObject::connect(rig.hf.get(), &THFLatcher::OnHFRZ4MFNMap, [&](int cnt, int idx, const ByteVector &d) {
        counts << cnt;
        // Pages must arrive in order: page idx starts where the bytes gathered so far end, six per
        // page.
        EXPECT_EQ(idx * 6, int(numbers.size()));
        numbers.insert(numbers.end(), d.begin(), d.end());
    });
    uint16_t programs = 0;
    QObject::connect(rig.hf.get(), &THFLatcher::OnReadProgCnt, [&](uint16_t n) { programs = n; });
    QObject::connect(rig.hf.get(), &THFLatcher::OnWriteProg, [](const ByteVector &) {});
    rig.hf->StartReading();
    ASSERT_TRUE(WaitForSignal(rig.hf.get(), &THFLatcher::readingRunsChanged, [&] { return !rig.hf->ReadingRuns(); }, 4000));
    EXPECT_FALSE(rig.hf->ReadingFailed());
    EXPECT_EQ(counts, (QList<int>{13, 13, 13}));
    // Three pages carry 18 bytes; only the first 13 are function numbers.
    numbers.resize(13);
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(numbers[i], 0x10 + i);
    EXPECT_EQ(programs, 3);
    // Each bus command went out exactly once: three pages, one write-program read and one program
    // count.
    EXPECT_EQ(rig.BusFrames(0x3E), (QList<ByteVector>{{0x3E, 0}, {0x3E, 1}, {0x3E, 2}}));
    EXPECT_EQ(rig.BusFrames(0x3B), (QList<ByteVector>{{0x3B, 0}}));
    EXPECT_EQ(rig.BusFrames(0x3C), (QList<ByteVector>{{0x3C, 0}}));
}

TEST(VirtualBase, CommonAddressReachesEveryModuleAndAnAddressOnlyOne)
{
    BaseRig rig({ReachEntry(0x123456, 6, 5), ReachEntry(0x0A0B0C, 6, 7)});
    QList<ByteVector> answers;
    // With the common address on, both modules answer one ping, in reach order. Each answer holds
    // 0x30, the serial lowest byte first, then 0 and the two numbers given to ReachEntry; the
    // first is compared up to its 0x64 mark at index 9.
    QObject::connect(rig.hf.get(), &THFLatcher::OnData, [&](const ByteVector &d) { answers << d; });
    rig.hf->UseCommonAddress(true);
    rig.hf->Ping();
    ASSERT_TRUE(WaitForSignal(rig.hf.get(), &THFLatcher::OnData, [&] { return answers.size() == 2; }, 1000));
    EXPECT_EQ(ByteVector(answers[0].begin(), answers[0].begin() + 10),
              (ByteVector{0x30, 0x56, 0x34, 0x12, 0, 6, 5, 0, 0, 0x64}));
    EXPECT_EQ(ByteVector(answers[1].begin(), answers[1].begin() + 7), (ByteVector{0x30, 0x0C, 0x0B, 0x0A, 0, 6, 7}));

    answers.clear();
    Address(*rig.hf, 0x0A0B0C);
    rig.hf->Ping();
    ASSERT_TRUE(WaitForSignal(rig.hf.get(), &THFLatcher::OnData, [&] { return !answers.isEmpty(); }, 1000));
    PumpedSleep(100); // the other module, were it addressed too, would answer within this
    ASSERT_EQ(answers.size(), 1);
    // Index 1 holds the low byte of the serial, 0x0C for module 0x0A0B0C.
    EXPECT_EQ(answers[0][1], 0x0C);
}

TEST(VirtualBase, RelaysCommandsToTheAddressedModule)
{
    BaseRig rig({ReachEntry(0x111111, 6, 5), ReachEntry(0x222222, 6, 5)});
    // Only module 1, serial 0x222222, is addressed; module 0 keeps its starting value 14 for
    // function 0x12.
    Address(*rig.hf, 0x222222);
    QList<QPair<int, int>> values;
    QList<ByteVector> pages, chunks;
    uint32_t zone = 0;
    QObject::connect(rig.hf.get(), &THFLatcher::OnFNandNN, [&](uint8_t f, uint8_t v) { values << qMakePair(f, v); });
    QObject::connect(rig.hf.get(), &THFLatcher::OnReadProg, [&](const ByteVector &d) { pages << d; });
    QObject::connect(rig.hf.get(), &THFLatcher::OnWriteProg, [&](const ByteVector &d) { chunks << d; });
    QObject::connect(rig.hf.get(), &THFLatcher::OnZoneStatus, [&](uint32_t z) { zone = z; });

    rig.hf->SetFN_NN(0x12, 0x77);
    EXPECT_TRUE(WaitForSignal(rig.hf.get(), &THFLatcher::writePendingChanged, [&] { return !rig.hf->writePending(); }, 1000));
    EXPECT_EQ(rig.Module(1).FunctionValue(0x12), 0x77);
    EXPECT_EQ(rig.Module(0).FunctionValue(0x12), 14); // the other module is not touched

    // Four reads go out back to back. The wait is on the zone status, sent last, and each earlier
    // answer is then expected to be in as well.
    rig.hf->GetFNandNN(0x12, 0);
    rig.hf->GetGrPgr(0);
    rig.hf->GetWriteProg(1);
    rig.hf->GetZoneStatus();
    ASSERT_TRUE(WaitForSignal(rig.hf.get(), &THFLatcher::OnZoneStatus, [&] { return zone != 0; }, 1000));
    EXPECT_EQ(values, (QList<QPair<int, int>>{{0x12, 0x77}}));
    EXPECT_EQ(pages, (QList<ByteVector>{{12, 3, 12, 4, 13, 1, 0, 0}}));
    EXPECT_EQ(chunks, (QList<ByteVector>{{1, 8, 6, 7, 0, 0, 0, 0}}));
    EXPECT_EQ(zone, 0x30201u);

    // PIN and the car apply step's commands.
    rig.hf->SetPIN(1, 2, 3, 4);
    rig.hf->SetCar(12, 4);
    // The wait is on the last value set. The checks show PIN digit 1 in function 1 and digit 4 in
    // function 4, and SetCar's 12 and 4 in functions 0x06 and 0x07.
    ASSERT_TRUE(WaitUntil([&] { return rig.Module(1).FunctionValue(0x07) == 4; }, 1000));
    EXPECT_EQ(rig.Module(1).FunctionValue(1), 1);
    EXPECT_EQ(rig.Module(1).FunctionValue(4), 4);
    EXPECT_EQ(rig.Module(1).FunctionValue(0x06), 12);
    EXPECT_EQ(rig.Module(1).FunctionValue(0x07), 4);
    rig.hf->ResetCar();
    // ResetCar sets function 0x59 to 2 and function 0x06 to 0xFF; both are checked with no wait
    // after the call.
    EXPECT_EQ(rig.Module(1).FunctionValue(0x59), 2);
    EXPECT_EQ(rig.Module(1).FunctionValue(0x06), 0xFF);
}

TEST(VirtualBase, RefusesOnDemand)
{
    BaseRig rig({ReachEntry(0x123456, 6, 5)});
    Address(*rig.hf, 0x123456);
    // RefuseNext makes the base refuse that many frames. Three refusals use up all three writes of
    // SetFN_NN: the value stays unset and the refused bit stays on. One refusal costs one extra
    // write.
    rig.base->Faults().RefuseNext = 3;
    // Clearing what the base received first makes BusFrames count only this call's frames.
    rig.base->ClearReceived();
    rig.hf->SetFN_NN(0x12, 0x55);
    EXPECT_EQ(rig.BusFrames(0x14).size(), 3);
    EXPECT_NE(rig.Module(0).FunctionValue(0x12), 0x55);
    EXPECT_TRUE(rig.hf->isRefused());

    rig.base->Faults().RefuseNext = 1;
    rig.base->ClearReceived();
    rig.hf->SetFN_NN(0x12, 0x56);
    EXPECT_EQ(rig.BusFrames(0x14).size(), 2);
    EXPECT_EQ(rig.Module(0).FunctionValue(0x12), 0x56);
}

TEST(VirtualBase, CardDataTogglesRaiseTheEvent)
{
    // No modules are needed: card data come from the base itself, each raising one event in the
    // order sent, with its number and flag.
    BaseRig rig({});
    QList<QPair<uint64_t, bool>> cards;
    QObject::connect(rig.hf.get(), &THFLatcher::OnCardDataArrived,
                     [&](uint64_t nr, bool bad) { cards << qMakePair(nr, bad); });
    rig.base->SendCardData(0x0102030405, true);
    rig.base->SendCardData(0x0A0B0C0D0E, false);
    ASSERT_TRUE(WaitForSignal(rig.hf.get(), &THFLatcher::OnCardDataArrived, [&] { return cards.size() == 2; }, 1000));
    EXPECT_EQ(cards[0], qMakePair(uint64_t(0x0102030405), true));
    EXPECT_EQ(cards[1], qMakePair(uint64_t(0x0A0B0C0D0E), false));
}

TEST(VirtualBase, DeviceChangeConnectsTheBaseInUseAgainAndUnplugDisconnects)
{
    BaseRig rig({});
    int connects = 0, disconnects = 0;
    QObject::connect(rig.hf.get(), &THFLatcher::OnConnect, [&] { ++connects; });
    QObject::connect(rig.hf.get(), &THFLatcher::OnDisconnect, [&] { ++disconnects; });
    // Plugging a module straight into the PC is a device change on the bus; the latcher answers it
    // with one OnConnect and stays with the same base.
    VirtualModule module(ModuleProfile{});
    SimBus::Instance().Plug(&module); // a module plugged into the PC
    ASSERT_TRUE(WaitForSignal(rig.hf.get(), &THFLatcher::OnConnect, [&] { return connects == 1; }, 2000));
    EXPECT_TRUE(rig.hf->isConnected());

    SimBus::Instance().Unplug(rig.base.get());
    ASSERT_TRUE(WaitForSignal(rig.hf.get(), &THFLatcher::OnDisconnect, [&] { return disconnects == 1; }, 2000));
    EXPECT_FALSE(rig.hf->isConnected());
    rig.hf->Ping(); // dropped without a device
    // Unplugged again so the bus is empty for the next test.
    SimBus::Instance().Unplug(&module);
}

// ---------------------------------------------------------------- profiles

TEST(BaseProfile, TheShippedProfileStartsABaseWithTwoModules)
{
    QString error;
    // RZ4M_SOURCE_DIR is a macro giving the source directory. The profile puts one base on the
    // bus, and its first module has address 1193046, which is 0x123456.
    ASSERT_TRUE(StartSimulation(QStringLiteral(RZ4M_SOURCE_DIR "/data/sim/base-two-modules.json"), &error))
        << qPrintable(error);
    ASSERT_EQ(CurrentSimulation().OtherDevices.size(), 1);
    auto *base = qobject_cast<VirtualBase *>(CurrentSimulation().OtherDevices[0]);
    ASSERT_NE(base, nullptr);
    EXPECT_TRUE(base->IsPlugged());
    ASSERT_EQ(base->Modules().size(), 2);
    EXPECT_EQ(base->Modules()[0].Address, 1193046u);
    EXPECT_EQ(base->Identity().ProductID, THFLatcher::ProductId);
    StopSimulation();
    // StopSimulation unplugs everything the profile plugged.
    EXPECT_TRUE(SimBus::Instance().Devices().isEmpty());
}

struct BadProfile {
    const char *name;
    const char *json;
    const char *says; // part of the error text
};
void PrintTo(const BadProfile &c, std::ostream *os)
{
    *os << c.name;
}

class BadBaseProfiles : public ::testing::TestWithParam<BadProfile> {};

// Each profile is read from a temporary file. It must be refused, the error must name the problem,
// and nothing may be left on the bus.
TEST_P(BadBaseProfiles, AreRefusedWithAReasonAndPlugNothing)
{
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write(GetParam().json);
    file.close();
    QString error;
    EXPECT_FALSE(StartSimulation(file.fileName(), &error));
    EXPECT_TRUE(error.contains(QLatin1String(GetParam().says))) << qPrintable(error);
    EXPECT_TRUE(SimBus::Instance().Devices().isEmpty());
}

// AddressTooLarge uses 16777216, one past the largest 24-bit address; a minor of 300 does not fit
// a byte.
INSTANTIATE_TEST_SUITE_P(
    Profiles, BadBaseProfiles,
    ::testing::Values(BadProfile{"NotAnObject", R"({"base": 5})", "must be an object"},
                      BadProfile{"ModulesNotAList", R"({"base": {"modules": {}}})", "must be a list"},
                      BadProfile{"NoAddress", R"({"base": {"modules": [{"major": 6}]}})", "address"},
                      BadProfile{"AddressTooLarge", R"({"base": {"modules": [{"address": 16777216}]}})", "address"},
                      BadProfile{"VersionNotAByte", R"({"base": {"modules": [{"address": 1, "minor": 300}]}})",
                                 "minor"},
                      BadProfile{"BadModule",
                                 R"({"base": {"modules": [{"address": 1, "functions": [{"fn": 999, "value": 1}]}]}})",
                                 "module 1"}),
    [](const ::testing::TestParamInfo<BadProfile> &info) { return std::string(info.param.name); });

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    HidController::useSimulatedBackend();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace {
// The report a host writes for a bus command: report ID, long form, length, command.
QByteArray BaseBusFrame(std::initializer_list<uint8_t> command)
{
    // Report ID 0, header 0x12, length and command, zero-padded to 25 bytes: {0x38, 0x12, 0} gives
    // 00 12 03 38 12 00 and zeros.
    QByteArray report(25, 0);
    report[1] = 0x12;
    report[2] = char(command.size());
    int i = 3;
    for (uint8_t b : command)
        report[i++] = char(b);
    return report;
}

// What the base sent, one word per report.
QStringList BaseKinds(const QList<QByteArray> &reports)
{
    QStringList out;
    for (const QByteArray &r : reports) {
        // The checks run in order. Size comes first: 6 bytes is short, and any other size but
        // ReportSize is noise. Then code 0x38 with 0x64 or 0x65 at index 10. Then reports whose
        // only nonzero byte is status 0x40 or 0x80. Then all zeros.
        if (r.size() == 6)
            out << "short";
        else if (r.size() != VirtualBase::ReportSize)
            out << "noise";
        else if (r[1] == 0x38 && quint8(r[10]) == 0x64)
            out << "answer";
        else if (r[1] == 0x38 && quint8(r[10]) == 0x65)
            out << "error";
        else if (r.count('\0') == VirtualBase::ReportSize - 1 && quint8(r[0]) == 0x40)
            out << "refused";
        else if (r.count('\0') == VirtualBase::ReportSize - 1 && quint8(r[0]) == 0x80)
            out << "busy";
        else if (r.count('\0') == VirtualBase::ReportSize)
            out << "status";
        else
            out << "noise";
    }
    return out;
}

struct FaultCase {
    const char *Name;
    int Offset;   // silence and unplug count the requests before the fault
    // The expected kinds for the second and third request; the first must always be an answer.
    QStringList Second, Third;
};
} // namespace

// Three requests in a row with a fault set for the second: what each of them got.
template <typename Faults>
void ExpectFaultOnTheSecondRequest(BaseRig &rig, Faults &faults, int Faults::*field, const FaultCase &c,
                                   const std::function<int()> &requests, QObject *device)
{
    QList<QByteArray> sent;
    QStringList struck;
    // Connections made with guard as context end when guard goes out of scope, so later cases do
    // not add to these lists.
    QObject guard;
    QObject::connect(rig.base.get(), &VirtualHidDevice::InputReport, &guard, [&](const QByteArray &r) { sent << r; });
    const auto record = [&](const QString &what, int n) { struck << QStringLiteral("%1@%2").arg(what).arg(n); };
    if (auto *base = qobject_cast<VirtualBase *>(device))
        QObject::connect(base, &VirtualBase::FaultStruck, &guard, record);
    else
        QObject::connect(qobject_cast<VirtualModule *>(device), &VirtualModule::FaultStruck, &guard, record);
    // at is the number the second request below will carry: with 5 requests done, the next is 6
    // and at is 7.
    const int at = requests() + 2;
    faults.*field = at + c.Offset;
    QList<QStringList> got;
    for (int i = 0; i < 3; ++i) {
        sent.clear();
        // The frame is written to the base directly, not through the latcher, so no resend or
        // repeat adds frames.
        rig.base->OutputReport(BaseBusFrame({0x38, 0x12, 0}));
        PumpedSleep(rig.base->RelayMs + 60);   // its answer follows its relay time, or never comes
        QStringList kinds = BaseKinds(sent);
        kinds.removeAll(QStringLiteral("busy"));   // while it relays
        got << kinds;
    }
    // −1 switches the fault off again, so the next case starts with no fault set.
    faults.*field = -1;
    EXPECT_EQ(got, (QList<QStringList>{{"answer"}, c.Second, c.Third})) << c.Name;
    // The fault must strike exactly once, at request number at, under the case's name.
    EXPECT_EQ(struck, QStringList{QStringLiteral("%1@%2").arg(QLatin1String(c.Name)).arg(at)}) << c.Name;
}

TEST(VirtualBase, FaultAtARequestNumberHitsThatFrameAndNoOther)
{
    BaseRig rig({ReachEntry(0x123456, 6, 5)});
    Address(*rig.hf, 0x123456);
    const struct {
        int BaseFaults::*Field;
        FaultCase Case;
    } cases[] = {
        {&BaseFaults::RefuseAtRequest, {"refuse", 0, {"refused"}, {"answer"}}},
        {&BaseFaults::ErrorAtRequest, {"error", 0, {"error"}, {"answer"}}},
        {&BaseFaults::BadReplyAtRequest, {"bad reply", 0, {"noise"}, {"answer"}}},
        {&BaseFaults::ShortReplyAtRequest, {"short reply", 0, {"short"}, {"answer"}}},
        {&BaseFaults::SilentAfterRequests, {"silent", -1, {}, {}}},
    };
    // Silence, unlike the other base faults here, also swallows the third request.
    for (const auto &c : cases)
        ExpectFaultOnTheSecondRequest(rig, rig.base->Faults(), c.Field, c.Case,
                                      [&rig] { return rig.base->RequestCount(); }, rig.base.get());

    // Busy for a while before it answers that one frame.
    QList<QByteArray> sent;
    QObject::connect(rig.base.get(), &VirtualHidDevice::InputReport, [&](const QByteArray &r) { sent << r; });
    // The next request is held busy for 300 ms. The busy report and the answer both come after
    // OutputReport returns, and the answer no sooner than about 300 ms.
    rig.base->Faults().BusyAtRequest = rig.base->RequestCount() + 1;
    rig.base->Faults().BusyAtRequestMs = 300;
    QElapsedTimer clock;
    clock.start();
    rig.base->OutputReport(BaseBusFrame({0x38, 0x12, 0}));
    EXPECT_TRUE(sent.isEmpty()) << "inside the host's write";
    ASSERT_TRUE(WaitForSignal(rig.base.get(), &VirtualHidDevice::InputReport, [&] { return sent.size() == 2; }, 3000));
    EXPECT_GE(clock.elapsed(), 290);
    EXPECT_EQ(BaseKinds(sent), (QStringList{"busy", "answer"}));

    // Unplugged at the request: the loader's side sees the base go.
    rig.base->Faults().UnplugAfterRequests = rig.base->RequestCount();
    rig.base->OutputReport(BaseBusFrame({0x38, 0x12, 0}));
    EXPECT_FALSE(SimBus::Instance().Devices().contains(rig.base.get()));
    EXPECT_TRUE(WaitForSignal(rig.hf.get(), &THFLatcher::connectedChanged, [&rig] { return !rig.hf->isConnected(); }, 2000));
}

// The base is busy while a command travels to the module and back, answers after the host's
// write, and acknowledges function writes only (0x3F): a PIN or a car gets its status.
TEST(VirtualBase, BusyWhileItRelaysAndAcknowledgesOnlyFunctionWrites)
{
    BaseRig rig({ReachEntry(0x123456, 6, 5)});
    Address(*rig.hf, 0x123456);
    // With 80 ms of relay, each answer comes no sooner than about that, checked as 75 ms.
    rig.base->RelayMs = 80;
    QList<QByteArray> sent;
    QObject::connect(rig.base.get(), &VirtualHidDevice::InputReport, [&](const QByteArray &r) { sent << r; });
    const struct {
        const char *Name;
        std::initializer_list<uint8_t> Command;
        QString Answer;
    } cases[] = {
        {"read", {0x38, 0x12, 0}, "answer"},
        {"function write", {0x14, 0x12, 9}, "0x3F 0x14"},
        {"defaults", {0x14, 0x99, 1}, "0x3F 0x14"},
        {"PIN", {0x3A, 1, 2, 3, 4}, "status"},
        {"car", {0x50, 12, 3}, "status"},
    };
    for (const auto &c : cases) {
        sent.clear();
        QElapsedTimer clock;
        clock.start();
        rig.base->OutputReport(BaseBusFrame(c.Command));
        EXPECT_TRUE(sent.isEmpty()) << c.Name << ": inside the host's write";
        ASSERT_TRUE(QTest::qWaitFor([&] { return sent.size() == 2; }, 2000)) << c.Name;
        EXPECT_GE(clock.elapsed(), 75) << c.Name;
        EXPECT_EQ(BaseKinds({sent[0]}), QStringList{"busy"}) << c.Name;
        const QByteArray &a = sent[1];
        // A 0x3F reply is written as its two codes: the code bytes 0x3F and 0x14 give "0x3F 0x14";
        // upper-casing makes it "0X3F 0X14", and the replace restores "0x". Other replies get
        // their BaseKinds word.
        const QString answer = quint8(a[1]) == 0x3F ? QStringLiteral("0x3F 0x%1").arg(quint8(a[2]), 2, 16).toUpper().replace("0X", "0x")
                                                    : BaseKinds({a}).value(0);
        EXPECT_EQ(answer, c.Answer) << c.Name;
        // Bit 0x80 of the answer's status byte must be clear: the base is free again once it
        // answers.
        EXPECT_EQ(quint8(a[0]) & 0x80, 0) << c.Name << ": free again with the answer";
    }
}

TEST(VirtualBase, ModuleBehindItMeetsItsOwnFaults)
{
    BaseRig rig({ReachEntry(0x123456, 6, 5)});
    Address(*rig.hf, 0x123456);
    // The faults here are set on the module; the base itself runs normally and turns what the
    // module does into its own reports.
    VirtualModule &module = rig.Module(0);
    const struct {
        int ModuleFaults::*Field;
        FaultCase Case;
    } cases[] = {
        {&ModuleFaults::RefuseAtRequest, {"refuse", 0, {"error"}, {"answer"}}},
        {&ModuleFaults::BadReplyAtRequest, {"bad reply", 0, {"noise"}, {"answer"}}},
        {&ModuleFaults::ShortReplyAtRequest, {"short reply", 0, {"short"}, {"answer"}}},
        // No answer from the module: the base has only its status to say.
        {&ModuleFaults::SilentAfterRequests, {"silent", -1, {"status"}, {"status"}}},
        {&ModuleFaults::UnplugAfterRequests, {"unplug", -1, {"status"}, {"status"}}},
    };
    // A refusing module reaches the host as the base's error reply, 0x65. A silent or unplugged
    // module leaves the base only its plain status, for the third request as well.
    for (const auto &c : cases)
        ExpectFaultOnTheSecondRequest(rig, module.Faults(), c.Field, c.Case,
                                      [&module] { return module.RequestCount(); }, &module);
}

TEST(VirtualBase, ModuleBehindItWorksAsLongAsItsOwnBusySpellAndMayKeepAnOldValue)
{
    BaseRig rig({ReachEntry(0x123456, 6, 5)});
    Address(*rig.hf, 0x123456);
    VirtualModule &module = rig.Module(0);
    // KeepsOldValue makes the module acknowledge a write to function 0x12 while keeping the value
    // 14; function 0x13 takes its new value.
    module.Faults().KeepsOldValue = {0x12};
    rig.hf->SetFN_NN(0x12, 0x77);
    rig.hf->SetFN_NN(0x13, 0x78);
    EXPECT_TRUE(WaitForSignal(rig.hf.get(), &THFLatcher::writePendingChanged, [&] { return !rig.hf->writePending(); }, 1000));
    EXPECT_EQ(module.FunctionValue(0x12), 14);
    EXPECT_EQ(module.FunctionValue(0x13), 0x78);

    // The next request, the read below, is held 200 ms by the module. The answer still arrives,
    // after at least about 190 ms, with the value written before.
    module.Faults().BusyAtRequest = module.RequestCount() + 1;
    module.Faults().BusyAtRequestMs = 200;   // within the base link's 300 ms resend time
    QList<QPair<int, int>> values;
    QObject::connect(rig.hf.get(), &THFLatcher::OnFNandNN, [&](uint8_t f, uint8_t v) { values << qMakePair(f, v); });
    QElapsedTimer clock;
    clock.start();
    rig.hf->GetFNandNN(0x13, 0);
    ASSERT_TRUE(WaitForSignal(rig.hf.get(), &THFLatcher::OnFNandNN, [&] { return !values.isEmpty(); }, 3000));
    EXPECT_GE(clock.elapsed(), 190);
    EXPECT_EQ(values.first(), qMakePair(0x13, 0x78));
}
