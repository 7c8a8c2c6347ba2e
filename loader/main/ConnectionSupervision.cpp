#include "ConnectionSupervision.h"

#include "DeviceInstallWait.h"
#include "Dialogs.h"
#include "FailureText.h"
#include "LanguageEngine.h"
#include "MessageNumbers.h"
#include "ModuleLinks.h"
#include "ParameterTrees.h"
#include "PumpedWait.h"
#include "TRZ4M.h"
#include "ReadOut.h"

#include <QTimer>
#include <utility>

namespace {
QTimer *NewTimer(QObject *parent, const char *name, int interval, bool singleShot)
{
    auto *t = new QTimer(parent);
    t->setObjectName(QString::fromLatin1(name));
    t->setInterval(interval);
    t->setSingleShot(singleShot);
    return t;
}
} // namespace

ConnectionSupervisor::ConnectionSupervisor(TRZ4M &device, ModuleLinks &links, TReadOut &readOut,
                                           TParameterTrees &trees, Dialogs &dialogs,
                                           std::unique_ptr<ConnectionWindow> window, QObject *parent)
    : QObject(parent), device(device),
      links(links), readOut(readOut), trees(trees), dialogs(dialogs), window(std::move(window))
{
    setObjectName(QStringLiteral("ConnectionSupervisor"));
    lampTimer = NewTimer(this, "Timer1", 200, false);
    connectReadTimer = NewTimer(this, "Timer2", 1, true);
    readingMonitorTimer = NewTimer(this, "Timer4", 100, false);
    readingMonitorTimer->setTimerType(Qt::PreciseTimer);
    installWaitTimer = NewTimer(this, "Timer5", 100, false);
    connect(lampTimer, &QTimer::timeout, this, &ConnectionSupervisor::PollLampsAndZones);
    connect(connectReadTimer, &QTimer::timeout, this, &ConnectionSupervisor::ConnectReadingDue);
    connect(readingMonitorTimer, &QTimer::timeout, this, &ConnectionSupervisor::MonitorReading);
    connect(installWaitTimer, &QTimer::timeout, this, &ConnectionSupervisor::CheckDeviceInstall);
    // The reading ends with the read-out's last answer, not at the monitor's next tick; the tick
    // stays for what ends without a signal (a link gone, a device's watchdog).
    connect(&readOut, &TReadOut::finished, this, [this] {
        if (readingMonitorTimer->isActive())
            QTimer::singleShot(0, Qt::PreciseTimer, this, [this] {
                if (readingMonitorTimer->isActive())
                    MonitorReading();
            });
    });
}

ConnectionSupervisor::~ConnectionSupervisor() = default;

void ConnectionSupervisor::PauseMs(int ms)
{
    if (device.templateFlag())
        return;
    PumpedSleep(ms);
}

bool ConnectionSupervisor::WindowEnabled() const
{
    return !window || window->WindowEnabled();
}

void ConnectionSupervisor::ShowSettingsControls(bool visible)
{
    if (window)
        window->ShowSettingsControls(visible);
}

void ConnectionSupervisor::WaitForDeviceInstall()
{
    // Nothing is being installed (always so on Linux): the reading starts without a tick's wait.
    if (!DeviceInstallPending())
        return;
    installWaitTimer->start();
    const ModuleLink *link = links.Active();
    WaitUntil([this, link] { return !installWaitTimer->isActive() || device.isClosing() || !link || !link->Connected(); },
              DeviceInstallLimitMs);
    installWaitTimer->stop();
}

void ConnectionSupervisor::CheckDeviceInstall()
{
    if (!DeviceInstallPending())
        installWaitTimer->stop();
}

void ConnectionSupervisor::StartReadAll()
{
    connectReadTimer->start();
}

void ConnectionSupervisor::RetryPassword()
{
    emit passwordRetryShown(false);
    if (const ModuleLink *link = links.Active(); link && link->TakesUsbPassword())
        connectReadTimer->start();
}

