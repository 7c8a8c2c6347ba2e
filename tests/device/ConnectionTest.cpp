// Finding, taking up and losing modules on the simulated bus.
#include "EventLog.h"
#include "ModuleOverUsb.h"
#include "LinkTestSupport.h"

namespace {

// Fixture over LinkTest, which creates the component on the first ConnectTo and unplugs every bus
// device in TearDown.
class Connection : public LinkTest {
protected:
    // Goes through the same SimBus singleton that ConnectTo plugs into, so the component's next
    // scan sees the device gone.
    void Unplug(VirtualHidDevice &device) { SimBus::Instance().Unplug(&device); }
};

TEST_F(Connection, ConnectReadsIdentityAndDisconnectClearsIt)
{
    // The serial carries outer blanks so that the expectation below checks they are trimmed.
    ScriptedDevice device(QStringLiteral("RZ4M v6.05"), QStringLiteral("  SN 0042  "));
    TRZ4M &rz = ConnectTo(device);
    EXPECT_EQ(rz.productName(), QStringLiteral("RZ4M v6.05"));
    EXPECT_EQ(rz.serialNumber(), QStringLiteral("SN 0042"));
    // The product string's "v6.05" gives 605.
    EXPECT_EQ(rz.firmwareVersion(), 605);
    // No report has been counted yet, so the first one is still awaited.
    EXPECT_TRUE(rz.firstReportPending());

    // 0xE0 includes 0x80, which alone sets busy in the status-bit cases, so the unplug happens
    // while busy and busy must be cleared by it.
    device.Send(ScriptedDevice::Frame(0xE0));
    ASSERT_TRUE(WaitForSignal(rz, &TRZ4M::busyChanged, [&rz] { return rz.isBusy(); }, 2000));
    // Created after the busy frame, so only the events of the unplug and the replug are logged.
    EventLog log(rz);
    Unplug(device);
    ASSERT_TRUE(WaitForSignal(rz, &TRZ4M::connectedChanged, [&rz] { return !rz.isConnected(); }, 2000));
    // Take empties the log, so the replug check sees only OnConnect.
    EXPECT_EQ(log.Take(), QStringList{"OnDisconnect()"});
    EXPECT_FALSE(rz.isBusy());
    EXPECT_FALSE(rz.moduleError());
    EXPECT_FALSE(rz.isMonitoring());
    EXPECT_TRUE(rz.productName().isEmpty());
    EXPECT_TRUE(rz.serialNumber().isEmpty());
    EXPECT_EQ(rz.firmwareVersion(), 0);

    // Plugged in again, it is found by the next scan.
    SimBus::Instance().Plug(&device);
    // The same component object reconnects; nothing is recreated.
    EXPECT_TRUE(WaitForSignal(rz, &TRZ4M::connectedChanged, [&rz] { return rz.isConnected(); }, 2000));
    EXPECT_EQ(log.Take(), QStringList{"OnConnect()"});
}

// Each change of the waited-on state is raised once, with the value the accessor gives while the
// signal runs: on connect, status frames, writes, the read sequence, and unplug.
TEST_F(Connection, StateChangesAreRaisedOnceWithTheNewValue)
{
    // Created with no device on the bus, so the recorders are in place before the first connect.
    Rz = std::make_unique<TRZ4M>(ModuleOverUsb());
    TRZ4M &rz = *Rz;
    QStringList changes;
    // For each change signal, logs "name=0/1" per emission and checks that the accessor already
    // returns the emitted value inside the handler, meaning the state is stored before the signal
    // is raised.
    const auto record = [&](void (TRZ4M::*changed)(bool), bool (TRZ4M::*value)() const, const char *name) {
        QObject::connect(&rz, changed, [&rz, &changes, value, name](bool now) {
            changes << QStringLiteral("%1=%2").arg(QLatin1String(name)).arg(now);
            EXPECT_EQ((rz.*value)(), now) << name;
        });
    };
    record(&TRZ4M::connectedChanged, &TRZ4M::isConnected, "connected");
    record(&TRZ4M::firstReportPendingChanged, &TRZ4M::firstReportPending, "first");
    record(&TRZ4M::busyChanged, &TRZ4M::isBusy, "busy");
    record(&TRZ4M::moduleErrorChanged, &TRZ4M::moduleError, "error");
    record(&TRZ4M::monitoringChanged, &TRZ4M::isMonitoring, "monitoring");
    record(&TRZ4M::passwordRequiredChanged, &TRZ4M::passwordRequired, "password");
    record(&TRZ4M::sequenceActiveChanged, &TRZ4M::sequenceActive, "active");
    record(&TRZ4M::sequenceFailedChanged, &TRZ4M::sequenceFailed, "failed");
    const auto idle = [&rz] { return !rz.isBusy(); };

    ScriptedDevice device;
    SimBus::Instance().Plug(&device);
    ASSERT_TRUE(WaitForSignal(rz, &TRZ4M::connectedChanged, [&rz] { return rz.isConnected(); }, 2000));
    // Busy, error and the other flags were already false, so connecting raises only these two.
    EXPECT_EQ(changes, (QStringList{"connected=1", "first=1"}));
    changes.clear();

    device.Send(ScriptedDevice::Frame(0xF0));
    // The repeated 0xF0 must raise nothing, because signals fire only on a change. The expected
    // list shows the four status bits changing before first=0.
    device.Send(ScriptedDevice::Frame(0xF0));   // nothing new
    ASSERT_TRUE(WaitForSignal(rz, &TRZ4M::passwordRequiredChanged, [&rz] { return rz.passwordRequired(); }, 2000));
    device.Send(ScriptedDevice::Frame(0x00));
    ASSERT_TRUE(WaitForSignal(rz, &TRZ4M::busyChanged, idle, 2000));
    EXPECT_EQ(changes, (QStringList{"busy=1", "error=1", "monitoring=1", "password=1", "first=0", "busy=0",
                                    "error=0", "monitoring=0", "password=0"}));
    changes.clear();

    // A write marks busy until the module's frame says otherwise.
    rz.GetFNandNN(0x10, 0);
    ASSERT_TRUE(WaitForSignal(rz, &TRZ4M::busyChanged, idle, 2000));
    EXPECT_EQ(changes, (QStringList{"busy=1", "busy=0"}));
    changes.clear();

    // A reading, ended by a settings message in its middle.
    rz.StartReadSequence();
    ASSERT_TRUE(WaitForSignal(rz, &TRZ4M::busyChanged, idle, 2000));
    // Status 0x01 brings a new toggle, so the 0x81 settings message at d[3] is read. It ends the
    // reading: active=0, then failed=1.
    device.Send(ScriptedDevice::Frame(0x01, Bytes({0x81})));
    ASSERT_TRUE(WaitForSignal(rz, &TRZ4M::sequenceFailedChanged, [&rz] { return rz.sequenceFailed(); }, 2000));
    EXPECT_EQ(changes, (QStringList{"active=1", "busy=1", "busy=0", "active=0", "failed=1"}));
    changes.clear();

    // Unplugged while busy and reading: everything it held is cleared at once.
    rz.StartReadSequence();
    ASSERT_TRUE(WaitForSignal(rz, &TRZ4M::busyChanged, idle, 2000));
    device.Send(ScriptedDevice::Frame(0x80));
    ASSERT_TRUE(WaitForSignal(rz, &TRZ4M::busyChanged, [&rz] { return rz.isBusy(); }, 2000));
    SimBus::Instance().Unplug(&device);
    ASSERT_TRUE(WaitForSignal(rz, &TRZ4M::connectedChanged, [&rz] { return !rz.isConnected(); }, 2000));
    EXPECT_EQ(changes, (QStringList{"active=1", "failed=0", "busy=1", "busy=0", "busy=1", "connected=0", "busy=0",
                                    "active=0", "failed=1"}));
}

// A device is opened only if both its vendor and product IDs match the module's. Here one device
// differs in product ID and the other in vendor ID.
TEST_F(Connection, OnlyTheModuleIdsAreTakenUp)
{
    ScriptedDevice base;
    base.Info.ProductID = 0x4846;
    ScriptedDevice other;
    other.Info.VendorID = 0x1234;
    SimBus::Instance().Plug(&base);
    SimBus::Instance().Plug(&other);
    Rz = std::make_unique<TRZ4M>(ModuleOverUsb());
    PumpedSleep(50);
    EXPECT_FALSE(Rz->isConnected());
    EXPECT_FALSE(base.IsOpen());
    EXPECT_FALSE(other.IsOpen());
}

TEST_F(Connection, SecondModuleTakesOverAndUnplugOfEitherDisconnects)
{
    // Both present at the same scan: each is taken up in turn, the second one stays.
    ScriptedDevice first(QStringLiteral("RZ4M v6.05"), QStringLiteral("A"));
    ScriptedDevice second(QStringLiteral("RZ4M v6.07"), QStringLiteral("B"));
    SimBus::Instance().Plug(&first);
    // ConnectTo plugs the second device, and both are found in one scan. The expectations show the
    // second one is the one kept.
    TRZ4M &rz = ConnectTo(second);
    EXPECT_EQ(rz.serialNumber(), QStringLiteral("B"));
    EXPECT_EQ(rz.firmwareVersion(), 607);
    // The write reaches only the device in use.
    rz.SetFN_NN(0x10, 1);
    EXPECT_TRUE(first.Written.isEmpty());
    EXPECT_EQ(second.Written.size(), 1);
    EXPECT_FALSE(first.IsOpen());   // given back, so that it can be found again

    // Unplugging the module not in use disconnects all the same; the one left is taken up again.
    EventLog log(rz);
    Unplug(first);
    // Disconnect and reconnect come one after the other, so the wait is for both events.
    ASSERT_TRUE(WaitUntil([&] { return log.Events.size() >= 2; }, 2000));
    EXPECT_EQ(log.Take(), (QStringList{"OnDisconnect()", "OnConnect()"}));
    EXPECT_TRUE(rz.isConnected());
    EXPECT_EQ(rz.serialNumber(), QStringLiteral("B"));
    rz.SetFN_NN(0x10, 2);
    EXPECT_EQ(second.Written.size(), 2);
}

// While one module is connected, a newly plugged one is not taken up. After the first is
// unplugged, the second is found.
TEST_F(Connection, ModulePluggedInWhileOneIsInUseWaitsForTheNextFreeScan)
{
    ScriptedDevice first(QStringLiteral("RZ4M v6.05"), QStringLiteral("A"));
    ScriptedDevice second(QStringLiteral("RZ4M v6.05"), QStringLiteral("B"));
    TRZ4M &rz = ConnectTo(first);
    SimBus::Instance().Plug(&second);
    PumpedSleep(50);
    EXPECT_EQ(rz.serialNumber(), QStringLiteral("A"));
    Unplug(first);
    // The predicate requires serial B, so the disconnect's own connectedChanged emission does not
    // satisfy the wait.
    EXPECT_TRUE(WaitForSignal(rz, &TRZ4M::connectedChanged, [&rz] { return rz.serialNumber() == QLatin1String("B"); }, 2000));
}

// A device whose OpenRefusal returns text is not connected. The controller's log message carries
// that text and names the udev rules file.
TEST_F(Connection, ModuleThatCannotBeOpenedIsReportedWithTheUdevRule)
{
    ScriptedDevice device;
    device.Refusal = QStringLiteral("permission denied");
    SimBus::Instance().Plug(&device);
    HidTransport *usb = ModuleOverUsb();
    Rz = std::make_unique<TRZ4M>(usb);
    QStringList messages;
    // Connected after the component is constructed; the test expects the first refusal message
    // still to arrive after this point.
    QObject::connect(usb->Controller(), &HidController::LogMessage, [&](const QString &text) { messages << text; });
    ASSERT_TRUE(WaitUntil([&] { return !messages.isEmpty(); }, 2000));
    EXPECT_FALSE(Rz->isConnected());
    EXPECT_TRUE(messages[0].contains(QLatin1String("permission denied")));
    EXPECT_TRUE(messages[0].contains(QLatin1String("70-rz4m.rules")));

    // Once access is granted (the rule installed, the module plugged in again) it connects.
    SimBus::Instance().Unplug(&device);
    // Clearing Refusal between unplug and plug lets the next open succeed.
    device.Refusal.clear();
    SimBus::Instance().Plug(&device);
    EXPECT_TRUE(WaitForSignal(*Rz, &TRZ4M::connectedChanged, [this] { return Rz->isConnected(); }, 2000));
}

} // namespace
