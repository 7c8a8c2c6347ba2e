// HidController on the simulated bus: enumeration, check-out, notifications, report delivery.
#include "HidController.h"
#include "PumpedWait.h"
#include "SignalWait.h"
#include "VirtualHid.h"
#include <QCoreApplication>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// A simulated device that echoes what it is sent and counts how often it is opened and closed.
class EchoDevice : public VirtualHidDevice {
public:
    explicit EchoDevice(quint16 product, const QString &serial)
    {
        // Vendor 0x3A6E is the vendor the udev rule test expects as "3a6e".
        m_info.VendorID = 0x3A6E;
        m_info.ProductID = product;
        m_info.ProductName = QStringLiteral("Echo");
        m_info.SerialNumber = serial;
    }
    HidDeviceInfo Identity() const override { return m_info; }
    // Answers every output report with its own bytes after the report ID, then two more.
    void OutputReport(const QByteArray &report) override
    {
        // mid(1) drops the report ID. A 65-byte report with byte 0 = 0 comes back as 64 bytes, as
        // the write test compares.
        emit InputReport(report.mid(1));
        // Two further reports let a test check that several queued reports keep their order.
        emit InputReport("second");
        emit InputReport("third");
    }
    // The counts let the check-out test see exactly one open before check-in and one close after
    // it.
    void Opened() override { ++OpenCount; }
    void Closed() override { ++CloseCount; }
    int OpenCount = 0, CloseCount = 0;

private:
    HidDeviceInfo m_info;
};

