#pragma once
// Which link is in use, what happens when the module comes and goes, the USB password, the
// connect-time reading and its monitor, the status lamps and the zone poll.
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>

class Dialogs;
class LedWidget;
class QCheckBox;
class QLabel;
class QTimer;
class QWidget;
class TRZ4M;

// The programming base as this flow sees it; empty hooks mean "no base".
struct BaseLinkHooks {
    std::function<bool()> Connected, Busy, Refused, VykstaNuskaitymas, KlaidaNuskaitant;
    std::function<void()> Nuskaitymas, ResetFlags, GetZoneStatus;
    std::function<void(uint8_t, uint8_t, uint8_t, uint8_t)> SetPIN;
};

class ConnectionSupervisor : public QObject {
    Q_OBJECT
public:
    // The window's parts this flow drives.
    struct View {
        QWidget *window = nullptr;
        QLabel *TntLabel2 = nullptr, *TntLabel65 = nullptr, *TntLabel78 = nullptr;
        QWidget *TntButton21 = nullptr, *PC1 = nullptr, *Button1 = nullptr, *Button11 = nullptr;
        QCheckBox *TntCheckBox27 = nullptr;
        // Lamps by number (1..30 on the Log page, 34 and 40..42 on the status line).
        std::function<LedWidget *(int)> Lamp;
        // The base's ping timers, stopped when a module is plugged in directly.
        QTimer *RZ4MPingTimer = nullptr, *RZ4MTimeOutTimer = nullptr;
    };
    // What belongs to other flows.
    struct Hooks {
        std::function<bool()> ReadOutActive;
        std::function<bool()> ReadOutFailed;
        std::function<void(bool)> SetReadOutFailed;
        std::function<bool()> TreeLoaded;
        // Clear the parameter tree and hide the engine-start page.
        std::function<void()> ClearModuleViews;
        std::function<void(const QString &)> SetProgressTitle;
        // A version check waits for the end of the reading: hand it to ApplyParamsTimer.
        std::function<void()> ReadingSucceeded;
        // The USB password question was cancelled (true) or is over (false): the window offers a
        // way to enter it again.
        std::function<void(bool)> ShowPasswordRetry;
    };

    ConnectionSupervisor(TRZ4M &device, Dialogs &dialogs, View view, Hooks hooks, QObject *parent = nullptr);

    bool ModuleSelected = false;
    bool PingTimedOut = false;
    int ZonePollCounter = 0;
    // A password was sent since the module connected: the next question says it was wrong.
    bool PasswordSent = false;
    // Asks for the USB password again (after a cancelled question).
    void RetryPassword();
    BaseLinkHooks Base;

    QTimer *Timer1; // 200 ms, lamps and zone poll, runs all the time
    QTimer *Timer2; // 1 ms one-shot, connect-time reading
    QTimer *Timer4; // 100 ms, reading monitor
    QTimer *Timer5; // 100 ms, wait for pending device installation

    // 1 module direct, 2 through the base, 0 none.
    int ConnectionMode() const;
    // 1 or 2 while the reading of that link runs, else 0.
    int IsReading() const;
    // Pumped pause; returns at once while a template is captured.
    void PauseMs(int ms);
    void ShowSettingsControls(bool visible);
    void SetPINOnLink(uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4);
    void WaitForDeviceInstall();
    // Starts the connect-time reading (the "Read settings" button, the end of a write-all).
    void StartReadAll();
    bool ProgressShowing() const { return progressShowing; }
    // The status line names the connected module again (a language switch reset its text).
    void ShowIdentity();

public slots:
    void OnConnect();
    void OnDisconnect();
    void Timer1Timer();
    void Timer2Timer();
    void Timer4Timer();
    void Timer5Timer();

private:
    bool BaseFlag(const std::function<bool()> &f) const { return f && f(); }
    void ShowProgress(bool visible);

    TRZ4M &device;
    Dialogs &dialogs;
    View view;
    Hooks hooks;
    bool progressShowing = false;
    QString identity;
    static constexpr int FirstReportWaitMs = 1000;
    QElapsedTimer firstReportWait;
};
