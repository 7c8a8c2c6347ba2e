#include "TRZ4M.h"
#include "ChangeSignal.h"
#include "Logging.h"
#include "LinkOperations.h"
#include "PumpedWait.h"
#include <optional>
#include <QMetaMethod>
#include <climits>
#include <exception>

namespace {

// Read sequence: function-list pages, FN57 chunk, program count.
struct SequenceRow {
    quint8 Code;
    quint8 LastIndex;
};
constexpr SequenceRow kSequence[3] = {{0x39, 15}, {0x3B, 0}, {0x3C, 0}};

quint32 Dword(const ByteVector &a, int pos)
{
    return (quint32(a[pos]) << 24) | (quint32(a[pos + 1]) << 16) | (quint32(a[pos + 2]) << 8) | a[pos + 3];
}

quint16 Word(const ByteVector &a, int pos)
{
    return quint16((a[pos] << 8) | a[pos + 1]);
}

ByteVector Slice(const ByteVector &a, int pos, int count)
{
    ByteVector out(count, 0);
    CopyBytes(out, a, 0, count, pos);
    return out;
}

// A fixed-width text field: blank-padded on the right, cut at the width.
void PutText(ByteVector &block, int pos, const QByteArray &text, int width)
{
    for (int i = 0; i < width; ++i)
        block[pos + i] = i < text.size() ? quint8(text[i]) : quint8(' ');
}

QByteArray TrimTrailingBlanks(QByteArray s)
{
    while (!s.isEmpty() && s.endsWith(' '))
        s.chop(1);
    return s;
}

QString TrimBlanks(const QString &s)
{
    int from = 0, to = int(s.size());
    while (from < to && s[from] == QLatin1Char(' '))
        ++from;
    while (to > from && s[to - 1] == QLatin1Char(' '))
        --to;
    return s.mid(from, to - from);
}

ByteVector NewBlock(quint8 code)
{
    ByteVector block(TRZ4M::BlockLength, 0);
    block[0] = code;
    return block;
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

template <typename Signal>
bool TRZ4M::Assigned(Signal signal) const
{
    return isSignalConnected(QMetaMethod::fromSignal(signal));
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

// ---------------------------------------------------------------- receiving

bool TRZ4M::Garbled(const QByteArray &data)
{
    if (data.size() < InputDataLength)
        return !(data.size() >= 3 && quint8(data[0]) == 0x20);
    const quint8 b0 = quint8(data[0]), b1 = quint8(data[1]), b2 = quint8(data[2]);
    return !(b0 == 0x20 || (b0 == 0x10 && b1 == 0x64) || (b0 == 0x40 && b1 == 0x25 && b2 == 0x64));
}

void TRZ4M::ProcessReport(const QByteArray &data)
{
    m_sinceTraffic.start();
    m_sinceReport.start();
    qCDebug(lcDevice).noquote() << "in " << data.toHex(' ');
    if (Garbled(data)) {
        // The answer the reading waits for may be this one, spoilt: asked once more, as the base
        // link resends; a second spoilt answer at the same step fails the reading.
        if (m_sequenceActive && m_awaitedStepCode) {
            if (!m_stepResent) {
                m_stepResent = true;
                // It was the answer, spoilt: the module is done with the request.
                m_busy = false;
                RestartWatchdog();
                QTimer::singleShot(0, this, [this, code = m_awaitedStepCode, idx = m_awaitedStepIndex] {
                    if (m_sequenceActive && code == m_awaitedStepCode && idx == m_awaitedStepIndex)
                        RequestNext(code, idx);
                });
            } else {
                FailSequence(LinkFailure::What::Garbled);
            }
        }
        emit garbledReport();
    }
    try {
        if (data.size() >= InputDataLength) {
            ByteVector d(InputDataLength);
            std::copy(data.begin(), data.begin() + InputDataLength, d.begin());
            ProcessReportUnguarded(d);
        } else if (data.size() >= 3 && quint8(data[0]) == 0x20) {
            // A short module frame carries no whole content; only its status byte counts.
            TakeStatusBits(quint8(data[2]));
        }
        m_firstReportPending = false;
        ++m_reportCounter;
    } catch (const std::exception &e) {
        // Dropped per report: the link stays up.
        qCWarning(lcDevice) << "module report dropped:" << e.what();
    } catch (...) {
        qCWarning(lcDevice) << "module report dropped: unknown exception";
    }
    AnnounceChanges();
    ++m_reportsSeen;
    PumpOutbox();
}

void TRZ4M::TakeStatusBits(quint8 status)
{
    m_busy = status & 0x80;
    m_moduleError = status & 0x40;
    m_monitoring = status & 0x20;
    m_passwordRequired = status & 0x10;
    AnnounceChanges();
}

void TRZ4M::ProcessReportUnguarded(const ByteVector &d)
{
    const quint8 status = d[2];
    // Only a module frame carries the status byte. Byte 2 of a bus reply is its code (0x38..0x3D)
    // and of a zone reply 0x64: read as status they would light the Error lamp or ask for the
    // password. A reply still ends the module's work on the command, so it clears Busy as before.
    if (d[0] == 0x20)
        TakeStatusBits(status);
    else if ((d[0] == 0x10 && d[1] == 0x64) || (d[0] == 0x40 && d[1] == 0x25 && d[2] == 0x64)) {
        m_busy = false;
        AnnounceChanges();
    }

    if (d[0] == 0x20) {
        const quint8 toggle = status & 3;
        // A new toggle marks a message frame: in monitoring its status keeps the state-block bit,
        // but the message holds d[3] on, and read as a state block it would give a false state
        // and a trace line of message bytes.
        const bool messageFrame = toggle != m_lastMessageToggle && !m_firstReportPending;
        if (m_monitoring && !messageFrame)
            ParseStateBlock(d);
        if (toggle != m_lastMessageToggle) {
            m_lastMessageToggle = toggle;
            if (!m_firstReportPending)
                ParseMessage(Slice(d, 2, 62));
        }
    } else if (d[0] == 0x10 && d[1] == 0x64) {
        ParseBusReply(d);
    } else if (d[0] == 0x40 && d[1] == 0x25 && d[2] == 0x64) {
        emit OnZoneStatus(Dword(d, 3));
    }
}

void TRZ4M::ParseStateBlock(const ByteVector &d)
{
    emit OnState(d[3], d[4], d[5], Word(d, 6), d[8], d[9]);
    if (!Assigned(&TRZ4M::OnUsart))
        return;
    const quint8 toggle = d[10] & 3;
    if (toggle == m_lastUsartToggle)
        return;
    m_lastUsartToggle = toggle;
    const int n = std::min<int>(d[11], 52);
    emit OnUsart(BytesToString(d, 12, n), !(d[10] & 0x40));
}

void TRZ4M::ParseMessage(const ByteVector &m)
{
    // m[0] is the status byte d[2]; d[i] is m[i - 2].
    enum : int { None = -1 };
    struct Row {
        quint8 Code;
        int Width;   // text width; 0 none
    };
    static constexpr Row kWidths[] = {{0x80, 50}, {0x81, 50}, {0x82, 32}, {0x83, 32}, {0x85, 50},
                                      {0x86, 50}, {0x87, 16}, {0x88, 4},  {0x89, 16}, {0x8B, 17},
                                      {0x90, 51}, {0x93, 43}, {0x94, 8},  {0x97, 17}};
    const quint8 code = m[1];
    int width = 0;
    for (const Row &row : kWidths)
        if (row.Code == code)
            width = row.Width;
    const QByteArray text = TrimTrailingBlanks(BytesToString(m, 2, width));
    const auto d = [&m](int i) { return m[i - 2]; };
    const auto wide = [&m] {
        QString w = BytesToWide(m, 3, 48);
        while (w.endsWith(QLatin1Char(' ')))
            w.chop(1);
        return w;
    };
    const quint32 dword = Dword(m, 2);
    const quint16 word = Word(m, 2);

    int step = None;
    // Raises the event when it has a handler. The step is taken either way: a settings message
    // in the middle of a reading ends it as failed whoever listens to the message.
    const auto raise = [&](auto signal, int stepIndex, auto... args) {
        step = stepIndex;
        if (Assigned(signal))
            (this->*signal)(args...);
    };
    switch (code) {
    case 0x80: raise(&TRZ4M::OnConnectionString, 0, text); break;
    case 0x81: raise(&TRZ4M::OnAPN, 0, text); break;
    case 0x82: raise(&TRZ4M::OnUserName, 0, text); break;
    case 0x83: raise(&TRZ4M::OnPassword, 0, text); break;
    case 0x84: raise(&TRZ4M::OnTCPCR, 0, dword); break;
    case 0x85: raise(&TRZ4M::OnConnectionString2, 0, text); break;
    case 0x86: raise(&TRZ4M::OnConnectionString3, 0, text); break;
    case 0x87: raise(&TRZ4M::OnUSBPassword, 0, text); break;
    case 0x88: raise(&TRZ4M::OnReserveAccount, 0, text); break;
    case 0x89: raise(&TRZ4M::OnLMTOwnerName, 0, text); break;
    case 0x8A: raise(&TRZ4M::OnRZ4MCR, 0, dword); break;
    case 0x8B: raise(&TRZ4M::OnPhoneNumber, d(4), d(4), d(5), text.mid(2)); break;
    case 0x8C: raise(&TRZ4M::OnSMSPSTNCR, 0, dword); break;
    case 0x8D: raise(&TRZ4M::OnSMSPhrase, d(4), quint8(1), d(4), wide()); break;
    case 0x8E: raise(&TRZ4M::OnHelpMessage, d(4), d(4), Slice(m, 3, 47)); break;
    case 0x8F: raise(&TRZ4M::OnTCPServerPort, 0, word); break;
    case 0x90: raise(&TRZ4M::OnAdditionalSMSText, d(4), int(d(4)), text.mid(1)); break;
    case 0x91: raise(&TRZ4M::OnMemoryData, None, Slice(m, 0, 62)); break;
    case 0x92: raise(&TRZ4M::OnPageRCRArrived, None, Slice(m, 0, 62)); break;
    case 0x93: raise(&TRZ4M::OnModemData, 0, text); break;
    case 0x94: raise(&TRZ4M::OnSIMpin, 0, text); break;
    case 0x95: raise(&TRZ4M::OnHeartBeatEventId, 0, word); break;
    case 0x96: raise(&TRZ4M::OnPhoneNumberAdditionalCR, d(4), d(4), d(5), QByteArray()); break;
    case 0x97: raise(&TRZ4M::OnAES128Key, d(4), d(4), text.mid(1)); break;
    case 0x98: raise(&TRZ4M::OnAlarmSettings, 0, dword, Dword(m, 6)); break;
    case 0x99: raise(&TRZ4M::OnSMSPhrase, d(4), quint8(2), d(4), wide()); break;
    case 0x9E: raise(&TRZ4M::OnRZ4MFlags, 0, dword); break;
    case 0x9F: raise(&TRZ4M::OnParametersMap, d(4), d(4), Slice(m, 3, 32)); break;
    case 0xA1: raise(&TRZ4M::OnAutoStartParameters, 0, Slice(m, 2, 48)); break;
    default: break;
    }
    if (step != None)
        SequenceStep(code, quint8(step));
}

void TRZ4M::ParseBusReply(const ByteVector &d)
{
    m_replyError = d[11] == 0x65;
    const quint8 code = d[2];
    // A step of the reading refused: what is read after it is not whole.
    if (m_replyError && m_sequenceActive && code == m_awaitedStepCode && !m_sequenceFailure.Known()) {
        m_sequenceFailure = SequenceStepFailure();
        m_sequenceFailure.what = LinkFailure::What::Refused;
    }
    if (code == 0x39 && Assigned(&TRZ4M::OnRZ4MFNMemoryMap)) {
        const quint8 idx = d[11] & 0x7F;
        emit OnRZ4MFNMemoryMap(idx, Slice(d, 3, 8));
        SequenceStep(0x39, idx);
    }
    if (m_replyError)
        return;
    switch (code) {
    case 0x38:
        emit OnFNandNN(d[3], d[4]);
        break;
    case 0x3B:
        if (Assigned(&TRZ4M::OnWriteProg))
            emit OnWriteProg(Slice(d, 3, 8));
        SequenceStep(0x3B, 0);
        break;
    case 0x3C:
        if (Assigned(&TRZ4M::OnReadProgCnt))
            emit OnReadProgCnt(Word(d, 3));
        SequenceStep(0x3C, 0);
        break;
    case 0x3D:
        emit OnReadProg(Slice(d, 3, 8));
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- read sequence

void TRZ4M::StartReadSequence()
{
    m_sequenceFailure = {};
    m_sequenceFailed = false;
    m_sequenceActive = true;
    AnnounceChanges();
    RestartWatchdog();
    RequestSequenceStep(kSequence[0].Code, 0);
}

void TRZ4M::RequestSequenceStep(quint8 code, quint8 idx)
{
    m_stepResent = false;
    m_awaitedStepCode = code;
    m_awaitedStepIndex = idx;
    RequestNext(code, idx);
}

void TRZ4M::ResetSequenceFlags()
{
    m_sequenceActive = false;
    m_sequenceFailed = false;
    AnnounceChanges();
}

void TRZ4M::RestartWatchdog()
{
    m_watchdog->stop();
    m_watchdog->start();
}

void TRZ4M::SequenceStep(quint8 code, quint8 idx)
{
    int row = -1;
    for (int r = 0; r < 3; ++r) {
        if (kSequence[r].Code == code) {
            row = r;
            break;
        }
    }
    if (row < 0) {
        // The module's own message ends a reading, its read-out as well.
        if (m_sequenceActive)
            FailSequence(LinkFailure::What::OwnMessage);
        else if (!m_sequenceFailure.Known())
            m_sequenceFailure.what = LinkFailure::What::OwnMessage;
        m_sequenceFailed = true;
        m_sequenceActive = false;
        AnnounceChanges();
        return;
    }
    if (!m_sequenceActive)
        return;
    // Only the answer to the request the reading waits for moves it on: a late answer to an
    // earlier reading's request, or a repeated one, would start a second chain of requests. An
    // error answer carries the error mark where the index was.
    if (code != m_awaitedStepCode || (idx != m_awaitedStepIndex && !m_replyError))
        return;
    const quint8 next = quint8(idx + 1);
    if (next <= kSequence[row].LastIndex) {
        RestartWatchdog();
        RequestSequenceStep(kSequence[row].Code, next);
    } else if (row < 2) {
        RestartWatchdog();
        RequestSequenceStep(kSequence[row + 1].Code, 0);
    } else {
        m_watchdog->stop();
        m_sequenceFailed = false;
        m_sequenceActive = false;
        AnnounceChanges();
        SendEndOfBatch();
    }
}

void TRZ4M::WatchdogExpired()
{
    if (!m_sequenceActive) {
        m_watchdog->stop();
        return;
    }
    // Reports that kept coming with the busy bit: busy past the limit; none: silent.
    FailSequence(keepsSayingBusy() ? LinkFailure::What::Busy : LinkFailure::What::Silent, SequenceTimeoutMs);
    SendEndOfBatch();
}

LinkFailure TRZ4M::SequenceStepFailure() const
{
    LinkFailure f;
    switch (m_awaitedStepCode) {
    case 0x39: f.step = LinkFailure::Step::ListPage; f.a = m_awaitedStepIndex + 1; f.b = 16; break;
    case 0x3B: f.step = LinkFailure::Step::Fn57List; f.a = m_awaitedStepIndex + 1; break;
    case 0x3C: f.step = LinkFailure::Step::ProgramCount; break;
    default: break;
    }
    return f;
}

void TRZ4M::FailSequence(LinkFailure::What what, int limitMs)
{
    m_watchdog->stop();
    if (!m_sequenceFailure.Known()) {
        m_sequenceFailure = SequenceStepFailure();
        m_sequenceFailure.what = what;
        m_sequenceFailure.limitMs = limitMs;
    }
    m_sequenceFailed = true;
    m_sequenceActive = false;
    AnnounceChanges();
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

void TRZ4M::ReplayMessage(const ByteVector &record)
{
    try {
        ParseMessage(Slice(record, 0, 62));
    } catch (const std::exception &e) {
        // The record is skipped, as a bad report is.
        qCWarning(lcDevice) << "template record not replayed:" << e.what();
    } catch (...) {
        qCWarning(lcDevice) << "template record not replayed: unknown exception";
    }
}

// ---------------------------------------------------------------- settings commands

void TRZ4M::WritePhoneNumber(quint8 idx, quint8 flags, const QByteArray &number)
{
    if (!m_connected)
        return;
    ByteVector block = NewBlock(0x0B);
    block[1] = idx;
    block[2] = flags;
    PutText(block, 3, number, 15);
    SendBlock(block);
}

void TRZ4M::WriteSMSPSTNCR(quint32 value)
{
    if (!m_connected)
        return;
    ByteVector block = NewBlock(0x0C);
    block[1] = quint8(value >> 24);
    block[2] = quint8(value >> 16);
    block[3] = quint8(value >> 8);
    block[4] = quint8(value);
    SendBlock(block);
}

void TRZ4M::WritePhoneAdditionalCR(quint8 idx, quint8 flags)
{
    if (!m_connected)
        return;
    ByteVector block = NewBlock(0x16);
    block[1] = idx;
    block[2] = flags;
    SendBlock(block);
}

void TRZ4M::SendUSBPassword(const QByteArray &password)
{
    if (!m_connected)
        return;
    ByteVector block = NewBlock(0x42);
    PutText(block, 1, password, 16);
    SendBlock(block);
}

void TRZ4M::SendEndOfBatch()
{
    if (!m_connected)
        return;
    SendBlock(NewBlock(0x41));
}

void TRZ4M::RequestPhrase(quint8 nr)
{
    if (!m_connected)
        return;
    ByteVector block = NewBlock(0x8D);
    block[1] = nr;
    SendBlock(block);
}

void TRZ4M::RequestParametersPage(quint8 page)
{
    if (!m_connected)
        return;
    ByteVector block = NewBlock(0x9F);
    block[1] = page;
    SendBlock(block);
}

void TRZ4M::RequestMemoryInfo()
{
    if (!m_connected)
        return;
    SendBlock(NewBlock(0x91));
}

void TRZ4M::BeginMemoryPage(quint16 page, quint16 count)
{
    if (!m_connected)
        return;
    ByteVector block = NewBlock(0x11);
    block[1] = quint8(page);
    block[2] = quint8(page >> 8);
    block[3] = quint8(count);
    block[4] = quint8(count >> 8);
    SendBlock(block);
}

void TRZ4M::WriteMemoryChunk(quint8 idx, const ByteVector &data)
{
    if (!m_connected)
        return;
    ByteVector block = NewBlock(0x12);
    const int length = std::min<int>(int(data.size()), 59);
    block[1] = idx;
    block[2] = quint8(length);
    CopyBytes(block, data, 3, length, 0);
    SendBlock(block);
}

quint8 TRZ4M::PageCheckByte(const ByteVector &page)
{
    quint8 crc = 0;
    for (quint8 byte : page) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80) ? quint8((crc << 1) ^ 0x07) : quint8(crc << 1);
    }
    return quint8(~crc);
}

void TRZ4M::CheckMemoryPage(quint16 page, const ByteVector &check)
{
    if (!m_connected)
        return;
    ByteVector block = NewBlock(0x92);
    block[1] = quint8(page);
    block[2] = quint8(page >> 8);
    block[3] = PageCheckByte(check);
    SendBlock(block);
}

// ---------------------------------------------------------------- bus commands

namespace {
ByteVector BusData(std::initializer_list<quint8> bytes, int length = TRZ4M::BlockLength)
{
    ByteVector data(length, 0);
    int i = 0;
    for (quint8 b : bytes)
        data[i++] = b;
    return data;
}
} // namespace

void TRZ4M::RequestNext(quint8 code, quint8 idx)
{
    if (m_connected)
        SendRZCommand(BusData({code, idx}));
}

void TRZ4M::ReadFNMap(quint8 idx)
{
    if (m_connected)
        SendRZCommand(BusData({0x39, idx}));
}

void TRZ4M::GetFNandNN(quint8 fn, quint8 nn)
{
    if (m_connected)
        SendRZCommand(BusData({0x38, fn, nn}));
}

bool TRZ4M::SetFN_NN(quint8 fn, quint8 value)
{
    return m_connected && SendRZCommand(BusData({0x14, fn, value}), true);
}

void TRZ4M::RestoreRZ4MDefaults()
{
    if (m_connected)
        SendRZCommand(BusData({0x14, 0x99, 0x01}, 3));
}

void TRZ4M::ResetCar()
{
    if (m_connected)
        SendRZCommand(BusData({0x14, 0x59, 0x02}, 3));
}

void TRZ4M::SetPIN(quint8 b1, quint8 b2, quint8 b3, quint8 b4)
{
    if (m_connected)
        SendRZCommand(BusData({0x3A, b1, b2, b3, b4}));
}

void TRZ4M::GetGrPgr(quint16 first)
{
    if (m_connected)
        SendRZCommand(BusData({0x3D, quint8(first >> 8), quint8(first)}));
}

void TRZ4M::GetWriteProg(quint8 idx)
{
    if (m_connected)
        SendRZCommand(BusData({0x3B, idx}));
}

void TRZ4M::SetCar(quint8 group, quint8 sub)
{
    if (m_connected)
        SendRZCommand(BusData({0x50, group, sub}));
}

void TRZ4M::GetZoneStatus()
{
    if (m_connected)
        SendRaw(BusData({0x40, 0x25}));
}