class HidTest : public ::testing::Test {
protected:
    // Chosen once for the suite, so every controller in these tests scans SimBus rather than real
    // hardware.
    static void SetUpTestSuite() { HidController::useSimulatedBackend(); }
    void TearDown() override
    {
        // Unplugs whatever a test left on the bus, so the next test starts with no devices.
        for (VirtualHidDevice *device : SimBus::Instance().Devices())
            SimBus::Instance().Unplug(device);
        // No event loop runs between tests, so objects still waiting on deleteLater are deleted
        // here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Notifications of a controller as text, in order.
    QStringList Watch(HidController &controller)
    {
        // The lambdas append to Notes, and the tests read Notes directly. The returned copy is
        // taken before any notification and is empty.
        QObject::connect(&controller, &HidController::DeviceChange, [this] { Notes << "change"; });
        QObject::connect(&controller, &HidController::DeviceUnplug,
                         [this](const HidDeviceInfo &info) { Notes << "unplug " + info.SerialNumber; });
        return Notes;
    }
    QStringList Notes;
};

TEST_F(HidTest, FirstScanRunsOnceTheEventLoopRuns)
{
    EchoDevice a(0x1D94, "A"), b(0x4846, "B");
    SimBus::Instance().Plug(&a);
    SimBus::Instance().Plug(&b);
    HidController controller;
    Watch(controller);
    EXPECT_TRUE(controller.Devices().isEmpty());
    // The first scan is queued: the controller has no devices right after construction and reports
    // one change only once events are pumped.
    ASSERT_TRUE(WaitForSignal(&controller, &HidController::DeviceChange, [&] { return !Notes.isEmpty(); }, 1000));
    EXPECT_EQ(Notes, QStringList{"change"});
    QStringList seen;
    controller.Enumerate([&](const HidDeviceInfo &info) {
        // Product in lowercase hex, e.g. 0x1D94 gives "1d94", followed by the serial.
        seen << QStringLiteral("%1 %2").arg(info.ProductID, 0, 16).arg(info.SerialNumber);
        return true;
    });
    EXPECT_EQ(seen, (QStringList{"1d94 A", "4846 B"}));

    int calls = 0;
    // The first call makes calls 1, and 1 < 1 is false, so enumeration stops although two devices
    // are plugged.
    controller.Enumerate([&](const HidDeviceInfo &) { return ++calls < 1; });
    EXPECT_EQ(calls, 1);   // stops when the callback says so
}

TEST_F(HidTest, PlugAndUnplugRaiseNotificationsInOrder)
{
    HidController controller;
    Watch(controller);
    // Lets the empty first scan run, so the next change comes from the plug.
    PumpedSleep(10); // the first scan finds nothing and says nothing; no signal marks its end
    EchoDevice a(0x1D94, "A");
    SimBus::Instance().Plug(&a);
    ASSERT_TRUE(WaitForSignal(&controller, &HidController::DeviceChange, [&] { return Notes.size() == 1; }, 1000));
    SimBus::Instance().Unplug(&a);
    // Unplug gives an unplug note and then a change, which makes three notes in all.
    ASSERT_TRUE(WaitForSignal(&controller, &HidController::DeviceChange, [&] { return Notes.size() == 3; }, 1000));
    EXPECT_EQ(Notes, (QStringList{"change", "unplug A", "change"}));
    EXPECT_TRUE(controller.Devices().isEmpty());
}

TEST_F(HidTest, CheckOutIsExclusiveAcrossControllersUntilCheckIn)
{
    EchoDevice a(0x1D94, "A");
    SimBus::Instance().Plug(&a);
    HidController first, second;
    ASSERT_TRUE(WaitForSignal(&first, &HidController::DeviceChange, [&] { return !first.Devices().isEmpty(); }, 1000));
    const HidDeviceInfo info = first.Devices().value(0);
    HidDevice *device = first.CheckOut(info);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(a.OpenCount, 1);
    EXPECT_EQ(second.CheckOut(info), nullptr);
    // The controller that holds the device cannot check it out a second time either.
    EXPECT_EQ(first.CheckOut(info), nullptr);
    first.CheckIn(device);
    EXPECT_EQ(a.CloseCount, 1);
    HidDevice *again = second.CheckOut(info);
    EXPECT_NE(again, nullptr);
    second.CheckIn(again);
}

TEST_F(HidTest, WriteReachesTheDeviceAndReportsArriveQueuedInOrder)
{
    EchoDevice a(0x1D94, "A");
    SimBus::Instance().Plug(&a);
    HidController controller;
    // The first scan is queued: wait for it rather than for a time a busy machine may overrun.
    ASSERT_TRUE(WaitForSignal(&controller, &HidController::DeviceChange, [&] { return !controller.Devices().isEmpty(); }, 1000));
    HidDevice *device = controller.CheckOut(controller.Devices().value(0));
    ASSERT_NE(device, nullptr);
    QList<QByteArray> reports;
    QObject::connect(device, &HidDevice::InputReport, [&](const QByteArray &data) { reports << data; });
    // Report ID 0 followed by 64 'x' bytes.
    QByteArray report(65, 'x');
    report[0] = 0;
    EXPECT_TRUE(device->WriteReport(report));
    // Replies are not delivered inside WriteReport; they arrive only once events are pumped.
    EXPECT_TRUE(reports.isEmpty());   // handed over like a reader thread would, not inside the write
    ASSERT_TRUE(WaitForSignal(device, &HidDevice::InputReport, [&] { return reports.size() == 3; }, 1000));
    EXPECT_EQ(reports, (QList<QByteArray>{QByteArray(64, 'x'), "second", "third"}));

    SimBus::Instance().Unplug(&a);
    EXPECT_FALSE(device->WriteReport(report));
}

TEST_F(HidTest, FailedReaderRaisesUnplugAndTheDeviceIsFoundAgain)
{
    EchoDevice a(0x1D94, "A");
    SimBus::Instance().Plug(&a);
    HidController controller;
    Watch(controller);
    ASSERT_TRUE(WaitForSignal(&controller, &HidController::DeviceChange, [&] { return Notes.size() == 1; }, 1000));
    HidDevice *device = controller.CheckOut(controller.Devices().value(0));
    ASSERT_NE(device, nullptr);
    // Stands in for a failing reader thread. The device stays on the bus, so the controller
    // reports an unplug and then finds it again on the rescan.
    emit device->ReadFailed();
    ASSERT_TRUE(WaitForSignal(&controller, &HidController::DeviceChange, [&] { return Notes.size() == 3; }, 1000));
    EXPECT_EQ(Notes, (QStringList{"change", "unplug A", "change"}));
    EXPECT_EQ(controller.Devices().size(), 1);
    controller.CheckIn(device);
}

TEST(HidApiBackend, ScansWithoutDevicesAndRefusesUnknownPaths)
{
    // The backend choice is global, so it is set back to simulated after the block.
    HidController::useSimulatedBackend(false);
    {
        HidController controller;
        PumpedSleep(20);
        // A second scan, so that the log message after it shows it is not repeated at each scan.
        controller.Rescan();
        HidDeviceInfo missing;
        missing.Path = QStringLiteral("/dev/hidraw-that-is-not-there");
        missing.VendorID = 0x3A6E;
        QStringList messages;
        QObject::connect(&controller, &HidController::LogMessage, [&](const QString &m) { messages << m; });
        EXPECT_EQ(controller.CheckOut(missing), nullptr);
        ASSERT_EQ(messages.size(), 1);
        // A path that cannot be opened is refused with a message that names the udev rules file.
        EXPECT_TRUE(messages[0].contains(QLatin1String("70-rz4m.rules")));
        EXPECT_EQ(controller.CheckOut(missing), nullptr);
        EXPECT_EQ(messages.size(), 1);   // said once per device, not at every scan
    }
    HidController::useSimulatedBackend(true);
}

} // namespace

namespace {

TEST(UdevRule, GivesTheSeatAccessToModuleAndBase)
{
    // RZ4M_SOURCE_DIR points at the source tree, so the rule file shipped with the project is
    // tested.
    QFile file(QStringLiteral(RZ4M_SOURCE_DIR "/data/udev/70-rz4m.rules"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList rules;
    // Comment and blank lines are skipped. Exactly two rules must remain, one for each product.
    for (const QByteArray &line : file.readAll().split('\n'))
        if (!line.startsWith('#') && !line.trimmed().isEmpty())
            rules << QString::fromLatin1(line);
    ASSERT_EQ(rules.size(), 2);
    for (const char *product : {"1d94", "4846"}) {
        // value(0) yields an empty string when no rule matches, so the checks below fail instead
        // of crashing.
        const QString rule = rules.filter(QStringLiteral("ATTRS{idProduct}==\"%1\"").arg(QLatin1String(product))).value(0);
        EXPECT_TRUE(rule.contains(QLatin1String("SUBSYSTEM==\"hidraw\""))) << product;
        EXPECT_TRUE(rule.contains(QLatin1String("ATTRS{idVendor}==\"3a6e\""))) << product;
        EXPECT_TRUE(rule.contains(QLatin1String("TAG+=\"uaccess\""))) << product;
    }
}

} // namespace
