#pragma once
// The main window's side of the programming base: scanning for the modules in the base's reach,
// choosing one, addressing it, and watching it with pings. What the flow asks of the program
// around it comes through BaseLinkHost; what it shows, it announces with signals.
#include "BaseLinkState.h"
#include "THFLatcher.h"
#include "LinkFailure.h"
#include "LinkOperations.h"

#include <QElapsedTimer>
#include <QList>
#include <functional>
#include <QObject>
#include <QString>
#include <QTimer>

class Dialogs;

// A module that answered a ping through the base.
struct THFBase {
    uint8_t Major = 0;
    uint8_t Minor = 0;
    uint64_t SerialNo = 0;
    QString Caption;
};

// What the base link flow asks of the program around it. Every answer is needed: a program that
// leaves one out does not compile.
class BaseLinkHost {
public:
    virtual ~BaseLinkHost() = default;
    // A module is plugged in directly: it wins over the base.
    virtual bool DirectModuleConnected() const = 0;
    // The reading of the link in use runs, or the read-out does: pings wait for their end.
    virtual bool ReadingRuns() const = 0;
    virtual bool ReadOutActive() const = 0;
    // A disabled window means a step of its own runs: pings wait for it too.
    virtual bool WindowEnabled() const = 0;
    // A new scan forgets that the last read-out failed.
    virtual void ClearReadOutFailed() = 0;
    // A module was chosen and addressed: its connect-time reading starts.
    virtual void StartConnectReading() = 0;
    // A cancelled choice leaves no module in use: the one read before is no longer addressed.
    virtual void ModuleDropped() = 0;
    virtual void PauseMs(int ms) = 0;
    // One operation at a time on the links: a ping is one, and so is addressing the chosen module.
    virtual LinkOperations &Operations() = 0;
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
    static constexpr int ScanWatchMs = 250;     // how often a scan looks whether the base still speaks

    BaseLinkFlow(THFLatcher &hf, Dialogs &dialogs, BaseLinkHost &host, QObject *parent = nullptr);

    // Whether the scan's module is in use. The flow keeps this state itself until UseState points
    // it at the one the choice of the link in use reads; the values carry over.
    const BaseLinkState &state() const { return *m_state; }
    bool moduleSelected() const { return m_state->moduleSelected(); }
    bool pingTimedOut() const { return m_state->pingTimedOut(); }
    void UseState(BaseLinkState &state);
    // Answers the running scan has had, and whether the choice among them is under way.
    int scanCount() const { return m_scanCount; }
    // Why the last scan ended without a module (step BaseScan), unknown while none failed.
    const LinkFailure &scanFailure() const { return m_scanFailure; }
    static LinkFailure ScanFailure(LinkFailure::What what, int limitMs);
    // The failure as the window and the tool tell it: where, why, and that nothing changed.
    static QString ScanFailureText(const LinkFailure &failure);
    bool isSelecting() const { return m_selecting; }
    QList<THFBase> Found;
    // While set, chooses among the modules a scan found instead of asking, also when only one
    // answered: a run over each module in reach skips those it has done. -1 chooses none.
    std::function<int(const QStringList &captions)> ModuleChooser;

    // The link through the base needs this (and no module plugged in directly).
    bool ModuleReachable() const { return m_hf.isConnected() && moduleSelected() && !pingTimedOut(); }

    // Children of the flow, so the window finds them by name.
    QTimer RZ4MPingTimer;
    QTimer RZ4MTimeOutTimer;
    QTimer BaseSelectTimer;
    QTimer ScanWatchTimer;

    static QString CaptionFor(uint8_t major, uint8_t minor, uint64_t serialNo);

    // Handlers.
    void HFLatcherConnect();
    void HFLatcherDisconnect();
    void HFLatcherData(const ByteVector &Data);
    void ScanForAnotherBase();
    void RZ4MPingTimerTimer();
    void RZ4MTimeOutTimerTimer();
    void BaseSelectTimerTimer();

    // A module plugged in directly with a good firmware takes over from the base.
    void ModuleConnectedDirectly();
    // After a read-out through the base: ping the module again at the interval in force.
    void RestartPinging();

    THFLatcher &Latcher() { return m_hf; }

signals:
    // What the window shows of the base.
    void moduleCaptionChanged(const QString &caption); // the module chosen, or message 26
    void tooOldShown(bool shown);                      // the chosen module's firmware is not read
    void pingTimeOutShown(bool shown);
    void scanningShown(bool shown);
    void scanButtonShown(bool shown);                  // a base is plugged in and no module directly
    void settingsControlsShown(bool shown);
    // Changes of the scan's state.
    void scanCountChanged(int count);
    // The scan ended without a module: the base said nothing for its watchdog's time, or stayed
    // busy past its limit. The pings stop; a new scan starts them again.
    void scanFailed(const LinkFailure &failure);
    void selectingChanged(bool selecting);

private:
    void setScanCount(int count) { SetAndSignal(this, m_scanCount, count, &BaseLinkFlow::scanCountChanged); }
    void setSelecting(bool on) { SetAndSignal(this, m_selecting, on, &BaseLinkFlow::selectingChanged); }

    void setScanning(bool on);
    void WatchScan();
    void FailScan(LinkFailure::What what, int limitMs);

    bool m_scanning = false;
    quint64 m_reportsAtWatch = 0;
    QElapsedTimer m_sinceUnanswered; // while scanning: since the first ping the base left unanswered
    LinkFailure m_scanFailure;
    BaseLinkState m_ownState;
    BaseLinkState *m_state = &m_ownState;
    int m_scanCount = 0;
    bool m_selecting = false;
    THFLatcher &m_hf;
    Dialogs &m_dialogs;
    BaseLinkHost &m_host;
};
