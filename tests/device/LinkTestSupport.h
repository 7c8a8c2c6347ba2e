#pragma once
// Fixtures for the device link: a hand-driven device on the simulated bus, frame builders,
// and a fixture that connects a TRZ4M to whatever device a test plugs in.
#include "HidController.h"
#include "ModuleOverUsb.h"
#include "PumpedWait.h"
#include "TRZ4M.h"
#include "SignalWait.h"
#include "VirtualHid.h"
#include <QCoreApplication>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// A module whose reports the test writes; records every output report.
class ScriptedDevice : public VirtualHidDevice {
public:
    explicit ScriptedDevice(const QString &product = QStringLiteral("RZ4M v6.05"),
                            const QString &serial = QStringLiteral("SN1"))
    {
        Info.VendorID = TRZ4M::VendorID;
        Info.ProductID = TRZ4M::ProductID;
        Info.ProductName = product;
        Info.SerialNumber = serial;
    }
    HidDeviceInfo Identity() const override { return Info; }
    QString OpenRefusal() const override { return Refusal; }
    void OutputReport(const QByteArray &report) override
    {
        Written.append(report);
        if (OnWrite)
            OnWrite(report);
        if (AutoAck)
            Send(Frame(0x00));
    }
    void Send(const QByteArray &data) { emit InputReport(data); }

    // A module frame: status byte and the bytes from d[3] on.
    static QByteArray Frame(quint8 status, const QByteArray &fromD3 = QByteArray())
    {
        QByteArray d(64, 0);
        d[0] = 0x20;
        d[2] = char(status);
        for (int i = 0; i < fromD3.size() && 3 + i < 64; ++i)
            d[3 + i] = fromD3[i];
        return d;
    }

    HidDeviceInfo Info;
    QString Refusal;
    bool AutoAck = true;   // a not-busy status frame after every write
    QList<QByteArray> Written;
    std::function<void(const QByteArray &)> OnWrite;
};

inline QByteArray Bytes(std::initializer_list<int> list)
{
    QByteArray out;
    for (int b : list)
        out.append(char(b));
    return out;
}

inline void FlushDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

class LinkTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { HidController::useSimulatedBackend(); }

    void TearDown() override
    {
        Rz.reset();
        for (VirtualHidDevice *device : SimBus::Instance().Devices())
            SimBus::Instance().Unplug(device);
        FlushDeferredDeletes();
    }

    // Creates the component (once) and waits until it has taken up a device.
    TRZ4M &ConnectTo(VirtualHidDevice &device)
    {
        SimBus::Instance().Plug(&device);
        if (!Rz)
            Rz = std::make_unique<TRZ4M>(ModuleOverUsb());
        EXPECT_TRUE(WaitForSignal(*Rz, &TRZ4M::connectedChanged, [this] { return Rz->isConnected(); }, 3000));
        return *Rz;
    }

    std::unique_ptr<TRZ4M> Rz;
};
