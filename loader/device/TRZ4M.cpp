// The module's state and its change signals, connecting, the paced outbox and template capture.
#include "TRZ4M.h"
#include "ChangeSignal.h"
#include "Logging.h"
#include "LinkOperations.h"
#include "PumpedWait.h"
#include <optional>
#include <climits>

namespace {

QString TrimBlanks(const QString &s)
{
    int from = 0, to = int(s.size());
    while (from < to && s[from] == QLatin1Char(' '))
        ++from;
    while (to > from && s[to - 1] == QLatin1Char(' '))
        --to;
    return s.mid(from, to - from);
}

} // namespace

TRZ4M::TRZ4M(ReportTransport *transport, QObject *owner) : QObject(owner), m_transport(transport)
{
    m_transport->setParent(this);
    connect(m_transport, &ReportTransport::Opened, this, &TRZ4M::Connect);
    connect(m_transport, &ReportTransport::Unplugged, this, &TRZ4M::Disconnect);
    connect(m_transport, &ReportTransport::InputReport, this, &TRZ4M::ProcessReport);

    m_watchdog = new QTimer(this);
    m_watchdog->setSingleShot(true);
    m_watchdog->setInterval(SequenceTimeoutMs);
    m_watchdog->setTimerType(Qt::PreciseTimer);
    connect(m_watchdog, &QTimer::timeout, this, &TRZ4M::WatchdogExpired);
    m_outboxTimer = new QTimer(this);
    m_outboxTimer->setSingleShot(true);
    m_outboxTimer->setTimerType(Qt::PreciseTimer);
    connect(m_outboxTimer, &QTimer::timeout, this, &TRZ4M::PumpOutbox);
    m_transport->Open();
}

TRZ4M::~TRZ4M()
{
    m_watchdog->stop();
    // No report or unplug reaches a module half destroyed.
    disconnect(m_transport, nullptr, this, nullptr);
}

void TRZ4M::AnnounceChanges()
{
    // The told copy takes each value before its signal, so a handler that changes the state
    // again and announces it is not overwritten by this call.
    SetAndSignal(this, m_announced.Connected, m_connected, &TRZ4M::connectedChanged);
    SetAndSignal(this, m_announced.FirstReportPending, m_firstReportPending, &TRZ4M::firstReportPendingChanged);
    SetAndSignal(this, m_announced.Busy, m_busy, &TRZ4M::busyChanged);
    SetAndSignal(this, m_announced.ModuleError, m_moduleError, &TRZ4M::moduleErrorChanged);
    SetAndSignal(this, m_announced.Monitoring, m_monitoring, &TRZ4M::monitoringChanged);
    SetAndSignal(this, m_announced.PasswordRequired, m_passwordRequired, &TRZ4M::passwordRequiredChanged);
    SetAndSignal(this, m_announced.SequenceActive, m_sequenceActive, &TRZ4M::sequenceActiveChanged);
    SetAndSignal(this, m_announced.SequenceFailed, m_sequenceFailed, &TRZ4M::sequenceFailedChanged);
}

// ---------------------------------------------------------------- connecting

void TRZ4M::Connect()
{
    m_connected = true;
    m_firstReportPending = true;
    m_serialNumber = TrimBlanks(m_transport->SerialNumber());
    m_productName = m_transport->ProductName();
    m_firmwareVersion = FirmwareVersionOf(m_productName);
    AnnounceChanges();
    emit OnConnect();
}

void TRZ4M::Disconnect()
{
    m_connected = false;
    m_monitoring = false;
    m_moduleError = false;
    m_busy = false;
    m_productName.clear();
    m_serialNumber.clear();
    m_firmwareVersion = 0;
    m_outbox.clear();
    if (m_sequenceActive) {
        // Nobody is left to answer: the reading has failed now, not at the watchdog.
        m_watchdog->stop();
        m_sequenceActive = false;
        m_sequenceFailed = true;
    }
    AnnounceChanges();
    emit OnDisconnect();
}

int TRZ4M::FirmwareVersionOf(const QString &productName)
{
    const qsizetype blank = productName.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return 0;
    const QString part = productName.mid(blank + 1);
    const qsizetype v = part.indexOf(QLatin1Char('v'));
    if (v < 0)
        return 0;
    qint64 version = 0;
    for (qsizetype i = v + 1; i < part.size(); ++i) {
        const char16_t c = part[i].unicode();
        if (c >= u'0' && c <= u'9')
            version = std::min<qint64>(version * 10 + (c - u'0'), INT_MAX);   // absurd strings saturate
    }
    return int(version);
}