void ConnectionSupervisor::OnConnect()
{
    PasswordSent = false;
    emit passwordRetryShown(false);
    if (window)
        window->ShowPingTimeOut(false);
    ShowIdentity();
    // The link that came is the one in use: one that supervision follows wins over the base's.
    const ModuleLink *link = links.Active();
    if (!link || link->FirmwareVersion().value_or(0) < 603) {
        // Shown, but never read: its lamps keep working.
        if (window)
            window->ShowTooOld(true);
        emit moduleTooOld();
        return;
    }
    if (window)
        window->ShowTooOld(false);
    firstReportWait.start();
    connectReadTimer->start();
    links.baseState().setModuleSelected(false);
    links.baseState().setPingTimedOut(false);
    emit directModuleTookOver();
}

void ConnectionSupervisor::ShowIdentity()
{
    // A module behind the base is named by the base's scan.
    if (const ModuleLink *link = links.Active(); window && link && !link->Identity().isEmpty())
        window->ShowStatusText(link->Identity());
}

void ConnectionSupervisor::OnDisconnect()
{
    emit passwordRetryShown(false);
    if (window) {
        const QString text = WideMess(26);
        // Before the language file is read there is no message 26: keep the design text.
        window->ShowStatusText(text.isEmpty() ? QStringLiteral("No Module") : text);
    }
    trees.ResetTrees();
    emit moduleViewsCleared();
    ShowSettingsControls(false);
    // Whatever the reading had gathered belongs to a module that is gone.
    if (readingMonitorTimer->isActive())
        readingLinkLost = true;
    if (const ModuleLink *base = links.ThroughBase(); window && base && base->Connected())
        window->ShowScanButton(true);
}

void ConnectionSupervisor::ConnectReadingDue()
{
    connectReadTimer->stop();
    // A write, a poll or a ping runs: the reading follows it, never inside its waits.
    if (!links.Operations().Free()) {
        if (!readingQueued) {
            readingQueued = true;
            links.Operations().WhenFree([this] {
                readingQueued = false;
                ConnectReadingDue();
            });
        }
        return;
    }
    readOut.ForgetFailure();
    const bool readOnConnect = !window || window->ReadOnConnect();
    ModuleLink *link = links.Active();
    if (link && readOnConnect) {
        // The password bit comes with the module's first report; until that has arrived (or
        // FirstReportWaitMs have passed) the bit says nothing, so look again on the next tick.
        if (link->FirstReportPending() && firstReportWait.isValid() && firstReportWait.elapsed() < FirstReportWaitMs) {
            connectReadTimer->start();
            return;
        }
        if (link->PasswordRequired()) {
            if (LanguageEngine::LanguagesLoaded()) {
                // The module still asks after a password was sent: that one was wrong.
                const QString prompt =
                    PasswordSent ? WideMess(WrongPasswordMessage) + u'\n' + WideMess(65) : WideMess(65);
                const std::optional<QString> password = dialogs.askSecret(WideMess(64), prompt);
                if (!password) {
                    ShowSettingsControls(false);
                    emit passwordRetryShown(true);
                    if (window)
                        window->EnableWindow();
                    emit readingFailed();
                    return;
                }
                PasswordSent = true;
                const QByteArray bytes =
                    WideToAnsi(*password, LanguageEngine::CurrentCodePage()).value_or(password->toLatin1());
                link->SendUSBPassword(bytes);
                PauseMs(200);
            }
            // The module is asked again on the next tick, as long as it wants a password.
            connectReadTimer->start();
        } else {
            if (link->MayBeInstalling())
                WaitForDeviceInstall();
            // The monitor runs first: the sends pump the event loop, so the whole reading can
            // happen inside StartReading, and the monitor must watch it from there.
            StartMonitor(link);
            links.Operations().Begin(LinkOperations::Kind::Reading);
            link->StartReading();
        }
    } else {
        emit readingFailed();
    }
    if (window)
        window->EnableWindow();
}

void ConnectionSupervisor::ShowProgress(bool visible)
{
    if (visible)
        emit progressTitleChanged(WideMess(41));
    progressShowing = visible;
    dialogs.showProgress(visible);
}

void ConnectionSupervisor::StartMonitor(ModuleLink *link)
{
    readingBackOf = std::exchange(readBackOf, -1);
    readingLink = link;
    readingLinkLost = false;
    // Counted as failed until the read-out completes for this reading: a sequence that ends
    // without starting it (function list pages lost behind a busy base) read nothing.
    readOut.ReadingBegins();
    readingMonitorTimer->start();
}

