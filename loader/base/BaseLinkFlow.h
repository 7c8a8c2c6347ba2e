#pragma once
// The main window's side of the programming base: scanning for the modules in the base's reach,
// choosing one, addressing it, and watching it with pings. What belongs to the main window
// (widgets, the connect-time reading) comes in through Hooks.
#include "HFLatcherSDK.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <type_traits>

class Dialogs;

// A module that answered a ping through the base.
struct THFBase {
    uint8_t Major = 0;
    uint8_t Minor = 0;
    uint64_t SerialNo = 0;
    QString Caption;
};

class BaseLinkFlow : public QObject {
    Q_OBJECT

public:
    static constexpr int ScanPingMs = 1000;     // pinging for a first answer, and after a lost one
    static constexpr int ScanFollowMs = 200;    // pinging while answers come in
    static constexpr int WatchPingMs = 10000;   // pinging the chosen module
    static constexpr int PingTimeOutMs = 3000;
    static constexpr int ScanAnswers = 6;       // a scan ends with this many answers
    static constexpr int OldestFirmware = 602;  // this version and older are not read

    // Everything of the main window the base side reads or changes. Unset hooks do nothing
    // (queries answer as if no module were connected directly and nothing were running).
    struct Hooks {
        // A module is plugged in directly: it wins over the base.
        std::function<bool()> DirectModuleConnected;
        // The reading of the link in use runs.
        std::function<bool()> ReadingRuns;
        std::function<bool()> ReadOutActive;
        std::function<void(bool)> SetReadOutFailed;
        std::function<bool()> WindowEnabled;
        std::function<void(bool)> ShowSettingsControls;
        std::function<void(const QString &)> SetModuleCaption; // TntLabel2
        std::function<void(bool)> ShowTooOld;                 // TntLabel78
        std::function<void(bool)> ShowPingTimeOut;            // TntLabel65
        std::function<void(bool)> ShowScanning;               // TntLabel68
        std::function<void(bool)> ShowScanButton;             // TntButton21
        std::function<void()> StartTimer2;                     // connect-time reading
        // A cancelled choice leaves no module in use: the one read before is no longer addressed.
        std::function<void()> ModuleDropped;
        std::function<void(int)> PauseMs;
    };

    BaseLinkFlow(THFLatcher &hf, Dialogs &dialogs, Hooks hooks, QObject *parent = nullptr);

    // Main-window state of the base link. The flow keeps ModuleSelected and PingTimedOut itself
    // until UseFlags points it at the ones the choice of the link in use reads.
    bool ModuleSelected() const { return *m_moduleSelected; }
    bool PingTimedOut() const { return *m_pingTimedOut; }
    void UseFlags(bool *moduleSelected, bool *pingTimedOut);
    int ScanCount = 0;
    bool Selecting = false;
    QList<THFBase> Found;

    // The link through the base needs this (and no module plugged in directly).
    bool ModuleReachable() const { return m_hf.Connected && ModuleSelected() && !PingTimedOut(); }

    // Children of the flow, so the window finds them by name.
    QTimer RZ4MPingTimer;
    QTimer RZ4MTimeOutTimer;
    QTimer BaseSelectTimer;

    static QString CaptionFor(uint8_t major, uint8_t minor, uint64_t serialNo);

    // Handlers.
    void HFLatcherConnect();
    void HFLatcherDisconnect();
    void HFLatcherData(const tduomenys &Data);
    void TntButton21Click();
    void RZ4MPingTimerTimer();
    void RZ4MTimeOutTimerTimer();
    void BaseSelectTimerTimer();

    // A module plugged in directly with a good firmware takes over from the base.
    void ModuleConnectedDirectly();
    // After a read-out through the base: ping the module again at the interval in force.
    void RestartPinging();

    THFLatcher &Latcher() { return m_hf; }

private:
    bool directModuleConnected() const;
    void pauseMs(int ms);
    template <typename... A> static void call(const std::function<void(A...)> &f, std::type_identity_t<A>... args)
    {
        if (f)
            f(args...);
    }

    bool m_ownModuleSelected = false;
    bool m_ownPingTimedOut = false;
    bool *m_moduleSelected = &m_ownModuleSelected;
    bool *m_pingTimedOut = &m_ownPingTimedOut;
    THFLatcher &m_hf;
    Dialogs &m_dialogs;
    Hooks m_hooks;
};
