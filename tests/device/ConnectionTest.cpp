// Finding, taking up and losing modules on the simulated bus.
#include "EventLog.h"
#include "LinkTestSupport.h"

namespace {

class Connection : public LinkTest {
protected:
    void Unplug(VirtualHidDevice &device) { SimBus::Instance().Unplug(&device); }
};

TEST_F(Connection, ConnectReadsIdentityAndDisconnectClearsIt)
{
    ScriptedDevice device(QStringLiteral("RZ4M v6.05"), QStringLiteral("  SN 0042  "));
    TRZ4M &rz = ConnectTo(device);
    EXPECT_EQ(rz.ProductName, QStringLiteral("RZ4M v6.05"));
    EXPECT_EQ(rz.SerialNumber, QStringLiteral("SN 0042"));
    EXPECT_EQ(rz.FirmwareVersion, 605);
    EXPECT_TRUE(rz.FirstReport);

    device.Send(ScriptedDevice::Frame(0xE0));
    ASSERT_TRUE(WaitUntil([&rz] { return rz.Busy; }, 2000));
    EventLog log(rz);
    Unplug(device);
    ASSERT_TRUE(WaitUntil([&rz] { return !rz.Connected; }, 2000));
    EXPECT_EQ(log.Take(), QStringList{"OnDisconnect()"});
    EXPECT_FALSE(rz.Busy);
    EXPECT_FALSE(rz.ModuleError);
    EXPECT_FALSE(rz.Monitoring);
    EXPECT_TRUE(rz.ProductName.isEmpty());
    EXPECT_TRUE(rz.SerialNumber.isEmpty());
    EXPECT_EQ(rz.FirmwareVersion, 0);

    // Plugged in again, it is found by the next scan.
    SimBus::Instance().Plug(&device);
    EXPECT_TRUE(WaitUntil([&rz] { return rz.Connected; }, 2000));
    EXPECT_EQ(log.Take(), QStringList{"OnConnect()"});
}

TEST_F(Connection, OnlyTheModuleIdsAreTakenUp)
{
    ScriptedDevice base;
    base.Info.ProductID = 0x4846;
    ScriptedDevice other;
    other.Info.VendorID = 0x1234;
    SimBus::Instance().Plug(&base);
    SimBus::Instance().Plug(&other);
    Rz = std::make_unique<TRZ4M>();
    PumpedSleep(50);
    EXPECT_FALSE(Rz->Connected);
    EXPECT_FALSE(base.IsOpen());
    EXPECT_FALSE(other.IsOpen());
}

TEST_F(Connection, SecondModuleTakesOverAndUnplugOfEitherDisconnects)
{
    // Both present at the same scan: each is taken up in turn, the second one stays.
    ScriptedDevice first(QStringLiteral("RZ4M v6.05"), QStringLiteral("A"));
    ScriptedDevice second(QStringLiteral("RZ4M v6.07"), QStringLiteral("B"));
    SimBus::Instance().Plug(&first);
    TRZ4M &rz = ConnectTo(second);
    EXPECT_EQ(rz.SerialNumber, QStringLiteral("B"));
    EXPECT_EQ(rz.FirmwareVersion, 607);
    rz.SetFN_NN(0x10, 1);
    EXPECT_TRUE(first.Written.isEmpty());
    EXPECT_EQ(second.Written.size(), 1);
    EXPECT_FALSE(first.IsOpen());   // given back, so that it can be found again

    // Unplugging the module not in use disconnects all the same; the one left is taken up again.
    EventLog log(rz);
    Unplug(first);
    ASSERT_TRUE(WaitUntil([&] { return log.Events.size() >= 2; }, 2000));
    EXPECT_EQ(log.Take(), (QStringList{"OnDisconnect()", "OnConnect()"}));
    EXPECT_TRUE(rz.Connected);
    EXPECT_EQ(rz.SerialNumber, QStringLiteral("B"));
    rz.SetFN_NN(0x10, 2);
    EXPECT_EQ(second.Written.size(), 2);
}

TEST_F(Connection, ModulePluggedInWhileOneIsInUseWaitsForTheNextFreeScan)
{
    ScriptedDevice first(QStringLiteral("RZ4M v6.05"), QStringLiteral("A"));
    ScriptedDevice second(QStringLiteral("RZ4M v6.05"), QStringLiteral("B"));
    TRZ4M &rz = ConnectTo(first);
    SimBus::Instance().Plug(&second);
    PumpedSleep(50);
    EXPECT_EQ(rz.SerialNumber, QStringLiteral("A"));
    Unplug(first);
    EXPECT_TRUE(WaitUntil([&rz] { return rz.SerialNumber == QLatin1String("B"); }, 2000));
}

TEST_F(Connection, ModuleThatCannotBeOpenedIsReportedWithTheUdevRule)
{
    ScriptedDevice device;
    device.Refusal = QStringLiteral("permission denied");
    SimBus::Instance().Plug(&device);
    Rz = std::make_unique<TRZ4M>();
    QStringList messages;
    QObject::connect(Rz->Controller(), &HidController::LogMessage, [&](const QString &text) { messages << text; });
    ASSERT_TRUE(WaitUntil([&] { return !messages.isEmpty(); }, 2000));
    EXPECT_FALSE(Rz->Connected);
    EXPECT_TRUE(messages[0].contains(QLatin1String("permission denied")));
    EXPECT_TRUE(messages[0].contains(QLatin1String("70-rz4m.rules")));

    // Once access is granted (the rule installed, the module plugged in again) it connects.
    SimBus::Instance().Unplug(&device);
    device.Refusal.clear();
    SimBus::Instance().Plug(&device);
    EXPECT_TRUE(WaitUntil([this] { return Rz->Connected; }, 2000));
}

} // namespace
