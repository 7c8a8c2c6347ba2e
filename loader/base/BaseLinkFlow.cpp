/*
 * Scans through the programming base for the modules in its reach, lets one be chosen, addresses
 * the base to it and keeps watching it with pings. The ping timer drives every ping; answers
 * arrive through HFLatcherData, which collects up to ScanAnswers of them and then hands over to
 * BaseSelectTimer for the choice. The time-out timer marks a chosen module as lost, and
 * ScanWatchTimer ends a scan whose base stopped sending reports. The selected and timed-out flags
 * live in m_state, either the flow's own state or one given to UseState.
 */
#include "BaseLinkFlow.h"
#include "Dialogs.h"
#include "FailureText.h"
#include "MessageNumbers.h"
#include "LanguageEngine.h"
#include "Logging.h"

BaseLinkFlow::BaseLinkFlow(THFLatcher &hf, Dialogs &dialogs, BaseLinkHost &host, QObject *parent)
    : QObject(parent), m_hf(hf), m_dialogs(dialogs), m_host(host)
{
    // Being members, the timers are destroyed with the flow before QObject deletes its children,
    // so parenting them only lets the window find them by name.
    for (QTimer *t : {&RZ4MPingTimer, &RZ4MTimeOutTimer, &BaseSelectTimer, &ScanWatchTimer})
        t->setParent(this);
    RZ4MPingTimer.setObjectName(QStringLiteral("RZ4MPingTimer"));
    RZ4MPingTimer.setInterval(ScanPingMs);
    RZ4MTimeOutTimer.setObjectName(QStringLiteral("RZ4MTimeOutTimer"));
    RZ4MTimeOutTimer.setInterval(PingTimeOutMs);
    RZ4MTimeOutTimer.setTimerType(Qt::PreciseTimer);
    BaseSelectTimer.setObjectName(QStringLiteral("BaseSelectTimer"));
    // Single-shot, so the choice runs from the event loop after the data handler that ended the
    // scan has returned.
    BaseSelectTimer.setInterval(1);
    BaseSelectTimer.setSingleShot(true);

    ScanWatchTimer.setObjectName(QStringLiteral("ScanWatchTimer"));
    ScanWatchTimer.setInterval(ScanWatchMs);
    connect(&ScanWatchTimer, &QTimer::timeout, this, &BaseLinkFlow::WatchScan);
    // Outside a scan a busy base is not this flow's failure and is ignored here.
    connect(&m_hf, &THFLatcher::BusyLimitPassed, this, [this] {
        if (m_scanning)
            FailScan(LinkFailure::What::BaseBusy, THFLatcher::BusyLimitMs);
    });

    connect(&RZ4MPingTimer, &QTimer::timeout, this, &BaseLinkFlow::RZ4MPingTimerTimer);
    connect(&RZ4MTimeOutTimer, &QTimer::timeout, this, &BaseLinkFlow::RZ4MTimeOutTimerTimer);
    connect(&BaseSelectTimer, &QTimer::timeout, this, &BaseLinkFlow::BaseSelectTimerTimer);
    connect(&m_hf, &THFLatcher::OnConnect, this, &BaseLinkFlow::HFLatcherConnect);
    connect(&m_hf, &THFLatcher::OnDisconnect, this, &BaseLinkFlow::HFLatcherDisconnect);
    connect(&m_hf, &THFLatcher::OnData, this, &BaseLinkFlow::HFLatcherData);
}

// The current values are copied over before switching, so a module already chosen stays chosen;
// the caller's state must outlive its use here.
void BaseLinkFlow::UseState(BaseLinkState &state)
{
    state.setModuleSelected(m_state->moduleSelected());
    state.setPingTimedOut(m_state->pingTimedOut());
    m_state = &state;
}


QString BaseLinkFlow::CaptionFor(uint8_t major, uint8_t minor, uint64_t serialNo)
{
    // Example: 6, 3 and serial 10000 give "RZ4M.HUPS v6.3\tSN:10000".
    return QStringLiteral("RZ4M.HUPS v%1.%2\tSN:%3").arg(major).arg(minor).arg(serialNo);
}

void BaseLinkFlow::HFLatcherConnect()
{
    if (!m_host.DirectModuleConnected())
        emit scanButtonShown(true);
}

void BaseLinkFlow::HFLatcherDisconnect()
{
    setScanning(false);
    emit scanButtonShown(false);
    if (m_host.DirectModuleConnected())
        return;
    emit settingsControlsShown(false);
    emit moduleCaptionChanged(WideMess(26));
}

