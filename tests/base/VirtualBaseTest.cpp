// THFLatcher against the virtual base and the virtual modules in its reach.
#include "BaseRig.h"
#include "Simulation.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QTemporaryFile>
#include <gtest/gtest.h>

namespace {
void Address(THFLatcher &hf, uint32_t serial)
{
    hf.SetBaseSerNum(uint64_t(serial) << 8);
    hf.UseCommonAddress(false);
}
} // namespace

TEST(VirtualBase, ReadingSequenceListsTheModulesFunctionsInPagesOfSix)
{
    BaseRig rig({ReachEntry(0x123456, 6, 5, 13)});
    Address(*rig.hf, 0x123456);
    tduomenys numbers;
    QList<int> counts;
    QObject::connect(rig.hf.get(), &THFLatcher::OnHFRZ4MFNMap, [&](int cnt, int idx, const tduomenys &d) {
        counts << cnt;
        EXPECT_EQ(idx * 6, int(numbers.size()));
        numbers.insert(numbers.end(), d.begin(), d.end());
    });
    uint16_t programs = 0;
    QObject::connect(rig.hf.get(), &THFLatcher::OnReadProgCnt, [&](uint16_t n) { programs = n; });
    QObject::connect(rig.hf.get(), &THFLatcher::OnWriteProg, [](const tduomenys &) {});
    rig.hf->Nuskaitymas();
    ASSERT_TRUE(WaitUntil([&] { return !rig.hf->VykstaNuskaitymas(); }, 4000));
    EXPECT_FALSE(rig.hf->KlaidaNuskaitant());
    EXPECT_EQ(counts, (QList<int>{13, 13, 13}));
    numbers.resize(13);
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(numbers[i], 0x10 + i);
    EXPECT_EQ(programs, 3);
    EXPECT_EQ(rig.BusFrames(0x3E), (QList<tduomenys>{{0x3E, 0}, {0x3E, 1}, {0x3E, 2}}));
    EXPECT_EQ(rig.BusFrames(0x3B), (QList<tduomenys>{{0x3B, 0}}));
    EXPECT_EQ(rig.BusFrames(0x3C), (QList<tduomenys>{{0x3C, 0}}));
}

TEST(VirtualBase, CommonAddressReachesEveryModuleAndAnAddressOnlyOne)
{
    BaseRig rig({ReachEntry(0x123456, 6, 5), ReachEntry(0x0A0B0C, 6, 7)});
    QList<tduomenys> answers;
    QObject::connect(rig.hf.get(), &THFLatcher::OnData, [&](const tduomenys &d) { answers << d; });
    rig.hf->UseCommonAddress(true);
    rig.hf->Ping();
    ASSERT_TRUE(WaitUntil([&] { return answers.size() == 2; }, 1000));
    EXPECT_EQ(tduomenys(answers[0].begin(), answers[0].begin() + 10),
              (tduomenys{0x30, 0x56, 0x34, 0x12, 0, 6, 5, 0, 0, 0x64}));
    EXPECT_EQ(tduomenys(answers[1].begin(), answers[1].begin() + 7), (tduomenys{0x30, 0x0C, 0x0B, 0x0A, 0, 6, 7}));

    answers.clear();
    Address(*rig.hf, 0x0A0B0C);
    rig.hf->Ping();
    PumpedSleep(100);
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers[0][1], 0x0C);
}

