// Reading and writing a module through the base: the base's reading sequence and the read-out,
// then "Save" and "Set default" over the base link, with the busy limit of the write.
#include "BaseLink.h"
#include "BaseRig.h"
#include "Kalbos.h"
#include "ParameterTrees.h"
#include "ReadOut.h"
#include "SettingsLink.h"
#include "WriteAll.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

// The flows of the main window in ConnectionMode 2, wired as the main window wires them.
struct ThroughBase : FlowRig {
    // Shared by readOut and writeAll: the read-out fills this map and "Save" writes from it, so
    // one object links the two flows.
    TParameterTrees trees;
    TSettingsHooks hooks;
    // Built on the rig's latcher; hooks.Link hands it out only for mode 2.
    TBaseLink<TSettingsLink> link{*hf};
    std::unique_ptr<TReadOut> readOut;
    std::unique_ptr<TWriteAll> writeAll;
    // Counts StartReadAll calls; a finished write is expected to ask for exactly one new reading.
    int readAllStarts = 0;
    // One entry per finished signal of readOut, in order; ChooseAndRead waits until the first
    // arrives and uses the last.
    QList<bool> readOutResults;

    explicit ThroughBase(const QJsonArray &modules) : FlowRig(modules)
    {
        // Mode 2 holds only while the flow reports the module reachable, so Link returns null
        // until a scan has chosen a module.
        hooks.ConnectionMode = [this] { return flow->ModuleReachable() ? 2 : 0; };
        hooks.Link = [this](int mode) -> TSettingsLink * { return mode == 2 ? &link : nullptr; };
        hooks.IsReading = [this] { return hf->VykstaNuskaitymas() ? 2 : 0; };
        hooks.ReadingRuns = [this] { return hf->VykstaNuskaitymas(); };
        hooks.ResetSequenceFlags = [this] { hf->ResetFlags(); };
        hooks.StartReadAll = [this] { ++readAllStarts; };
        hooks.ListasAdd = [this](const QString &line) { hf->ListasAdd(line); };
        // After a read-out through the base the flow starts pinging again, which the first read
        // test checks through the ping timer.
        hooks.ReadOutEndedThroughBase = [this] { flow->RestartPinging(); };
        readOut = std::make_unique<TReadOut>(trees, hooks);
        writeAll = std::make_unique<TWriteAll>(trees, hooks, dialogs);
        // The latcher's reading events go straight into the read-out, as in the main window.
        QObject::connect(hf.get(), &THFLatcher::OnHFRZ4MFNMap, readOut.get(), &TReadOut::OnHFRZ4MFNMap);
        QObject::connect(hf.get(), &THFLatcher::OnFNandNN, readOut.get(), &TReadOut::OnFNandNN);
        QObject::connect(hf.get(), &THFLatcher::OnReadProgCnt, readOut.get(), &TReadOut::OnReadProgCnt);
        QObject::connect(hf.get(), &THFLatcher::OnReadProg, readOut.get(), &TReadOut::OnReadProg);
        QObject::connect(hf.get(), &THFLatcher::OnWriteProg, readOut.get(), &TReadOut::OnWriteProg);
        QObject::connect(readOut.get(), &TReadOut::finished, [this](bool ok) { readOutResults << ok; });
    }
    // writeAll is dropped before readOut, the reverse of their building, and both go before the
    // rig's base and latcher.
    ~ThroughBase()
    {
        writeAll.reset();
        readOut.reset();
    }

    // Scan, choose the module, and run the connect-time reading over the base (Timer2 in mode 2).
    bool ChooseAndRead()
    {
        // False when the scan fails or nothing was selected, for example on a cancelled choice or
        // a module below the firmware gate.
        if (!Scan() || !flow->ModuleSelected)
            return false;
        // Starts the reading by hand in place of Timer2. Success needs a finished read-out within
        // 10 s whose last result is true.
        hf->Nuskaitymas();
        return WaitUntil([this] { return !readOutResults.isEmpty(); }, 10000) && readOutResults.last();
    }
    // (Fn, Value) pairs of the map in map order, skipping entries whose Fn is 0, in the same form
    // ModuleFunctions gives for comparison.
    QList<QPair<int, int>> MapFunctions() const
    {
        QList<QPair<int, int>> list;
        for (const TFnMapEntry &e : trees.FnMap.Entries)
            if (e.Fn != 0)
                list << qMakePair(int(e.Fn), int(e.Value));
        return list;
    }
};

QList<QPair<int, int>> ModuleFunctions(VirtualModule &m)
{
    QList<QPair<int, int>> list;
    for (uint8_t fn : m.Profile().FunctionList)
        if (fn != 0)
            list << qMakePair(int(fn), int(m.FunctionValue(fn)));
    return list;
}

} // namespace