// Clearing moduleSelected makes HFLatcherData count answers as scan answers, and the common
// address lets every module in reach answer.
void BaseLinkFlow::ScanForAnotherBase()
{
    if (!m_hf.isConnected())
        return;
    RZ4MPingTimer.stop();
    m_scanFailure = {};
    setScanning(true);
    setScanCount(0);
    Found.clear();
    m_host.ClearReadOutFailed();
    m_state->setModuleSelected(false);
    m_hf.UseCommonAddress(true);
    RZ4MPingTimer.setInterval(ScanPingMs);
    RZ4MPingTimer.start();
    m_hf.ClearDiagnosticLines();
}

void BaseLinkFlow::RZ4MPingTimerTimer()
{
    if (!m_hf.isConnected() || m_hf.isBusy())
        return;
    if (m_host.ReadingRuns() || m_host.ReadOutActive() || !m_host.WindowEnabled())
        return;
    // Enabling a running time-out leaves it running: it counts from the first unanswered ping.
    // A reading, a write or another send runs: this ping is skipped, never run inside it.
    const LinkOperations::Scope ping(m_host.Operations(), LinkOperations::Kind::Ping);
    if (!ping.Started())
        return;
    // The time-out runs only for a chosen module; a scan has none.
    if (m_state->moduleSelected() && !RZ4MTimeOutTimer.isActive())
        RZ4MTimeOutTimer.start();
    m_hf.Ping();
    // Starts the silence clock when no report has come since the last watch; WatchScan resets it
    // on any report.
    if (m_scanning && !m_sinceUnanswered.isValid() && m_hf.ReportsSeen() == m_reportsAtWatch)
        m_sinceUnanswered.start();
}

void BaseLinkFlow::RZ4MTimeOutTimerTimer()
{
    // Keeps firing every PingTimeOutMs until an answer stops it.
    emit pingTimeOutShown(true);
    m_state->setPingTimedOut(true);
    // The time-out is not stopped, so it repeats until an answer arrives, and pinging falls back
    // to the scan pace.
    RZ4MPingTimer.setInterval(ScanPingMs);
    RZ4MPingTimer.start();
}

void BaseLinkFlow::HFLatcherData(const ByteVector &Data)
{
    // Only reports of this shape are treated as ping answers; all others pass unseen by this flow.
    if (Data.size() < 10 || Data[0] != 0x30 || Data[9] != 0x64)
        return;
    RZ4MTimeOutTimer.stop();
    emit pingTimeOutShown(false);
    m_state->setPingTimedOut(false);
    RZ4MPingTimer.stop();
    // Three bytes, low first: 0x10, 0x27, 0x00 give 16 + 39*256 = 10000.
    const uint64_t sn = uint64_t(Data[1]) + uint64_t(Data[2]) * 256 + uint64_t(Data[3]) * 65536;
    if (!m_state->moduleSelected() && !m_selecting) {
        const uint8_t major = Data[5], minor = Data[6];
        // A module answering again is listed once, yet still counts toward ScanAnswers, so six
        // answers may come from one module.
        const bool known = std::any_of(Found.begin(), Found.end(), [&](const THFBase &b) {
            return b.Major == major && b.Minor == minor && b.SerialNo == sn;
        });
        if (!known)
            Found.append({major, minor, sn, CaptionFor(major, minor, sn)});
        // Counts 0 to 4 keep pinging at ScanFollowMs; the answer seen at count 5, the sixth, ends
        // the scan.
        if (m_scanCount < ScanAnswers - 1) {
            RZ4MPingTimer.setInterval(ScanFollowMs);
            RZ4MPingTimer.start();
        } else {
            setScanning(false);
            setSelecting(true);
            BaseSelectTimer.start();
        }
        setScanCount(m_scanCount + 1);
    } else {
        // With a module chosen, an answer just restarts pinging at the interval in force.
        RZ4MPingTimer.start();
    }
}