TEST(VirtualBase, RelaysCommandsToTheAddressedModule)
{
    BaseRig rig({ReachEntry(0x111111, 6, 5), ReachEntry(0x222222, 6, 5)});
    Address(*rig.hf, 0x222222);
    QList<QPair<int, int>> values;
    QList<tduomenys> pages, chunks;
    uint32_t zone = 0;
    QObject::connect(rig.hf.get(), &THFLatcher::OnFNandNN, [&](uint8_t f, uint8_t v) { values << qMakePair(f, v); });
    QObject::connect(rig.hf.get(), &THFLatcher::OnReadProg, [&](const tduomenys &d) { pages << d; });
    QObject::connect(rig.hf.get(), &THFLatcher::OnWriteProg, [&](const tduomenys &d) { chunks << d; });
    QObject::connect(rig.hf.get(), &THFLatcher::OnZoneStatus, [&](uint32_t z) { zone = z; });

    rig.hf->SetFN_NN(0x12, 0x77);
    EXPECT_TRUE(WaitUntil([&] { return !rig.hf->WritePending; }, 1000));
    EXPECT_EQ(rig.Module(1).FunctionValue(0x12), 0x77);
    EXPECT_EQ(rig.Module(0).FunctionValue(0x12), 14); // the other module is not touched

    rig.hf->GetFNandNN(0x12, 0);
    rig.hf->GetGrPgr(0);
    rig.hf->GetWriteProg(1);
    rig.hf->GetZoneStatus();
    ASSERT_TRUE(WaitUntil([&] { return zone != 0; }, 1000));
    EXPECT_EQ(values, (QList<QPair<int, int>>{{0x12, 0x77}}));
    EXPECT_EQ(pages, (QList<tduomenys>{{12, 3, 12, 4, 13, 1, 0, 0}}));
    EXPECT_EQ(chunks, (QList<tduomenys>{{1, 8, 6, 7, 0, 0, 0, 0}}));
    EXPECT_EQ(zone, 0x30201u);

    // PIN and the car apply step's commands.
    rig.hf->SetPIN(1, 2, 3, 4);
    rig.hf->SetCar(12, 4);
    PumpedSleep(100);
    EXPECT_EQ(rig.Module(1).FunctionValue(1), 1);
    EXPECT_EQ(rig.Module(1).FunctionValue(4), 4);
    EXPECT_EQ(rig.Module(1).FunctionValue(0x06), 12);
    EXPECT_EQ(rig.Module(1).FunctionValue(0x07), 4);
    rig.hf->ResetCar();
    EXPECT_EQ(rig.Module(1).FunctionValue(0x59), 2);
    EXPECT_EQ(rig.Module(1).FunctionValue(0x06), 0xFF);
}

TEST(VirtualBase, RefusesOnDemand)
{
    BaseRig rig({ReachEntry(0x123456, 6, 5)});
    Address(*rig.hf, 0x123456);
    rig.base->Faults().RefuseNext = 3;
    rig.base->ClearReceived();
    rig.hf->SetFN_NN(0x12, 0x55);
    EXPECT_EQ(rig.BusFrames(0x14).size(), 3);
    EXPECT_NE(rig.Module(0).FunctionValue(0x12), 0x55);
    EXPECT_TRUE(rig.hf->Refused);

    rig.base->Faults().RefuseNext = 1;
    rig.base->ClearReceived();
    rig.hf->SetFN_NN(0x12, 0x56);
    EXPECT_EQ(rig.BusFrames(0x14).size(), 2);
    EXPECT_EQ(rig.Module(0).FunctionValue(0x12), 0x56);
}

TEST(VirtualBase, CardDataTogglesRaiseTheEvent)
{
    BaseRig rig({});
    QList<QPair<uint64_t, bool>> cards;
    QObject::connect(rig.hf.get(), &THFLatcher::OnCardDataArrived,
                     [&](uint64_t nr, bool bad) { cards << qMakePair(nr, bad); });
    rig.base->SendCardData(0x0102030405, true);
    rig.base->SendCardData(0x0A0B0C0D0E, false);
    ASSERT_TRUE(WaitUntil([&] { return cards.size() == 2; }, 1000));
    EXPECT_EQ(cards[0], qMakePair(uint64_t(0x0102030405), true));
    EXPECT_EQ(cards[1], qMakePair(uint64_t(0x0A0B0C0D0E), false));
}

TEST(VirtualBase, DeviceChangeConnectsTheBaseInUseAgainAndUnplugDisconnects)
{
    BaseRig rig({});
    int connects = 0, disconnects = 0;
    QObject::connect(rig.hf.get(), &THFLatcher::OnConnect, [&] { ++connects; });
    QObject::connect(rig.hf.get(), &THFLatcher::OnDisconnect, [&] { ++disconnects; });
    VirtualModule module(ModuleProfile{});
    SimBus::Instance().Plug(&module); // a module plugged into the PC
    ASSERT_TRUE(WaitUntil([&] { return connects == 1; }, 2000));
    EXPECT_TRUE(rig.hf->Connected);

    SimBus::Instance().Unplug(rig.base.get());
    ASSERT_TRUE(WaitUntil([&] { return disconnects == 1; }, 2000));
    EXPECT_FALSE(rig.hf->Connected);
    rig.hf->Ping(); // dropped without a device
    SimBus::Instance().Unplug(&module);
}

// ---------------------------------------------------------------- profiles

TEST(BaseProfile, TheShippedProfileStartsABaseWithTwoModules)
{
    QString error;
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
    EXPECT_TRUE(SimBus::Instance().Devices().isEmpty());
}

struct BadProfile {
    const char *name;
    const char *json;
    const char *says; // part of the error text
};

class BadBaseProfiles : public ::testing::TestWithParam<BadProfile> {};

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
