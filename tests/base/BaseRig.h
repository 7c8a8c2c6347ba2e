#pragma once
// A virtual base with virtual modules in reach on the simulated bus, THFLatcher connected to it,
// and the base link flow with scripted dialogs and what the main window answers and shows recorded.
#include "BaseLinkFlow.h"
#include "BaseOverUsb.h"
#include "THFLatcher.h"
#include "PumpedWait.h"
#include "ScriptedDialogs.h"
#include "SignalWait.h"
#include "VirtualBase.h"
#include "VirtualModule.h"

#include <QJsonArray>
#include <QJsonObject>
#include <memory>

// A module entry of a base profile: address, version, and a function list of n numbers from 0x10 on.
inline QJsonObject ReachEntry(int address, int major, int minor, int functions = 13)
{
    QJsonArray list;
    for (int i = 0; i < functions; ++i)
        list.append(QJsonObject{{"fn", 0x10 + i}, {"value", (i * 7) % 256}});
    return QJsonObject{{"address", address},
                       {"major", major},
                       {"minor", minor},
                       {"functions", list},
                       {"programs", QJsonArray{QJsonArray{12, 3}, QJsonArray{12, 4}, QJsonArray{13, 1}}},
                       {"fn57", QJsonArray{0, 1, 2, 3, 4, 5, 6, 7}},
                       {"zoneStatus", 0x30201},
                       {"monitoring", false}};
}

struct BaseRig {
    std::unique_ptr<VirtualBase> base;
    std::unique_ptr<THFLatcher> hf;

    explicit BaseRig(const QJsonArray &modules)
    {
        HidController::useSimulatedBackend();
        QString error;
        base.reset(VirtualBase::FromJson(QJsonObject{{"modules", modules}}, &error));
        if (!base)
            qFatal("bad base profile: %s", qPrintable(error));
        SimBus::Instance().Plug(base.get());
        hf = std::make_unique<THFLatcher>(BaseOverUsb());
        WaitForSignal(hf.get(), &THFLatcher::connectedChanged, [this] { return hf->isConnected(); }, 2000);
    }
    ~BaseRig()
    {
        hf.reset();
        SimBus::Instance().Unplug(base.get());
    }
    VirtualModule &Module(int i) { return *base->Modules()[i].Module; }
    // Bus frames the base received with the given code, payload only.
    QList<ByteVector> BusFrames(uint8_t code) const
    {
        QList<ByteVector> list;
        for (const ByteVector &f : base->Received())
            if ((f[0] == 0x11 || f[0] == 0x12) && f[2] == code)
                list << ByteVector(f.begin() + 2, f.begin() + 2 + f[1]);
        return list;
    }
};

// Presses "Scan for another base", lets the first ping go at once rather than after a second,
// and waits until the choice is over.
inline bool ScanAndChoose(BaseLinkFlow &flow)
{
    flow.ScanForAnotherBase();
    flow.RZ4MPingTimerTimer();
    // The choice ends as the flow stops selecting.
    return WaitForSignal(&flow, &BaseLinkFlow::selectingChanged, [&flow] {
        return flow.scanCount() >= BaseLinkFlow::ScanAnswers && !flow.isSelecting() && !flow.BaseSelectTimer.isActive();
    }, 5000);
}

// The flow on top, with what the main window would answer and show.
struct FlowRig : BaseRig, BaseLinkHost {
    ScriptedDialogs dialogs;
    int directMode = 0; // 1 while a module is plugged in directly
    int reading = 0;
    QString caption;
    bool tooOld = false, pingTimeOut = false, scanning = false, scanButton = false;
    bool settingsShown = true;
    int timer2Starts = 0;
    std::unique_ptr<BaseLinkFlow> flow;

    explicit FlowRig(const QJsonArray &modules) : BaseRig(modules)
    {
        flow = std::make_unique<BaseLinkFlow>(*hf, dialogs, *this);
        QObject::connect(flow.get(), &BaseLinkFlow::settingsControlsShown, [this](bool v) { settingsShown = v; });
        QObject::connect(flow.get(), &BaseLinkFlow::moduleCaptionChanged, [this](const QString &t) { caption = t; });
        QObject::connect(flow.get(), &BaseLinkFlow::tooOldShown, [this](bool v) { tooOld = v; });
        QObject::connect(flow.get(), &BaseLinkFlow::pingTimeOutShown, [this](bool v) { pingTimeOut = v; });
        QObject::connect(flow.get(), &BaseLinkFlow::scanningShown, [this](bool v) { scanning = v; });
        QObject::connect(flow.get(), &BaseLinkFlow::scanButtonShown, [this](bool v) { scanButton = v; });
    }
    ~FlowRig() { flow.reset(); }

    bool DirectModuleConnected() const override { return directMode != 0; }
    bool ReadingRuns() const override { return reading != 0; }
    bool ReadOutActive() const override { return false; }
    bool WindowEnabled() const override { return true; }
    void ClearReadOutFailed() override {}
    void StartConnectReading() override { ++timer2Starts; }
    void ModuleDropped() override {}
    void PauseMs(int ms) override { PumpedSleep(ms); }
    LinkOperations &Operations() override { return operations; }
    LinkOperations operations;

    bool Scan() { return ScanAndChoose(*flow); }
};
