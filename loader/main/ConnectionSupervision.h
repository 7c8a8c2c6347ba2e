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
class ModuleLink;
class ModuleLinks;
class QCheckBox;
class QLabel;
class QTimer;
class QWidget;
class TRZ4M;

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
        // A reading asked for ended without success, or did not start (no module, reading
        // switched off, the USB password question cancelled).
        std::function<void()> ReadingFailed;
        // The USB password question was cancelled (true) or is over (false): the window offers a
        // way to enter it again.
        std::function<void(bool)> ShowPasswordRetry;
    };

    // device: the module plugged in directly, for its lamps and its connect event; links: the
    // module links and the choice of the one in use.
    ConnectionSupervisor(TRZ4M &device, ModuleLinks &links, Dialogs &dialogs, View view, Hooks hooks,
                         QObject *parent = nullptr);

    // The base link's state in the links' choice: a module was chosen, its pings are lost.
    bool &ModuleSelected;
    bool &PingTimedOut;
    int ZonePollCounter = 0;
    // A password was sent since the module connected: the next question says it was wrong.
    bool PasswordSent = false;
    // Asks for the USB password again (after a cancelled question).
    void RetryPassword();

    QTimer *Timer1; // 200 ms, lamps and zone poll, runs all the time
    QTimer *Timer2; // 1 ms one-shot, connect-time reading
    QTimer *Timer4; // 100 ms, reading monitor
    QTimer *Timer5; // 100 ms, wait for pending device installation

    // For reports: 1 module direct, 2 through the base, 0 none.
    int ConnectionMode() const;
    // For reports: 1 or 2 while the reading of the link in use runs, else 0.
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
    void ShowProgress(bool visible);
    // Starts the reading monitor for a reading on this link.
    void StartMonitor(ModuleLink *link);

    TRZ4M &device;
    ModuleLinks &links;
    Dialogs &dialogs;
    View view;
    Hooks hooks;
    bool progressShowing = false;
    // The link the running reading started on, and whether the module went away during it.
    ModuleLink *readingLink = nullptr;
    bool readingLinkLost = false;
    static constexpr int FirstReportWaitMs = 1000;
    QElapsedTimer firstReportWait;
};
