// The two module links give the flows the same: one module, plugged in directly or reached
// through the base, reads the same through the read-out and takes the same commands.
#include "BaseModuleLink.h"
#include "ModuleOverUsb.h"
#include "BaseRig.h"
#include "DirectLink.h"
#include "ModuleLinks.h"
#include "ParameterTrees.h"
#include "PumpedWait.h"
#include "TRZ4M.h"
#include "ReadOut.h"
#include "RecordingLink.h"
#include "SignalWait.h"

#include <QApplication>
#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The module of both rigs: 13 functions from 0x10, three programs, eight FN57 values.
QJsonObject ModuleEntry()
{
    // Through the base the link reports this first number as its serial, in decimal: 0x123456
    // gives "1193046" (see NamesTheModulesSerialNumber).
    return ReachEntry(0x123456, 6, 5, 13);
}
// Differs from the 0x42 that SetFN_NN writes to function 0x12, so the RestoreRZ4MDefaults case
// only passes if the restore really rewrote that function.
constexpr uint8_t kDefault12 = 0x99;

// The link in use over a connected module, and the module behind it.
struct LinkRig {
    // Tests hold rigs as unique_ptr<LinkRig>, so the virtual destructor is what lets DirectRig
    // unplug its module on teardown.
    virtual ~LinkRig() = default;
    virtual ModuleLinks &Links() = 0;
    virtual VirtualModule &Module() = 0;
};

struct DirectRig : LinkRig {
    std::unique_ptr<VirtualModule> module;
    std::unique_ptr<TRZ4M> device;
    std::unique_ptr<DirectLink> link;
    std::unique_ptr<ModuleLinks> links;

    // Switches to the simulated backend before the TRZ4M is made; main does the same for the whole
    // run.
    DirectRig()
    {
        HidController::useSimulatedBackend();
        ModuleProfile profile;
        QString error;
        // A profile that does not parse aborts the whole run instead of testing a half-built
        // module.
        if (!ModuleProfile::FromJson(ModuleEntry(), profile, &error))
            qFatal("bad module profile: %s", qPrintable(error));
        // Set before the module is made from the profile, so RestoreRZ4MDefaults has this value to
        // return to.
        profile.Defaults[0x12] = kDefault12;
        module = std::make_unique<VirtualModule>(profile);
        SimBus::Instance().Plug(module.get());
        device = std::make_unique<TRZ4M>(ModuleOverUsb());
        // Waits up to 3000 ms for connectedChanged with isConnected true; the link is only made
        // over a connected device.
        WaitForSignal(*device, &TRZ4M::connectedChanged, [this] { return device->isConnected(); }, 3000);
        link = std::make_unique<DirectLink>(*device);
        links = std::make_unique<ModuleLinks>(QList<ModuleLink *>{link.get()});
    }
    ~DirectRig() override
    {
        // The links and the link refer to the device, so they go first; the module is unplugged
        // only after the device is gone, while the member still lives.
        links.reset();
        link.reset();
        device.reset();
        SimBus::Instance().Unplug(module.get());
    }
    ModuleLinks &Links() override { return *links; }
    VirtualModule &Module() override { return *module; }
};

// Members start in declaration order: rig before the base link that uses rig.hf, the device before
// the direct link over it, and links last over both. They are destroyed in reverse.
struct BaseLinkRig : LinkRig {
    FlowRig rig{QJsonArray{ModuleEntry()}};
    BaseModuleLink link{*rig.hf};
    // The direct link stays unconnected, so Active() can only fall to the base link.
    TRZ4M device{ModuleOverUsb()}; // nothing plugged in directly
    DirectLink direct{device};
    ModuleLinks links{{&direct, &link}};

    BaseLinkRig()
    {
        rig.Module(0).Profile().Defaults[0x12] = kDefault12;
        // The flow writes the scan's result into the same base state that ModuleLinks reads, so
        // the base link counts as chosen once Scan() has run.
        rig.flow->UseState(links.baseState());
        rig.Scan();
    }
    ModuleLinks &Links() override { return links; }
    VirtualModule &Module() override { return rig.Module(0); }
};

enum class Kind { Direct, ThroughBase };
void PrintTo(Kind kind, std::ostream *os)
{
    *os << (kind == Kind::Direct ? "direct" : "through the base");
}