void ConnectionSupervisor::MonitorReading()
{
    // A link that dropped (unplug, base gone, ping time-out) ends the reading as well, without
    // any flag of the device or the read-out: that is a failure, never a success with the
    // values of a half-read module.
    const bool linkLost = readingLinkLost || links.Active() != readingLink;
    // The link's own reading failed: the read-out has nothing more to come and ends with it.
    const bool linkFailed = links.AnyReadingFailed() && !links.AnyReadingRuns();
    if (!linkLost && !linkFailed && (links.ActiveReadingRuns() || (readOut.ReadOutActive() && !readOut.Stalled()))) {
        if (!progressShowing)
            ShowProgress(true);
        return;
    }
    if (readOut.ReadOutActive())
        readOut.Abort();
    const bool failed = linkLost || links.AnyReadingFailed() || readOut.ReadOutFailed();
    readingMonitorTimer->stop();
    links.Operations().End(LinkOperations::Kind::Reading);
    if (failed) {
        const bool ownMessage = !linkLost && readingLink
                                && readingLink->ReadingFailure().what == LinkFailure::What::OwnMessage;
        lastFailureText = FailureText(linkLost);
        links.ResetReadingFlags();
        // The module sent a message of its own in the middle: that is no fault of the module or
        // the link, so it is read once more before the reading counts as failed.
        if (ownMessage && !readAgainDone) {
            readAgainDone = true;
            readBackOf = readingBackOf;
            StartReadAll();
            return;
        }
        readAgainDone = false;
        // Read twice, and the module spoke into both readings.
        if (ownMessage)
            lastFailureText += u'\n' + WideMess(ReadingInterruptedMessage);
        // The progress box closes before the cause is shown (it stays up for a second reading).
        ShowProgress(false);
        ShowSettingsControls(false);
        TranslatedMessageBox(dialogs, lastFailureText, Dialogs::Kind::Error, Dialogs::Ok);
        emit readingFailed();
        return;
    }
    readAgainDone = false;
    lastFailureText.clear();
    ShowProgress(false);
    ShowSettingsControls(true);
    emit readingSucceeded();
}

QString ConnectionSupervisor::FailureText(bool linkLost) const
{
    // A module that went away is told as such, not as a reading that failed on its own.
    QString text = WideMess(linkLost ? int(ModuleDisconnectedMessage) : 33);
    LinkFailure cause = readingLink ? readingLink->ReadingFailure() : LinkFailure{};
    if (!cause.Known())
        cause = readOut.Failure();
    if (linkLost && cause.what != LinkFailure::What::Disconnected) {
        cause.what = LinkFailure::What::Disconnected;
        cause.limitMs = 0;
    }
    if (const QString why = ::FailureText(cause); !why.isEmpty())
        text += u'\n' + why;
    // What it means for the module: a write it checks was made, or nothing was changed.
    text += u'\n' + (readingBackOf >= 0 ? WideMess(WrittenNotCheckedMessage).arg(readingBackOf)
                                        : WideMess(ReadingChangedNothingMessage));
    return text;
}

void ConnectionSupervisor::PollLampsAndZones()
{
    auto set = [this](int n, bool on) {
        if (window)
            window->SetLamp(n, on);
    };
    set(28, device.isBusy());
    set(29, device.isMonitoring());
    set(30, device.moduleError());
    set(34, device.isMonitoring());
    const ModuleLink *base = links.ThroughBase();
    set(40, base && base->Connected());
    set(41, base && base->Busy());
    set(42, base && base->Refused());
    ModuleLink *link = links.Active();
    if (!link)
        for (int n = 1; n <= 30; ++n)
            set(n, false);
    if (link && !link->ReadingRuns() && !readOut.ReadOutActive() && trees.TreeLoaded() && ZonePollCounter >= 5
        && WindowEnabled()) {
        ZonePollCounter = 0;
        // Skipped while another operation runs; the next tick asks again.
        const LinkOperations::Scope poll(links.Operations(), LinkOperations::Kind::ZonePoll);
        if (poll.Started() && !link->Busy())
            link->GetZoneStatus();
    }
    ++ZonePollCounter;
}
