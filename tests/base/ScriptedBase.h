/*
 * Builds a fake base for tests. Bytes turns an int list into a zero-padded ByteVector, and Written
 * turns a written QByteArray into one. The device stores each written report with its time since
 * construction. It hands the report, minus its report ID byte, to the answer script and emits
 * every reply before the write returns. ScriptedBase plugs the device, waits up to two seconds for
 * the latcher to connect, and unplugs the device on destruction. Its writes, writeTimes and answer
 * are references to the device's own members.
 */
#pragma once
// A base on the simulated HID bus for tests: records every report THFLatcher writes and answers
// through a script, as a device would (the host gets the answers queued).
#include "THFLatcher.h"
#include "BaseOverUsb.h"
#include "PumpedWait.h"
#include "SignalWait.h"
#include "VirtualHid.h"

#include <QElapsedTimer>
#include <QList>

#include <functional>
#include <vector>

// Pads with zeros up to size; a longer list is kept whole.
inline ByteVector Bytes(const std::vector<int> &list, size_t size = 0)
{
    ByteVector b;
    for (int v : list)
        b.push_back(uint8_t(v));
    if (b.size() < size)
        b.resize(size, 0);
    return b;
}

inline ByteVector Written(const QByteArray &report)
{
    return ByteVector(report.begin(), report.end());
}

class ScriptedBaseDevice : public VirtualHidDevice {
public:
    QList<QByteArray> writes;
    QList<qint64> writeTimes;
    QElapsedTimer clock;
    std::function<QList<ByteVector>(const ByteVector &frame)> answer;

    ScriptedBaseDevice() { clock.start(); }
    // The vendor and product IDs are the latcher's own, so the latcher connects to this device as
    // its base.
    HidDeviceInfo Identity() const override
    {
        HidDeviceInfo info;
        info.VendorID = THFLatcher::VendorId;
        info.ProductID = THFLatcher::ProductId;
        info.ProductName = QStringLiteral("Scripted base");
        return info;
    }
    void OutputReport(const QByteArray &report) override
    {
        writes.append(report);
        writeTimes.append(clock.elapsed());
        if (!answer)
            return;
        for (const ByteVector &reply : answer(ByteVector(report.begin() + 1, report.end())))
            Send(reply);
    }
    void Send(const ByteVector &report)
    {
        emit InputReport(QByteArray(reinterpret_cast<const char *>(report.data()), int(report.size())));
    }
};

// The scripted device plugged in, and a THFLatcher connected to it.
struct ScriptedBase {
    ScriptedBaseDevice device;
    THFLatcher hf{BaseOverUsb()};
    QList<QByteArray> &writes = device.writes;
    QList<qint64> &writeTimes = device.writeTimes;
    std::function<QList<ByteVector>(const ByteVector &frame)> &answer = device.answer;

    ScriptedBase()
    {
        HidController::useSimulatedBackend();
        SimBus::Instance().Plug(&device);
        WaitForSignal(&hf, &THFLatcher::connectedChanged, [this] { return hf.isConnected(); }, 2000);
    }
    ~ScriptedBase() { SimBus::Instance().Unplug(&device); }
};