std::unique_ptr<LinkRig> MakeRig(Kind kind)
{
    if (kind == Kind::Direct)
        return std::make_unique<DirectRig>();
    return std::make_unique<BaseLinkRig>();
}

class BothLinks : public ::testing::TestWithParam<Kind> {};

TEST_P(BothLinks, ReadOutFillsTheMapProgramsAndFn57List)
{
    const auto rig = MakeRig(GetParam());
    ModuleLink *link = rig->Links().Active();
    ASSERT_NE(link, nullptr);
    // The link's kind as an integer: 1 for a direct link, 2 through the base.
    ASSERT_EQ(int(link->LinkKind()), GetParam() == Kind::Direct ? 1 : 2);

    TParameterTrees trees;
    QList<ByteVector> programPages, fn57Chunks;
    TReadOut readOut(trees, rig->Links());
    QObject::connect(&readOut, &TReadOut::programPageRead, [&](const ByteVector &page) { programPages << page; });
    QObject::connect(&readOut, &TReadOut::fn57ChunkRead, [&](const ByteVector &chunk) { fn57Chunks << chunk; });
    QSignalSpy finished(&readOut, &TReadOut::finished);
    link->StartReading();
    // The spy exists before StartReading, so a finished signal sent synchronously is already
    // counted and no wait is needed.
    ASSERT_TRUE(finished.count() > 0 || finished.wait(15000));
    // The first argument of the first finished signal tells whether the read-out succeeded.
    EXPECT_TRUE(finished.first().first().toBool());
    EXPECT_FALSE(link->ReadingRuns());
    EXPECT_FALSE(link->ReadingFailed());

    const VirtualModule &module = rig->Module();
    QList<QPair<int, int>> read, expected;
    // Entries with function 0 or 0xFF are skipped as unused. The expected list follows the
    // profile's function order, so the comparison checks order as well as values.
    for (const TFnMapEntry &e : trees.FnMap().Entries)
        if (e.Fn != 0 && e.Fn != 0xFF)
            read << qMakePair(int(e.Fn), int(e.Value));
    for (quint8 fn : module.Profile().FunctionList)
        if (fn != 0)
            expected << qMakePair(int(fn), int(module.FunctionValue(fn)));
    EXPECT_EQ(read, expected);
    // Three programs: one page of four pairs.
    ASSERT_EQ(programPages.size(), 1);
    // The three programs fill three pairs; the fourth pair of the page is zero.
    EXPECT_EQ(programPages[0], (ByteVector{12, 3, 12, 4, 13, 1, 0, 0}));
    // FN57 list: every chunk carries index and total (8) before its values.
    ByteVector fn57;
    // Only the last two chunks are joined; each loses its two leading bytes, and the second of
    // those must be the total 8.
    for (const ByteVector &chunk : fn57Chunks.mid(fn57Chunks.size() - 2)) {
        ASSERT_GE(chunk.size(), 2u);
        EXPECT_EQ(chunk[1], 8);
        fn57.insert(fn57.end(), chunk.begin() + 2, chunk.end());
    }
    // Cuts anything past the eight values, or zero-fills a short list, so a mismatch shows in
    // EXPECT_EQ and not as an out-of-range read.
    fn57.resize(8);
    EXPECT_EQ(fn57, (ByteVector{0, 1, 2, 3, 4, 5, 6, 7}));
}

// send issues one command on the link; done is polled against the module until it holds or 3000 ms
// pass.
struct CommandCase {
    const char *name;
    std::function<void(ModuleLink &)> send;
    std::function<bool(const VirtualModule &)> done;
};

