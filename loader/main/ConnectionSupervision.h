#pragma once
// Which link is in use, what happens when the module comes and goes, the USB password, the
// connect-time reading and its monitor, the status lamps and the zone poll.
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <memory>

class Dialogs;
class ModuleLink;
class ModuleLinks;
class QTimer;
class TParameterTrees;
class TReadOut;
class TRZ4M;

// What the supervision shows in a window and reads from it. Without a window (the tool) a
// reading starts on connect and nothing is shown.
class ConnectionWindow {
public:
    virtual ~ConnectionWindow() = default;
    // The settings pages and the read and write buttons.
    virtual void ShowSettingsControls(bool visible) = 0;
    virtual void ShowPingTimeOut(bool visible) = 0;
    // The module's firmware is too old to be read.
    virtual void ShowTooOld(bool visible) = 0;
    // "Scan for another base".
    virtual void ShowScanButton(bool visible) = 0;
    // The status line: the module's name, or that there is none.
    virtual void ShowStatusText(const QString &text) = 0;
    // Lamps by number (1..30 on the Log page, 34 and 40..42 on the status line).
    virtual void SetLamp(int number, bool on) = 0;
    // Whether a module is read as soon as it connects.
    virtual bool ReadOnConnect() const = 0;
    virtual bool WindowEnabled() const = 0;
    virtual void EnableWindow() = 0;
};

class ConnectionSupervisor : public QObject {
    Q_OBJECT
public:
    // device: the module plugged in directly, for its lamps and its connect event; links: the
    // module links and the choice of the one in use; readOut and trees: the reading's state and
    // the trees a module that goes away leaves empty; window: nullptr without one.
    ConnectionSupervisor(TRZ4M &device, ModuleLinks &links, TReadOut &readOut, TParameterTrees &trees,
                         Dialogs &dialogs, std::unique_ptr<ConnectionWindow> window, QObject *parent = nullptr);
    ~ConnectionSupervisor() override;

    int ZonePollCounter = 0;
    // A password was sent since the module connected: the next question says it was wrong.
    bool PasswordSent = false;
    // Asks for the USB password again (after a cancelled question).
    void RetryPassword();

    QTimer *lampTimer; // 200 ms, lamps and zone poll, runs all the time
    QTimer *connectReadTimer; // 1 ms one-shot, connect-time reading
    QTimer *readingMonitorTimer; // 100 ms, reading monitor
    QTimer *installWaitTimer; // 100 ms, wait for pending device installation

    // Pumped pause; returns at once while a template is captured.
    void PauseMs(int ms);
    void ShowSettingsControls(bool visible);
    void WaitForDeviceInstall();
    // Starts the connect-time reading (the "Read settings" button, the end of a write-all).
    void StartReadAll();
    bool ProgressShowing() const { return progressShowing; }
    // The status line names the connected module again (a language switch reset its text).
    void ShowIdentity();
    // Without a window nothing holds back what waits for the window to take input.
    bool WindowEnabled() const;
    // The next reading reads back a write of this many settings.
    void ExpectReadBack(int settingsWritten) { readBackOf = settingsWritten; }
    // Why the last reading failed, in the chosen language (empty after a success).
    QString LastFailureText() const { return lastFailureText; }

signals:
    // A module with a firmware that is read was plugged in directly: it wins over the base.
    void directModuleTookOver();
    // The module plugged in directly has a firmware too old to be read.
    void moduleTooOld();
    // The parameter trees were emptied for a module that went away: what else shows that module goes too.
    void moduleViewsCleared();
    void progressTitleChanged(const QString &title);
    // A version check waits for the end of the reading.
    void readingSucceeded();
    // A reading asked for ended without success, or did not start (no module, reading switched
    // off, the USB password question cancelled).
    void readingFailed();
    // The USB password question was cancelled (true) or is over (false): the window offers a
    // way to enter it again.
    void passwordRetryShown(bool shown);

public slots:
    void OnConnect();
    void OnDisconnect();
    void PollLampsAndZones();
    void ConnectReadingDue();
    void MonitorReading();
    void CheckDeviceInstall();

private:
    void ShowProgress(bool visible);
    // Starts the reading monitor for a reading on this link.
    void StartMonitor(ModuleLink *link);

    TRZ4M &device;
    ModuleLinks &links;
    TReadOut &readOut;
    TParameterTrees &trees;
    Dialogs &dialogs;
    std::unique_ptr<ConnectionWindow> window;
    bool progressShowing = false;
    // The link the running reading started on, and whether the module went away during it.
    ModuleLink *readingLink = nullptr;
    bool readingLinkLost = false;
    // A reading asked for while another operation ran waits for its turn.
    bool readingQueued = false;
    // Settings written by the write this reading checks; -1: a plain reading.
    int readBackOf = -1;
    int readingBackOf = -1;
    // The module's own message ended a reading: it is read once more before it counts as failed.
    bool readAgainDone = false;
    QString lastFailureText;
    QString FailureText(bool linkLost) const;
    static constexpr int FirstReportWaitMs = 1000;
    QElapsedTimer firstReportWait;
};
