// Pacing of writes by the busy bit and the pause, and what ends a wait.
#include "LinkTestSupport.h"
#include <QElapsedTimer>
#include <QTimer>

namespace {

class Transport : public LinkTest {
protected:
    // Connected, with the module saying busy and answering nothing by itself.
    TRZ4M &BusyModule()
    {
        Device.AutoAck = false;
        TRZ4M &rz = ConnectTo(Device);
        Device.Send(ScriptedDevice::Frame(0x80));
        EXPECT_TRUE(WaitForSignal(rz, &TRZ4M::busyChanged, [&rz] { return rz.isBusy(); }, 2000));
        return rz;
    }

    // Runs f after ms milliseconds, while a send waits.
    void After(int ms, std::function<void()> f) { QTimer::singleShot(ms, qApp, std::move(f)); }

    ScriptedDevice Device;
};

TEST_F(Transport, SendBlockWritesAfterTheSecondReportWhenEveryReportSaysBusy)
{
    TRZ4M &rz = BusyModule();
    qsizetype writtenAtFirst = -1, writtenAtSecond = -1;
    // Started before the reports are scheduled: they come 20 and 60 ms from here, not from later.
    QElapsedTimer clock;
    clock.start();
    After(20, [&] {
        writtenAtFirst = Device.Written.size();
        Device.Send(ScriptedDevice::Frame(0x80));
    });
    After(60, [&] {
        writtenAtSecond = Device.Written.size();
        Device.Send(ScriptedDevice::Frame(0x80));
    });
    qint64 writtenAtMs = -1;
    Device.OnWrite = [&](const QByteArray &) { writtenAtMs = clock.elapsed(); };
    rz.SendEndOfBatch();
    EXPECT_EQ(writtenAtFirst, 0);
    EXPECT_EQ(writtenAtSecond, 0);
    EXPECT_EQ(Device.Written.size(), 1);
    // On the second report, not when the busy mark goes stale seconds later.
    EXPECT_GE(writtenAtMs, 60);
    EXPECT_LT(writtenAtMs, 1000);
}

TEST_F(Transport, SendRawWritesNothingWhileBusyWhateverTheNumberOfReports)
{
    TRZ4M &rz = BusyModule();
    QList<qsizetype> writtenAtBusy;
    for (int i = 1; i <= 5; ++i)
        After(10 * i, [&] {
            writtenAtBusy << Device.Written.size();
            Device.Send(ScriptedDevice::Frame(0x80));
        });
    After(80, [&] { Device.Send(ScriptedDevice::Frame(0x00)); });
    rz.GetZoneStatus();
    EXPECT_EQ(writtenAtBusy, QList<qsizetype>(5, 0));
    EXPECT_EQ(Device.Written.size(), 1);
}

TEST_F(Transport, UnplugEndsTheWaitWithoutWriting)
{
    TRZ4M &rz = BusyModule();
    After(30, [&] { SimBus::Instance().Unplug(&Device); });
    rz.SetFN_NN(0x10, 1);
    EXPECT_FALSE(rz.isConnected());
    EXPECT_TRUE(Device.Written.isEmpty());
}

TEST_F(Transport, ClosingEndsTheWaitAndStopsAllWriting)
{
    TRZ4M &rz = BusyModule();
    After(30, [&] { rz.setClosing(true); });
    rz.SetFN_NN(0x10, 1);
    EXPECT_TRUE(Device.Written.isEmpty());
    Device.Send(ScriptedDevice::Frame(0x00));
    ASSERT_TRUE(WaitForSignal(rz, &TRZ4M::busyChanged, [&rz] { return !rz.isBusy(); }, 2000));
    rz.SendEndOfBatch();
    rz.GetZoneStatus();
    EXPECT_TRUE(Device.Written.isEmpty());
    EXPECT_TRUE(rz.isConnected());
}

TEST_F(Transport, WriteFailureGoesUnnoticedAndBusyStaysUntilAReportClearsIt)
{
    Device.AutoAck = false;
    TRZ4M &rz = ConnectTo(Device);
    rz.SetFN_NN(0x10, 1);
    EXPECT_TRUE(rz.isBusy());
    Device.Send(ScriptedDevice::Frame(0x00));
    EXPECT_TRUE(WaitForSignal(rz, &TRZ4M::busyChanged, [&rz] { return !rz.isBusy(); }, 2000));
}

// Commands sent from event handlers, inside another command's pause, still keep 20 ms apart.
TEST_F(Transport, SendsFromEventHandlersKeepThePauseBetweenWrites)
{
    QElapsedTimer clock;
    clock.start();
    QList<qint64> writeTimes;
    Device.AutoAck = false;
    Device.OnWrite = [&](const QByteArray &report) {
        writeTimes << clock.elapsed();
        // Answer every function request at once, busy bit clear.
        if (quint8(report[3]) == 0x38)
            Device.Send(Bytes({0x10, 0x64, 0x38, report[4], 0x05}) + QByteArray(59, 0));
    };
    TRZ4M &rz = ConnectTo(Device);
    int answers = 0;
    QObject::connect(&rz, &TRZ4M::OnFNandNN, [&](quint8 fn, quint8) {
        if (++answers < 6)
            rz.GetFNandNN(quint8(fn + 1), 0);
    });
    rz.GetFNandNN(0x10, 0);
    ASSERT_TRUE(WaitUntil([&] { return answers == 6; }, 3000));
    ASSERT_EQ(writeTimes.size(), 6);
    for (int i = 1; i < writeTimes.size(); ++i)
        EXPECT_GE(writeTimes[i] - writeTimes[i - 1], TRZ4M::WritePauseMs) << "write " << i;
}

} // namespace