void BaseLinkFlow::BaseSelectTimerTimer()
{
    BaseSelectTimer.stop();
    // The timer is already stopped, so the choice waits for the links to be free and then runs
    // once.
    if (!m_host.Operations().Free()) {
        m_host.Operations().WhenFree([this] { BaseSelectTimerTimer(); });
        return;
    }
    qCInfo(lcBase, "base scan: %lld modules found", qlonglong(Found.size()));
    if (Found.isEmpty()) {
        setSelecting(false);
        return;
    }
    int i = 0;
    // A single module is taken without asking unless ModuleChooser is set.
    if (Found.size() >= 2 || ModuleChooser) {
        QStringList captions;
        for (const THFBase &b : Found)
            captions << b.Caption;
        const int chosen = ModuleChooser ? ModuleChooser(captions) : m_dialogs.chooseModule(captions);
        if (chosen < 0 || chosen >= Found.size()) {
            // Answers that came after the sixth kept the pings going; without this stop they
            // would start a new choice at once, though a cancelled scan wants a new scan.
            RZ4MPingTimer.stop();
            setSelecting(false);
            m_host.ModuleDropped();
            return;
        }
        i = chosen;
    }
    setSelecting(false);
    const THFBase module = Found[i];
    qCInfo(lcBase, "base scan: %s chosen", qUtf8Printable(module.Caption));
    emit moduleCaptionChanged(module.Caption);
    // Example: v6.2 gives 602 and is refused; v6.3 gives 603. A refused module is named but not
    // selected, and pinging is not restarted.
    if (module.Major * 100 + module.Minor <= OldestFirmware) {
        emit tooOldShown(true);
        return;
    }
    emit tooOldShown(false);
    m_state->setModuleSelected(true);
    {
        const LinkOperations::Scope addressing(m_host.Operations(), LinkOperations::Kind::Scan);
        // The base takes the address one byte up: a zero byte, then the serial number.
        m_hf.SetBaseSerNum(module.SerialNo << 8);
        m_host.PauseMs(20);
        m_hf.UseCommonAddress(false);
    }
    // Pings stay stopped while the connect reading starts, then resume every WatchPingMs.
    RZ4MPingTimer.stop();
    m_host.StartConnectReading();
    RZ4MPingTimer.setInterval(WatchPingMs);
    RZ4MPingTimer.start();
}

void BaseLinkFlow::ModuleConnectedDirectly()
{
    setScanning(false);
    m_state->setModuleSelected(false);
    m_state->setPingTimedOut(false);
    RZ4MPingTimer.stop();
    RZ4MTimeOutTimer.stop();
    emit scanButtonShown(false);
}

void BaseLinkFlow::RestartPinging()
{
    RZ4MPingTimer.start();
}

void BaseLinkFlow::setScanning(bool on)
{
    // Starting again renews the watch baseline even during a scan; the signal fires only on a
    // change.
    if (on) {
        m_reportsAtWatch = m_hf.ReportsSeen();
        m_sinceUnanswered.invalidate();
        ScanWatchTimer.start();
    } else {
        ScanWatchTimer.stop();
    }
    if (on == m_scanning)
        return;
    m_scanning = on;
    emit scanningShown(on);
}

void BaseLinkFlow::WatchScan()
{
    // Every frame the base takes, pings too, brings a report, even with no module in reach: a
    // scan whose pings hear nothing at all has a base that stopped speaking, and would ping
    // forever. Pings skipped while something else runs do not count as unanswered.
    if (m_hf.ReportsSeen() != m_reportsAtWatch) {
        m_reportsAtWatch = m_hf.ReportsSeen();
        m_sinceUnanswered.invalidate();
    } else if (m_sinceUnanswered.isValid() && m_sinceUnanswered.elapsed() >= THFLatcher::WatchdogMs) {
        FailScan(LinkFailure::What::BaseSilent, THFLatcher::WatchdogMs);
    }
}

void BaseLinkFlow::FailScan(LinkFailure::What what, int limitMs)
{
    // Pings stop first, so no late ping restarts the silence clock; the failure is kept for
    // scanFailure().
    RZ4MPingTimer.stop();
    setScanning(false);
    m_scanFailure = ScanFailure(what, limitMs);
    qCInfo(lcBase, "base scan failed: %s", qUtf8Printable(FailureText(m_scanFailure)));
    emit scanFailed(m_scanFailure);
}

LinkFailure BaseLinkFlow::ScanFailure(LinkFailure::What what, int limitMs)
{
    LinkFailure failure;
    failure.step = LinkFailure::Step::BaseScan;
    failure.what = what;
    failure.limitMs = limitMs;
    return failure;
}

QString BaseLinkFlow::ScanFailureText(const LinkFailure &failure)
{
    return FailureText(failure) + u'\n' + WideMess(ReadingChangedNothingMessage);
}