// ---------------------------------------------------------------- sending

bool TRZ4M::PauseOver() const
{
    return m_pauseUntil.hasExpired();
}

bool TRZ4M::keepsSayingBusy() const
{
    return m_busy && m_sinceReport.isValid() && m_sinceReport.elapsed() < 1000;
}

bool TRZ4M::BusyIsStale() const
{
    return m_sinceTraffic.isValid() && m_sinceTraffic.hasExpired(StaleBusyMs);
}

void TRZ4M::WriteReport(const QByteArray &report)
{
    m_sinceTraffic.start();
    qCDebug(lcDevice).noquote() << "out" << report.toHex(' ');
    if (m_transport->IsOpen() && !m_transport->WriteReport(report)) {
        qCWarning(lcDevice) << "HID write to the module failed";
        // Nothing will answer the lost report: a reading fails now, not at the watchdog. Other
        // sends see it as the time-out of their answer.
        if (m_sequenceActive)
            FailSequence(LinkFailure::What::Disconnected);
    }
}

bool TRZ4M::MayWrite(const OutgoingReport &next) const
{
    if (!PauseOver())
        return false;
    if (!m_busy || BusyIsStale())
        return true;
    return next.TwoReportRule && m_reportsSeen - next.ReportsAtSubmit >= 2;
}

void TRZ4M::PumpOutbox()
{
    if (!m_connected || m_closing) {
        m_outbox.clear();
        m_outboxTimer->stop();
        return;
    }
    // An empty queue still arms the timer below: the sender of the last report waits for its
    // pause to end, and nothing else may wake it on a quiet link.
    if (!m_outbox.empty() && MayWrite(m_outbox.front())) {
        const OutgoingReport next = std::move(m_outbox.front());
        m_outbox.pop_front();
        m_busy = true;
        AnnounceChanges();
        m_lastWrittenTicket = next.Ticket;
        if (next.Ticket == m_awaitedTicket)
            m_reportsAtAwaitedWrite = m_reportsSeen;
        // Set before the write too, so that a reply handled inside it cannot write at once.
        m_pauseUntil = QDeadlineTimer(WritePauseMs, Qt::PreciseTimer);
        WriteReport(next.Report);
        // The pause follows the written report: counted from the write's end, however long it took.
        m_pauseUntil = QDeadlineTimer(WritePauseMs, Qt::PreciseTimer);
    }
    if (!m_connected)
        return;
    // Wake when the pause ends, for the next report and for the sender waiting on its pause.
    // The event loop's timers may fire up to a millisecond late, so the timer is set a
    // millisecond short and the last fraction runs on zero timers: the pause ends on time.
    const qint64 pauseLeftNs = m_pauseUntil.remainingTimeNSecs();
    if (pauseLeftNs > 0) {
        m_outboxTimer->start(int(std::max<qint64>(0, pauseLeftNs / 1000000 - 1)));
        return;
    }
    if (m_outbox.empty())
        return;
    // The module is busy: a report (which pumps too) or the busy mark going stale lets it out.
    m_outboxTimer->start(int(StaleBusyMs - std::min<qint64>(m_sinceTraffic.elapsed(), StaleBusyMs)));
}