TEST_P(BothLinks, CommandsReachTheModule)
{
    const auto rig = MakeRig(GetParam());
    ModuleLink *link = rig->Links().Active();
    ASSERT_NE(link, nullptr);
    // All cases run in order on one module. The last depends on the earlier ones: 0x12 must return
    // from 0x42 to kDefault12, and 0x06 from SetCar's 13 and ResetCar's 0xFF to 0.
    const CommandCase cases[] = {
        {"SetFN_NN", [](ModuleLink &l) { l.SetFN_NN(0x12, 0x42); },
         [](const VirtualModule &m) { return m.FunctionValue(0x12) == 0x42; }},
        {"SetPIN", [](ModuleLink &l) { l.SetPIN(1, 2, 3, 4); },
         [](const VirtualModule &m) {
             return m.FunctionValue(1) == 1 && m.FunctionValue(2) == 2 && m.FunctionValue(3) == 3
                    && m.FunctionValue(4) == 4;
         }},
        {"SetCar", [](ModuleLink &l) { l.SetCar(13, 1); },
         [](const VirtualModule &m) { return m.FunctionValue(0x06) == 13 && m.FunctionValue(0x07) == 1; }},
        {"ResetCar", [](ModuleLink &l) { l.ResetCar(); },
         [](const VirtualModule &m) { return m.FunctionValue(0x59) == 2 && m.FunctionValue(0x06) == 0xFF; }},
        {"RestoreRZ4MDefaults", [](ModuleLink &l) { l.RestoreRZ4MDefaults(); },
         [](const VirtualModule &m) { return m.FunctionValue(0x12) == kDefault12 && m.FunctionValue(0x06) == 0; }},
    };
    for (const CommandCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A command may still be in flight from the case before, so each one waits for the link to
        // stop being busy.
        WaitForSignal(link, &ModuleLink::busyChanged, [&] { return !link->Busy(); }, 3000);
        c.send(*link);
        EXPECT_TRUE(WaitUntil([&] { return c.done(rig->Module()); }, 3000));
    }

    // The spy exists before the request, so an answer sent at once is not missed.
    QSignalSpy zone(link, &ModuleLink::ZoneStatus);
    WaitForSignal(link, &ModuleLink::busyChanged, [&] { return !link->Busy(); }, 3000);
    link->GetZoneStatus();
    ASSERT_TRUE(zone.count() > 0 || zone.wait(3000));
    EXPECT_EQ(zone.first().first().value<uint32_t>(), rig->Module().Profile().ZoneStatus);
}

// The module the link talks to, by its serial: backups are filed under it.
TEST_P(BothLinks, NamesTheModulesSerialNumber)
{
    const auto rig = MakeRig(GetParam());
    const ModuleLink *link = rig->Links().Active();
    ASSERT_NE(link, nullptr);
    // The direct link gives the profile's own serial; the base gives the reach entry's number
    // written in decimal.
    EXPECT_EQ(link->SerialNumber(),
              GetParam() == Kind::Direct ? rig->Module().Profile().Serial : QString::number(0x123456));
}

INSTANTIATE_TEST_SUITE_P(Links, BothLinks, ::testing::Values(Kind::Direct, Kind::ThroughBase),
                         [](const auto &info) { return info.param == Kind::Direct ? "Direct" : "ThroughBase"; });

} // namespace

int main(int argc, char **argv)
{
    // The links and the read-out need an event loop to pump signals; the simulated backend is
    // chosen before any test makes a device.
    QCoreApplication app(argc, argv);
    HidController::useSimulatedBackend();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// The list decides by order: the first link that is connected and, if a scan chooses its module,
// chosen and still answering; a third kind of link needs nothing but its place in the list.
TEST(ModuleLinksList, TheFirstUsableLinkInTheListIsInUse)
{
    using Kind = ModuleLink::Kind;
    RecordingLink first{Kind::Direct}, scanned{Kind::ThroughBase}, other{Kind::Direct};
    ModuleLinks links{{&first, &scanned, &other}};
    // No link is connected, so none is in use; ThroughBase() still names the scanned link,
    // whatever its state.
    EXPECT_EQ(links.Active(), nullptr);
    EXPECT_EQ(links.ThroughBase(), &scanned);
    scanned.connected = other.connected = true;
    // scanned is first among the connected links but has no module chosen yet, so the one after it
    // is used.
    EXPECT_EQ(links.Active(), &other) << "the scanned link waits for its scan";
    links.baseState().setModuleSelected(true);
    EXPECT_EQ(links.Active(), &scanned);
    links.baseState().setPingTimedOut(true);
    // A lost ping takes the scanned link out again, even though its module stays selected.
    EXPECT_EQ(links.Active(), &other);
    first.connected = true;
    EXPECT_EQ(links.Active(), &first);
    other.reading = true;
    EXPECT_TRUE(links.AnyReadingRuns());
    // other still reads but is no longer the link in use, so only AnyReadingRuns sees it.
    EXPECT_FALSE(links.ActiveReadingRuns());
}
