// Which link is in use, whether a reading runs, the lamps and the zone poll of Timer1.
#include "ConnectionSupervision.h"
#include "ConnectionWidgets.h"
#include "DirectLink.h"
#include "LedWidget.h"
#include "ModuleLinks.h"
#include "RecordingLink.h"
#include "RZ4M_SDK.h"
#include "ScriptedDialogs.h"

#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

class ConnectionModeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // On the empty simulated bus (TestMain): the fields are set by hand.
        device = std::make_unique<TRZ4M>();
        for (int n : {1, 28, 29, 30, 34, 40, 41, 42})
            lamps[n] = new LedWidget(QStringLiteral("VrUserLed%1").arg(n), &window);
        ConnectionWidgets view;
        view.window = &window;
        view.Lamp = [this](int n) { return lamps.value(n); };
        ConnectionSupervisor::Hooks hooks;
        hooks.TreeLoaded = [this] { return treeLoaded; };
        hooks.ReadOutActive = [this] { return readOutActive; };
        direct = std::make_unique<DirectLink>(*device);
        links = std::make_unique<ModuleLinks>(*direct, &base);
        flow = std::make_unique<ConnectionSupervisor>(*device, *links, dialogs, std::make_unique<ConnectionWidgets>(view), hooks);
    }

    QWidget window;
    QMap<int, LedWidget *> lamps;
    ScriptedDialogs dialogs;
    std::unique_ptr<TRZ4M> device;
    std::unique_ptr<DirectLink> direct;
    RecordingLink base{ModuleLink::Kind::ThroughBase};
    std::unique_ptr<ModuleLinks> links;
    std::unique_ptr<ConnectionSupervisor> flow;
    bool treeLoaded = true, readOutActive = false;
    bool &baseConnected = base.connected, &baseBusy = base.busy, &baseReading = base.reading;
    int &basePolls = base.zonePolls;
};

struct LinkCase {
    bool module, base, selected, timedOut, sequence, baseReading;
    int mode, reading;
};
class ModeTableTest : public ConnectionModeTest, public ::testing::WithParamInterface<LinkCase> {};
TEST_P(ModeTableTest, LinkAndReading)
{
    const LinkCase &c = GetParam();
    device->Connected = c.module;
    device->SequenceActive = c.sequence;
    baseConnected = c.base;
    links->baseState().setModuleSelected(c.selected);
    links->baseState().setPingTimedOut(c.timedOut);
    baseReading = c.baseReading;
    EXPECT_EQ(flow->ConnectionMode(), c.mode);
    EXPECT_EQ(flow->IsReading(), c.reading);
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
    device->Connected = true;
    device->Busy = true;
    device->Monitoring = true;
    lamps[1]->setActive(true);
    flow->Timer1Timer();
    EXPECT_TRUE(lamps[28]->isActive());
    EXPECT_TRUE(lamps[29]->isActive());
    EXPECT_TRUE(lamps[34]->isActive());
    EXPECT_FALSE(lamps[30]->isActive());
    EXPECT_TRUE(lamps[1]->isActive()) << "state lamps stay while a module is there";
    device->Connected = false;
    device->Busy = device->Monitoring = false;
    baseConnected = true;
    flow->Timer1Timer();
    EXPECT_FALSE(lamps[1]->isActive());
    EXPECT_TRUE(lamps[40]->isActive());
}

TEST_F(ConnectionModeTest, ZonePollOnEveryFifthTickOnlyWhenIdle)
{
    baseConnected = true;
    links->baseState().setModuleSelected(true);
    QList<int> polledAt;
    for (int tick = 1; tick <= 12; ++tick) {
        const int before = basePolls;
        flow->Timer1Timer();
        if (basePolls > before)
            polledAt << tick;
    }
    EXPECT_EQ(polledAt, (QList<int>{6, 11}));
    baseReading = true;
    for (int tick = 0; tick < 10; ++tick)
        flow->Timer1Timer();
    EXPECT_EQ(basePolls, 2) << "no poll while a reading runs";
    baseReading = false;
    flow->Timer1Timer();
    EXPECT_EQ(basePolls, 3) << "the poll comes at once when its conditions return";
    baseBusy = true;
    for (int tick = 0; tick < 10; ++tick)
        flow->Timer1Timer();
    EXPECT_EQ(basePolls, 3) << "a busy base is not polled";
}

TEST_F(ConnectionModeTest, PauseReturnsAtOnceWhileCapturing)
{
    device->TemplateFlag = true;
    QTimer probe;
    bool fired = false;
    probe.setSingleShot(true);
    QObject::connect(&probe, &QTimer::timeout, [&] { fired = true; });
    probe.start(0);
    flow->PauseMs(20);
    EXPECT_FALSE(fired) << "no event processed: it returned at once";
    device->TemplateFlag = false;
    flow->PauseMs(20);
    EXPECT_TRUE(fired);
}