bool TRZ4M::Submit(QByteArray report, bool twoReportRule, bool awaitAnswer)
{
    const quint64 ticket = m_nextTicket++;
    // A send from a handler that runs inside another send's wait only queues its report: the
    // wait below it writes it in turn, so the stack does not grow with every reply.
    const bool nested = m_sendsWaiting > 0;
    if (nested && awaitAnswer) {
        // Its answer could not be told from the outer send's: never queued as if it were taken.
        qCWarning(lcDevice) << "a send that waits for its answer was asked for inside another send: refused";
        return false;
    }
    if (awaitAnswer)
        m_awaitedTicket = ticket;
    m_outbox.push_back({ticket, std::move(report), twoReportRule, m_reportsSeen});
    PumpOutbox();
    if (nested)
        return m_connected && !m_closing;
    ++m_sendsWaiting;
    std::optional<LinkOperations::SendScope> sending(std::in_place);
    const bool done = WaitUntil(
        [this, ticket] {
            if (!m_connected || m_closing)
                return true;
            // The pump's timer may not have fired yet when the pause ends: a report queued from
            // a handler goes out now, before this send returns, and not after its caller moved on.
            if (PauseOver())
                PumpOutbox();
            return !m_connected || m_closing || (m_lastWrittenTicket >= ticket && PauseOver());
        },
        SendLimitMs);
    --m_sendsWaiting;
    sending.reset();
    const auto failed = [this](LinkFailure::What what, int limitMs) {
        m_sendFailure = {};
        m_sendFailure.what = !m_connected || m_closing ? LinkFailure::What::Disconnected : what;
        m_sendFailure.limitMs = limitMs;
        return false;
    };
    if (!done) {
        // Never written in time: it must not go out later, out of its caller's sight.
        std::erase_if(m_outbox, [ticket](const OutgoingReport &r) { return r.Ticket == ticket; });
        return failed(m_busy && !BusyIsStale() ? LinkFailure::What::Busy : LinkFailure::What::Silent, SendLimitMs);
    }
    if (!m_connected || m_closing)
        return failed(LinkFailure::What::Disconnected, 0);
    if (!awaitAnswer)
        return true;
    // The module answers every command with a report that is not busy (the frame that clears
    // busy, if nothing else). Its busy frames are no answer: a module busy with the command
    // ignores the next one. No answer within the watchdog: it has fallen silent, or stayed busy.
    ++m_sendsWaiting;
    sending.emplace();
    // Silence counts from the module's last report, not from this write: a module that fell
    // silent before it (its busy mark went stale first) has had most of its watchdog already.
    const qint64 quietMs = m_sinceReport.isValid() ? m_sinceReport.elapsed() : 0;
    const int answerLimitMs = int(std::max<qint64>(1000, SequenceTimeoutMs - quietMs));
    const bool answered = WaitUntil(
        [this] { return !m_connected || m_closing || (m_reportsSeen > m_reportsAtAwaitedWrite && !m_busy); },
        answerLimitMs);
    --m_sendsWaiting;
    if (!answered || !m_connected || m_closing) {
        // Reports that kept coming with the busy bit: busy past the limit; none: silent.
        const bool busy = m_reportsSeen > m_reportsAtAwaitedWrite && keepsSayingBusy();
        return failed(busy ? LinkFailure::What::Busy : LinkFailure::What::Silent, SequenceTimeoutMs);
    }
    return true;
}

void TRZ4M::SendBlock(ByteVector &block)
{
    if (m_templateFlag) {
        if (block.size() < 2)
            return;
        block[0] |= 0x80;
        if (m_templateImage.size() < 16 || m_templateImage[1] == 255)
            return;   // the header counts records in one byte
        ByteVector record(BlockLength, 0);
        CopyBytes(record, block, 0, BlockLength, 0);
        m_templateImage.insert(m_templateImage.end(), record.begin(), record.end());
        ++m_templateImage[1];
        return;
    }
    if (!m_connected || m_closing)
        return;
    m_reportCounter = 0;
    QByteArray report(OutputReportLength, 0);
    report[1] = 0x20;
    report[2] = 0x00;
    for (int i = 0; i < 62 && i < int(block.size()); ++i)
        report[3 + i] = char(block[i]);
    Submit(std::move(report), true);
}

bool TRZ4M::SendRaw(const ByteVector &bytes, bool awaitAnswer)
{
    if (!m_connected || m_closing)
        return false;
    QByteArray report(OutputReportLength, 0);
    for (int i = 0; i < 64 && i < int(bytes.size()); ++i)
        report[1 + i] = char(bytes[i]);
    return Submit(std::move(report), false, awaitAnswer);
}

bool TRZ4M::SendRZCommand(const ByteVector &data, bool awaitAnswer)
{
    m_replyError = false;
    ByteVector frame(BlockLength, 0);
    frame[0] = 0x10;
    frame[1] = quint8(data.size());
    CopyBytes(frame, data, 2, 10, 0);
    return SendRaw(frame, awaitAnswer);
}

// ---------------------------------------------------------------- templates

void TRZ4M::BeginTemplate()
{
    m_templateImage.assign(16, 0);
    m_templateImage[0] = 4;
    m_templateImage[1] = 0;
    m_templateImage[2] = BlockLength;
    m_templateFlag = true;
}

void TRZ4M::EndTemplate()
{
    m_templateFlag = false;
    m_templateImage.clear();
}

void TRZ4M::GetTemplate(ByteVector &image) const
{
    image = m_templateImage;
}
