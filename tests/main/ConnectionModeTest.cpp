// Which link is in use, whether a reading runs, the lamps and the zone poll of lampTimer.
#include "ConnectionSupervision.h"
#include "ModuleOverUsb.h"
#include "ConnectionWidgets.h"
#include "DirectLink.h"
#include "LedWidget.h"
#include "LinkTestSupport.h"
#include "ModuleLinks.h"
#include "ParameterTrees.h"
#include "ReadOut.h"
#include "RecordingLink.h"
#include "TRZ4M.h"
#include "ScriptedDialogs.h"

#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include "PrintableParam.h"

// Builds a real TRZ4M and DirectLink on the simulated bus next to a RecordingLink standing for the
// base. Both are listed in ModuleLinks, the direct link first, so it wins whenever both are
// usable.
class ConnectionModeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // On the empty simulated bus (TestMain): a test that needs a module plugs one in.
        device = std::make_unique<TRZ4M>(ModuleOverUsb());
        // The lamps are children of window, which deletes them; the supervisor reaches them
        // through ConnectionWidgets by number.
        for (int n : {1, 28, 29, 30, 34, 40, 41, 42})
            lamps[n] = new LedWidget(QStringLiteral("VrUserLed%1").arg(n), &window);
        ConnectionWidgets view;
        view.window = &window;
        view.Lamps = lamps;
        direct = std::make_unique<DirectLink>(*device);
        links = std::make_unique<ModuleLinks>(QList<ModuleLink *>{direct.get(), &base});
        // The read-out is built over links before the trees are loaded, and the supervisor last,
        // since it takes all of them.
        readOut = std::make_unique<TReadOut>(trees, *links);
        // The zone poll waits for a flag of the module in the trees.
        trees.LoadFunctionsDescription(RZ4M_SOURCE_DIR "/data/Functions.csv", dialogs);
        TFnMap flags;
        // Entry 0 carries function 0x30 with value 0; TreeLoaded must be true or the zone-poll
        // test would never see a poll.
        flags[0] = {0x30, 0}; // doors, hood, trunk
        trees.ApplyMap(flags);
        EXPECT_TRUE(trees.TreeLoaded());
        flow = std::make_unique<ConnectionSupervisor>(*device, *links, *readOut, trees, dialogs,
                                                      std::make_unique<ConnectionWidgets>(view));
    }

    // Unplugging runs even when a test never plugged the module in.
    void TearDown() override { SimBus::Instance().Unplug(&module); }

    void PlugModule()
    {
        SimBus::Instance().Plug(&module);
        // A failing ASSERT here only leaves this helper; the test body goes on after the call.
        ASSERT_TRUE(WaitForSignal(*device, &TRZ4M::connectedChanged, [this] { return device->isConnected(); }, 3000));
    }
    void UnplugModule()
    {
        SimBus::Instance().Unplug(&module);
        ASSERT_TRUE(WaitForSignal(*device, &TRZ4M::connectedChanged, [this] { return !device->isConnected(); }, 3000));
    }

    // Declared first, so it is destroyed after the device and supervisor that talk to it.
    ScriptedDevice module;
    QWidget window;
    QMap<int, LedWidget *> lamps;
    ScriptedDialogs dialogs;
    std::unique_ptr<TRZ4M> device;
    std::unique_ptr<DirectLink> direct;
    RecordingLink base{ModuleLink::Kind::ThroughBase};
    std::unique_ptr<ModuleLinks> links;
    TParameterTrees trees;
    std::unique_ptr<TReadOut> readOut;
    std::unique_ptr<ConnectionSupervisor> flow;
    // Aliases of the base link's public fields; they are bound after base, which is declared above
    // them.
    bool &baseConnected = base.connected, &baseBusy = base.busy, &baseReading = base.reading;
    int &basePolls = base.zonePolls;
};

