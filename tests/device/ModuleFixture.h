#pragma once
// A TRZ4M connected to a virtual module of the default profile (or one given in code).
#include "EventLog.h"
#include "ModuleOverUsb.h"
#include "SignalWait.h"
#include "LinkTestSupport.h"
#include "Simulation.h"
#include "VirtualModule.h"

// The requests a module received, as text: "39:0F" for a bus command with its first byte,
// "41" for a settings block.
inline QStringList Requests(const QList<QByteArray> &reports)
{
    QStringList out;
    for (const QByteArray &r : reports) {
        if (quint8(r[1]) == 0x10)
            out << QStringLiteral("%1:%2").arg(quint8(r[3]), 2, 16, QLatin1Char('0')).arg(quint8(r[4]), 2, 16, QLatin1Char('0')).toUpper();
        else if (quint8(r[1]) == 0x20)
            out << QStringLiteral("%1").arg(quint8(r[3]), 2, 16, QLatin1Char('0')).toUpper();
        else
            out << QStringLiteral("zone");
    }
    return out;
}

inline QStringList Only(const QStringList &events, const QStringList &prefixes)
{
    QStringList out;
    for (const QString &e : events)
        for (const QString &p : prefixes)
            if (e.startsWith(p))
                out << e;
    return out;
}

inline QStringList FullSequenceRequests()
{
    QStringList out;
    for (int page = 0; page < 16; ++page)
        out << QStringLiteral("39:%1").arg(page, 2, 16, QLatin1Char('0')).toUpper();
    return out << "3B:00" << "3C:00" << "41";
}

class ModuleTest : public LinkTest {
protected:
    void TearDown() override
    {
        Rz.reset();
        StopSimulation();
        LinkTest::TearDown();
    }

    // Default profile, changed by the test before the component connects.
    TRZ4M &Start(const std::function<void(ModuleProfile &)> &change = nullptr)
    {
        QString error;
        EXPECT_TRUE(StartSimulation(QString(), &error)) << error.toStdString();
        Module = CurrentSimulation().Modules.value(0);
        if (change) {
            change(Module->Profile());
            Module->SetFaults(Module->Profile().Faults);
        }
        Rz = std::make_unique<TRZ4M>(ModuleOverUsb());
        Log = std::make_unique<EventLog>(*Rz);
        EXPECT_TRUE(WaitForSignal(*Rz, &TRZ4M::firstReportPendingChanged,
                                  [this] { return Rz->isConnected() && !Rz->firstReportPending(); }, 3000));
        return *Rz;
    }

    bool RunSequence(int limitMs = 3000)
    {
        Rz->StartReadSequence();
        return WaitForSignal(*Rz, &TRZ4M::sequenceActiveChanged, [this] { return !Rz->sequenceActive(); }, limitMs);
    }

    VirtualModule *Module = nullptr;
    std::unique_ptr<EventLog> Log;
};