// Choice index 1 picks the second module (0x222222, 13 functions), so 13 frames with code 0x38 go
// out, one per function, and module 0 gets nothing.
TEST(ThroughBase, ReadsEveryFunctionValueFn57ChunkAndProgramPage)
{
    ThroughBase rig({ReachEntry(0x111111, 6, 5, 20), ReachEntry(0x222222, 6, 5, 13)});
    rig.dialogs.moduleAnswers.push_back(1);
    ASSERT_TRUE(rig.ChooseAndRead());
    EXPECT_FALSE(rig.hf->KlaidaNuskaitant());
    EXPECT_EQ(rig.MapFunctions(), ModuleFunctions(rig.Module(1)));
    EXPECT_EQ(rig.BusFrames(0x38).size(), 13);
    // FN57 total 8: chunk 0 with the reading, then chunks 0 and 1; three programs: one page.
    EXPECT_EQ(rig.BusFrames(0x3B), (QList<tduomenys>{{0x3B, 0}, {0x3B, 0}, {0x3B, 1}}));
    EXPECT_EQ(rig.BusFrames(0x3D), (QList<tduomenys>{{0x3D, 0, 0}}));
    EXPECT_TRUE(rig.flow->RZ4MPingTimer.isActive()); // pinging again after the read-out
    EXPECT_TRUE(rig.Module(0).Received().isEmpty()); // nothing went to the other module
}

// Two map values are changed; WriteAll(false) then sends one 0x14 frame for each of the 13
// functions and asks once for a new reading, without a message.
TEST(ThroughBase, SaveWritesTheMapIntoTheModuleAndReadsAgain)
{
    ThroughBase rig({ReachEntry(0x123456, 6, 5, 13)});
    ASSERT_TRUE(rig.ChooseAndRead());
    rig.trees.SetMapValue(0x12, 0x42);
    rig.trees.SetMapValue(0x1C, 0x07);
    rig.base->ClearReceived();
    rig.writeAll->WriteAll(false);
    EXPECT_EQ(rig.Module(0).FunctionValue(0x12), 0x42);
    EXPECT_EQ(rig.Module(0).FunctionValue(0x1C), 0x07);
    EXPECT_EQ(rig.BusFrames(0x14).size(), 13);
    EXPECT_EQ(rig.readAllStarts, 1);
    EXPECT_TRUE(rig.dialogs.messages.isEmpty());

    // The PIN goes out as one 0x3A frame carrying the four digits.
    rig.writeAll->SetPINOnLink(1, 2, 3, 4);
    PumpedSleep(100);
    EXPECT_EQ(rig.BusFrames(0x3A).first(), (tduomenys{0x3A, 1, 2, 3, 4}));
    EXPECT_EQ(rig.Module(0).FunctionValue(3), 3);
}

// The base turns busy for 1500 ms after three more function writes, so only 0x10 to 0x12 arrive.
// The write stops with message 66 and no new reading.
TEST(ThroughBase, BaseBusyBeyondTheLimitStopsTheWriteWithMessage66)
{
    ThroughBase rig({ReachEntry(0x123456, 6, 5, 13)});
    ASSERT_TRUE(rig.ChooseAndRead());
    for (int fn = 0x10; fn < 0x10 + 13; ++fn)
        rig.trees.SetMapValue(uint8_t(fn), 0xEE);
    rig.base->Faults().BusyAfterWrites = rig.base->FunctionWrites() + 3;
    rig.base->Faults().BusyAfterWritesMs = 1500;
    rig.base->ClearReceived();
    rig.writeAll->WriteAll(false);
    ASSERT_EQ(rig.dialogs.messages.size(), 1);
    EXPECT_EQ(rig.dialogs.messages[0].kind, Dialogs::Kind::Error);
    EXPECT_EQ(rig.dialogs.messages[0].text, WideMess(66));
    EXPECT_EQ(rig.BusFrames(0x14).size(), 3);
    EXPECT_EQ(rig.Module(0).FunctionValue(0x12), 0xEE);
    EXPECT_NE(rig.Module(0).FunctionValue(0x13), 0xEE);
    EXPECT_EQ(rig.readAllStarts, 0);
}

// Only one 0x14 frame goes out, carrying the changed default 0x99, after a Yes to the
// confirmation.
TEST(ThroughBase, SetDefaultRestoresTheModulesDefaults)
{
    ThroughBase rig({ReachEntry(0x123456, 6, 5, 13)});
    ASSERT_TRUE(rig.ChooseAndRead());
    rig.Module(0).Profile().Defaults[0x12] = 0x99;
    rig.dialogs.messageAnswers.push_back(Dialogs::Yes);
    rig.writeAll->RestoreDefaults();
    EXPECT_EQ(rig.BusFrames(0x14), (QList<tduomenys>{{0x14, 0x99, 0x01}}));
    EXPECT_EQ(rig.Module(0).FunctionValue(0x12), 0x99);
    EXPECT_EQ(rig.readAllStarts, 1);
}

// The base falls silent after the scan: the reading ends as failed within 7 s, and the read-out
// never reports a result.
TEST(ThroughBase, LostModuleFailsTheReadOut)
{
    ThroughBase rig({ReachEntry(0x123456, 6, 5, 13)});
    ASSERT_TRUE(rig.Scan());
    rig.base->Faults().Silent = true;
    rig.hf->Nuskaitymas();
    ASSERT_TRUE(WaitUntil([&] { return !rig.hf->VykstaNuskaitymas(); }, 7000));
    EXPECT_TRUE(rig.hf->KlaidaNuskaitant());
    EXPECT_TRUE(rig.readOutResults.isEmpty());
}

int main(int argc, char **argv)
{
    // Uses the offscreen platform when none is set, so QApplication starts without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen"); // test discovery runs without the test environment
    QApplication app(argc, argv);
    HidController::useSimulatedBackend();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