// mode indexes byMode (0 none, 1 direct, 2 base); a nonzero reading means the link in use is
// expected to be reading.
struct LinkCase {
    bool module, base, selected, timedOut, sequence, baseReading;
    int mode, reading;
};
void PrintTo(const LinkCase &c, std::ostream *os)
{
    *os << "module " << c.module << " base " << c.base << " selected " << c.selected << " timedOut " << c.timedOut
        << " sequence " << c.sequence << " baseReading " << c.baseReading;
}
class ModeTableTest : public ConnectionModeTest, public ::testing::WithParamInterface<LinkCase> {};
TEST_P(ModeTableTest, LinkAndReading)
{
    const LinkCase &c = GetParam();
    if (c.module)
        PlugModule();
    // Starting the read sequence on the device is what makes the direct link report a running
    // reading.
    if (c.sequence)
        device->StartReadSequence();
    ASSERT_EQ(device->sequenceActive(), c.sequence);
    baseConnected = c.base;
    links->baseState().setModuleSelected(c.selected);
    links->baseState().setPingTimedOut(c.timedOut);
    baseReading = c.baseReading;
    // mode: no link, the module plugged in directly, the module behind the base.
    const ModuleLink *const byMode[] = {nullptr, direct.get(), &base};
    // In the "direct wins" row the module is plugged in and the base is connected, selected and
    // reading. The direct link comes first in the list, so it is used, and ActiveReadingRuns is
    // false even though the base reads.
    EXPECT_EQ(links->Active(), byMode[c.mode]);
    EXPECT_EQ(links->ActiveReadingRuns(), c.reading != 0);
}
INSTANTIATE_TEST_SUITE_P(
    Links, ModeTableTest,
    ::testing::Values(LinkCase{false, false, false, false, false, false, 0, 0},
                      LinkCase{true, false, false, false, true, false, 1, 1},
                      LinkCase{true, true, true, false, false, true, 1, 0},   // direct wins
                      LinkCase{false, true, true, false, false, true, 2, 2},
                      LinkCase{false, true, false, false, false, true, 0, 0}, // no module chosen
                      LinkCase{false, true, true, true, false, true, 0, 0}),  // pings lost
    [](const auto &info) { return std::to_string(info.index); });

TEST_F(ConnectionModeTest, LampsFollowTheModuleAndGoDarkWithoutLink)
{
    PlugModule();
    // The busy flag arrives asynchronously, so the test waits for busyChanged before polling the
    // lamps.
    module.Send(ScriptedDevice::Frame(0xA0));   // busy, monitoring
    ASSERT_TRUE(WaitForSignal(*device, &TRZ4M::busyChanged, [this] { return device->isBusy(); }, 3000));
    lamps[1]->setActive(true);
    flow->PollLampsAndZones();
    EXPECT_TRUE(lamps[28]->isActive());
    EXPECT_TRUE(lamps[29]->isActive());
    EXPECT_TRUE(lamps[34]->isActive());
    EXPECT_FALSE(lamps[30]->isActive());
    EXPECT_TRUE(lamps[1]->isActive()) << "state lamps stay while a module is there";
    UnplugModule();   // takes busy and monitoring with it
    baseConnected = true;
    // With the module gone and only the base connected, the poll darkens the state lamp lit by
    // hand and lights lamp 40.
    flow->PollLampsAndZones();
    EXPECT_FALSE(lamps[1]->isActive());
    EXPECT_TRUE(lamps[40]->isActive());
}

TEST_F(ConnectionModeTest, ZonePollOnEveryFifthTickOnlyWhenIdle)
{
    baseConnected = true;
    links->baseState().setModuleSelected(true);
    QList<int> polledAt;
    // Twelve ticks with an idle, chosen base: no poll on ticks 1 to 5, then polls on 6 and 11,
    // five ticks apart.
    for (int tick = 1; tick <= 12; ++tick) {
        const int before = basePolls;
        flow->PollLampsAndZones();
        if (basePolls > before)
            polledAt << tick;
    }
    EXPECT_EQ(polledAt, (QList<int>{6, 11}));
    baseReading = true;
    for (int tick = 0; tick < 10; ++tick)
        flow->PollLampsAndZones();
    EXPECT_EQ(basePolls, 2) << "no poll while a reading runs";
    baseReading = false;
    flow->PollLampsAndZones();
    // The poll is owed from the skipped ticks, so it comes on the first tick after the reading
    // stops.
    EXPECT_EQ(basePolls, 3) << "the poll comes at once when its conditions return";
    baseBusy = true;
    for (int tick = 0; tick < 10; ++tick)
        flow->PollLampsAndZones();
    EXPECT_EQ(basePolls, 3) << "a busy base is not polled";
}

TEST_F(ConnectionModeTest, PauseReturnsAtOnceWhileCapturing)
{
    device->BeginTemplate();
    QTimer probe;
    bool fired = false;
    probe.setSingleShot(true);
    QObject::connect(&probe, &QTimer::timeout, [&] { fired = true; });
    probe.start(0);
    // While a template is being captured, PauseMs returns without running the event loop, so the
    // zero-time timer cannot fire yet. After EndTemplate the second pause processes events.
    flow->PauseMs(20);
    EXPECT_FALSE(fired) << "no event processed: it returned at once";
    device->EndTemplate();
    flow->PauseMs(20);
    EXPECT_TRUE(fired);
}
