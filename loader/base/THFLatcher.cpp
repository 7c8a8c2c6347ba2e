/*
 * Drives the programming base over a HID report transport. Commands are packed into fixed-size
 * frames and written only once the base's busy bit clears; when a caller asks for it, a command is
 * resent on a timer a few times until a reply comes. Input reports run from the transport's
 * InputReport signal through ProcessReport, which updates the busy and refused bits that waiting
 * sends poll, counts replies so resends stop, and emits one signal per reply code. A send asked
 * for while another waits is queued and run after it returns, so writes never interleave. A
 * reading walks kSequence one request per reply, under a watchdog that fails it when answers stop.
 */
#include "THFLatcher.h"
#include "Logging.h"
#include "LinkOperations.h"
#include "PumpedWait.h"

#include <QMetaMethod>
#include <exception>
#include <optional>

namespace {
// The base's reading sequence: code and last index of each row, in order.
struct SequenceRow {
    uint8_t code;
    uint8_t lastIndex;
};
// A reading requests 0x3E with index 0 through 21, then 0x3B and 0x3C once each with index 0;
// step() walks this table, and a 0x3E reply can jump ahead to the next row early.
constexpr SequenceRow kSequence[] = {{0x3E, 21}, {0x3B, 0}, {0x3C, 0}};
// Derived from the array, so adding a row needs no other change.
constexpr int kSequenceRows = int(sizeof(kSequence) / sizeof(kSequence[0]));

// Replies with codes other than 0x30 and 0x3F are handled only when b[10] holds this value.
constexpr uint8_t kReplyMark = 0x64;
// Replies are read up to b[20]; shorter reports are read as if zero-filled.
constexpr size_t kReportFloor = 21;
} // namespace

// Both timers are single-shot: each start arms one timeout. The transport's signals are connected
// before Open(), so an Opened emitted during that call still reaches connectBase.
THFLatcher::THFLatcher(ReportTransport *transport, QObject *parent) : QObject(parent), m_transport(transport)
{
    m_resendTimer.setSingleShot(true);
    m_resendTimer.setInterval(ResendMs);
    m_resendTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_resendTimer, &QTimer::timeout, this, &THFLatcher::resendTimerTimer);
    m_watchdog.setSingleShot(true);
    m_watchdog.setInterval(WatchdogMs);
    m_watchdog.setTimerType(Qt::PreciseTimer);
    connect(&m_watchdog, &QTimer::timeout, this, &THFLatcher::watchdogTimer);

    // The transport becomes a child, so it is destroyed with this object.
    m_transport->setParent(this);
    connect(m_transport, &ReportTransport::Opened, this, &THFLatcher::connectBase);
    connect(m_transport, &ReportTransport::Unplugged, this, &THFLatcher::disconnectBase);
    connect(m_transport, &ReportTransport::InputReport, this, &THFLatcher::inputReport);
    m_transport->Open();
}

THFLatcher::~THFLatcher()
{
    m_resendTimer.stop();
    m_watchdog.stop();
    // Children are deleted only after this body runs, so the transport's signals are cut here and
    // cannot reach a half-destroyed object.
    disconnect(m_transport, nullptr, this, nullptr);
}

template <typename Signal> bool THFLatcher::assigned(Signal signal) const
{
    // True when at least one receiver is connected to the signal.
    return isSignalConnected(QMetaMethod::fromSignal(signal));
}

// ---------------------------------------------------------------- frames

ByteVector THFLatcher::RZCommandFrame(const ByteVector &data, uint8_t n, bool longForm)
{
    // Layout: byte 0 form marker, byte 1 length n, payload from byte 2, rest zero; e.g.
    // sendLong({0x3E, 5}) gives 12 02 3E 05 and 20 zero bytes. Payload copy is clamped to
    // data.size(), but byte 1 still holds n.
    ByteVector frame(FrameSize, 0);
    frame[0] = longForm ? 0x12 : 0x11;
    frame[1] = n;
    ByteVector payload(data.begin(), data.begin() + std::min<size_t>(n, data.size()));
    PutBytes(frame, payload, 2);
    return frame;
}

ByteVector THFLatcher::SetBaseSerNumFrame(uint64_t value)
{
    ByteVector frame(FrameSize, 0);
    frame[0] = 0x01;
    frame[1] = 0x01;
    // Lowest five bytes, least significant first: 0x0102030405 gives 05 04 03 02 01; bits above 40
    // are dropped.
    for (int i = 0; i < 5; ++i)
        frame[2 + i] = uint8_t(value >> (8 * i));
    return frame;
}

ByteVector THFLatcher::UseCommonAddressFrame(bool on)
{
    ByteVector frame(FrameSize, 0);
    frame[0] = 0x01;
    frame[1] = 0x06;
    frame[2] = on ? 1 : 0;
    return frame;
}

// ---------------------------------------------------------------- device handling

void THFLatcher::connectBase()
{
    // Set before emitting, so OnConnect handlers already see isConnected() true and can send.
    setConnected(true);
    emit OnConnect();
}

void THFLatcher::disconnectBase()
{
    setConnected(false);
    // Queued sends are dropped.
    m_deferred.clear();
    emit OnDisconnect();
}

void THFLatcher::inputReport(const QByteArray &data)
{
    ProcessReport(ByteVector(data.begin(), data.end()));
}

// ---------------------------------------------------------------- transport

bool THFLatcher::deferIfSending(std::function<void()> send)
{
    // No send on the stack: the caller sends now. Otherwise the closure is queued and the caller
    // returns as if sent.
    if (m_sendDepth == 0)
        return false;
    m_deferred.push_back(std::move(send));
    return true;
}

// Runs the sends deferred while another one waited, oldest first; a loop, not recursion, so a
// chain of replies each starting the next command never deepens the stack.
void THFLatcher::runDeferred()
{
    // A queued send that runs here raises m_sendDepth and calls runDeferred on its way out; the
    // flag makes that inner call return, so only this loop drains the queue.
    if (m_sendDepth > 0 || m_runningDeferred)
        return;
    m_runningDeferred = true;
    while (!m_deferred.empty() && !linkGone()) {
        // Taken off the queue before it runs, so it can queue further sends behind it.
        const std::function<void()> send = std::move(m_deferred.front());
        m_deferred.pop_front();
        send();
    }
    // Whatever is left once the link is gone is discarded.
    m_deferred.clear();
    m_runningDeferred = false;
}

void THFLatcher::busyLimitPassed()
{
    // A base busy past its limit has lost the command: a reading fails now rather than creep on.
    sendFailed(LinkFailure::What::BaseBusy, BusyLimitMs);
    if (m_reading)
        failReading(LinkFailure::What::BaseBusy, BusyLimitMs);
    emit BusyLimitPassed();
}

void THFLatcher::sendFailed(LinkFailure::What what, int limitMs)
{
    // Disconnected overrides the given reason while the link is gone or closing.
    m_sendFailure = {};
    m_sendFailure.what = linkGone() ? LinkFailure::What::Disconnected : what;
    m_sendFailure.limitMs = limitMs;
}

void THFLatcher::failReading(LinkFailure::What what, int limitMs)
{
    m_watchdog.stop();
    // Only the first failure of a reading is recorded; StartReading resets it. The index is stored
    // one-based: failing on 0x3E index 4 records ListPage with a = 5.
    if (!m_readingFailure.Known()) {
        LinkFailure f;
        switch (m_stepCode) {
        case 0x3E: f.step = LinkFailure::Step::ListPage; f.a = m_stepIndex + 1; break;
        case 0x3B: f.step = LinkFailure::Step::Fn57List; f.a = m_stepIndex + 1; break;
        case 0x3C: f.step = LinkFailure::Step::ProgramCount; break;
        default: break;
        }
        f.what = linkGone() ? LinkFailure::What::Disconnected : what;
        f.limitMs = limitMs;
        m_readingFailure = f;
    }
    // The failure is stored before the flags change, so readingFailedChanged handlers can already
    // read ReadingFailure().
    setReadingFailed(true);
    setReading(false);
}

bool THFLatcher::writeFrame(const ByteVector &frame)
{
    // Wait for the base to become free, at most BusyLimitMs; a base that stays busy loses the frame.
    if (!WaitUntil([this] { return !m_busy || linkGone(); }, BusyLimitMs)) {
        busyLimitPassed();
        return false;
    }
    if (linkGone())
        return false;
    // Byte 0 stays 0 as the report ID; the frame follows, cut or zero-padded to FrameSize.
    QByteArray report(1 + FrameSize, '\0');
    for (int i = 0; i < FrameSize && i < int(frame.size()); ++i)
        report[1 + i] = char(frame[i]);
    qCDebug(lcBase).noquote() << "out" << report.toHex(' ');
    if (m_transport->IsOpen() && !m_transport->WriteReport(report)) {
        qCWarning(lcBase) << "HID write to the base failed";
        sendFailed(LinkFailure::What::Disconnected, 0);
        if (m_reading)
            failReading(LinkFailure::What::Disconnected);
        busyLimitPassed(); // the frame is lost as surely as to a base busy past its limit
        return false;
    }
    // The pause ends early when the link goes.
    WaitUntil([this] { return linkGone(); }, PauseMs);
    return true;
}

bool THFLatcher::Send(const ByteVector &frame)
{
    // Returns the connection state, not whether the frame went out.
    if (linkGone())
        return m_connected;
    if (deferIfSending([this, frame] { Send(frame); }))
        return m_connected;
    ++m_sendDepth;
    const LinkOperations::SendScope sending;
    writeFrame(frame);
    --m_sendDepth;
    runDeferred();
    return m_connected;
}

bool THFLatcher::SendRZCommand(const ByteVector &data, uint8_t n, bool longForm, bool again)
{
    if (linkGone())
        return false;
    if (deferIfSending([this, data, n, longForm, again] { SendRZCommand(data, n, longForm, again); }))
        return true;
    ++m_sendDepth;
    // Optional so the scope can end before runDeferred, letting queued sends open their own.
    std::optional<LinkOperations::SendScope> sending(std::in_place);
    bool carried = false;
    const ByteVector frame = RZCommandFrame(data, n, longForm);
    // Stops a resend of an earlier command from firing while this one runs.
    m_resendTimer.stop();
    int attempts = 0;
    for (;;) {
        // Kept per attempt for resendTimerTimer: frame bytes from 2 on, with n giving the real
        // length.
        m_lastPayload.assign(frame.begin() + 2, frame.end());
        m_lastLength = n;
        // Armed before the write, so ResendMs counts from the start of the write including its
        // busy wait.
        if (again)
            m_resendTimer.start();
        AddDiagnosticLine(QStringLiteral("S -> ") + QString::fromLatin1(BytesToHex(frame)) + QStringLiteral(" R = ")
                  + QString::number(m_resendCount));
        const bool written = writeFrame(frame);
        ++attempts;
        if (!written)
            break;
        // Until the base answers, refuses or goes; a base busy with it past the limit has failed.
        const bool free = WaitUntil([this] { return m_refused || !m_busy || linkGone(); }, BusyLimitMs);
        if (!free)
            busyLimitPassed();
        carried = free && !m_refused && !linkGone();
        if (free && !carried)
            sendFailed(LinkFailure::What::Refused, 0);
        // Only resendable commands retry, and only when refused or disconnected; a refused frame
        // is written at most MaxAttempts (3) times before it counts as not carried.
        if (again && (m_refused || !m_connected) && attempts < MaxAttempts && !m_closing)
            continue;
        break;
    }
    --m_sendDepth;
    sending.reset();
    runDeferred();
    return carried;
}

void THFLatcher::resendTimerTimer()
{
    m_resendTimer.stop();
    // Count 0 fires to 1, 2, then 3 resends; the next timeout finds 3 > 2, resets the count and
    // stops.
    if (m_resendCount > 2) {
        m_resendCount = 0;
        return;
    }
    // Fired inside a send's wait: the resend goes after that send, unless its reply came first.
    const quint64 repliesNow = m_replies;
    if (deferIfSending([this, repliesNow] {
            if (m_replies == repliesNow)
                resendTimerTimer();
        }))
        return;
    ++m_resendCount;
    // Resends always use the long form with again set, which re-arms this timer.
    SendRZCommand(m_lastPayload, m_lastLength, true, true);
}

void THFLatcher::replyArrived()
{
    // Each reply bumps the counter that late resends compare against and ends the resend cycle.
    ++m_replies;
    m_resendTimer.stop();
    m_resendCount = 0;
}

// ---------------------------------------------------------------- reports

void THFLatcher::ProcessReport(const ByteVector &report)
{
    ByteVector b = report;
    // Padded so every index up to b[20] can be read; the log below shows the bytes as received.
    if (b.size() < kReportFloor)
        b.resize(kReportFloor, 0);
    qCDebug(lcBase).noquote() << "in "
                              << QByteArray(reinterpret_cast<const char *>(report.data()), qsizetype(report.size())).toHex(' ');
    try {
        processReportBody(b);
    } catch (const std::exception &e) {
        // A fault while one report is handled costs that report only.
        qCWarning(lcBase) << "base report dropped:" << e.what();
    } catch (...) {
        qCWarning(lcBase) << "base report dropped: unknown exception";
    }
}

void THFLatcher::processReportBody(const ByteVector &b)
{
    // Counts every report, status-only ones too; the watchdog compares this with the count at the
    // step.
    ++m_reportsSeen;
    // Refused first: who follows the busy bit sees both of this report.
    m_refused = b[0] & 0x40;
    setBusy(b[0] & 0x80);

    // The arguments take b[5] to b[2] in reverse order.
    if (b[0] == 0x0C && b[1] != 0)
        emit OnInputStateArrived(b[0], b[1], b[5], b[4], b[3], b[2]);

    // A flip of bit 1 marks new card data. b[1..5] is least significant first: 01 02 03 04 05
    // gives 0x0504030201; bit 7 of b[6] flags low battery. Starting from 0, the first report with
    // the bit set counts as card data.
    const int toggle = (b[0] >> 1) & 1;
    if (toggle != m_cardToggle) {
        replyArrived();
        uint64_t nr = 0;
        for (int i = 4; i >= 0; --i)
            nr = (nr << 8) | b[1 + i];
        m_cardToggle = toggle;
        emit OnCardDataArrived(nr, b[6] & 0x80);
    }

    if (b[1] >= 0x30) {
        // Logs the first 13 bytes of reports whose code byte is 0x30 or above, then a blank line.
        AddDiagnosticLine(QStringLiteral("R -> ") + QString::fromLatin1(BytesToHex(ByteVector(b.begin(), b.begin() + 13)))
                  + QStringLiteral(" R = ") + QString::number(m_resendCount));
        AddDiagnosticLine(QString());
    }

    const uint8_t code = b[1];
    if (code == 0x30) {
        replyArrived();
        // Twenty bytes, b[1] to b[20], code byte included.
        emit OnData(ByteVector(b.begin() + 1, b.begin() + 21));
        return;
    }
    if (code == 0x3F) {
        // 0x14 leads the payload of SetFN_NN, RestoreRZ4MDefaults and ResetCar; this reply
        // acknowledges them.
        if (b[2] == 0x14) {
            replyArrived();
            setWritePending(false);
        }
        return;
    }
    if (b[10] != kReplyMark)
        return;
    switch (code) {
    case 0x31:
        replyArrived();
        // Twenty bits: the high nibble of b[5], then b[4], b[3]; b[5]=0x20, b[4]=0x01, b[3]=0x02
        // gives 131330.
        emit OnZoneStatus(uint32_t(b[5] >> 4) * 65536 + uint32_t(b[4]) * 256 + b[3]);
        break;
    case 0x3E:
        replyArrived();
        if (assigned(&THFLatcher::OnHFRZ4MFNMap)) {
            emit OnHFRZ4MFNMap(b[2], b[3], ByteVector(b.begin() + 4, b.begin() + 10));
            // Six bytes per reply. With b[2]=30 and b[3]=3, 24 < 30 steps with 3 and asks index 4;
            // with b[3]=4, 30 < 30 fails and 240, past lastIndex 21, moves to the next row.
            // Without a connected receiver the reading does not advance and the watchdog ends it.
            step(0x3E, (b[3] + 1) * 6 < b[2] ? b[3] : 240);
        }
        break;
    case 0x38:
        replyArrived();
        emit OnFNandNN(b[2], b[3]);
        break;
    case 0x3B:
        replyArrived();
        if (assigned(&THFLatcher::OnWriteProg))
            emit OnWriteProg(ByteVector(b.begin() + 2, b.begin() + 10));
        // Advances whether or not a receiver is connected.
        step(0x3B, 0);
        break;
    case 0x3C:
        replyArrived();
        if (assigned(&THFLatcher::OnReadProgCnt))
            emit OnReadProgCnt(uint16_t(b[2] * 256 + b[3]));
        step(0x3C, 0);
        break;
    case 0x3D:
        replyArrived();
        emit OnReadProg(ByteVector(b.begin() + 2, b.begin() + 10));
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- reading sequence

void THFLatcher::StartReading()
{
    // The old failure is cleared first so failReading records afresh.
    m_readingFailure = {};
    setReadingFailed(false);
    setReading(true);
    restartWatchdog();
    sendStep(0x3E, 0);
}

void THFLatcher::ResetFlags()
{
    setReadingFailed(false);
    setReading(false);
    setWritePending(false);
}

void THFLatcher::restartWatchdog()
{
    m_watchdog.stop();
    m_watchdog.start();
}

void THFLatcher::step(uint8_t code, uint8_t index)
{
    int row = -1;
    for (int r = 0; r < kSequenceRows; ++r)
        if (kSequence[r].code == code) {
            row = r;
            break;
        }
    // A code missing from kSequence ends any reading as failed, with OwnMessage recorded.
    if (row < 0) {
        if (m_reading)
            failReading(LinkFailure::What::OwnMessage);
        setReadingFailed(true);
        setReading(false);
        return;
    }
    // Replies outside a reading are not answered with a next request.
    if (!m_reading)
        return;
    if (int(index) + 1 <= kSequence[row].lastIndex) {
        restartWatchdog();
        sendStep(code, uint8_t(index + 1));
    } else if (row + 1 < kSequenceRows) {
        restartWatchdog();
        sendStep(kSequence[row + 1].code, 0);
    } else {
        // Past the last row: the reading ends without failure.
        m_watchdog.stop();
        setReadingFailed(false);
        setReading(false);
    }
}

void THFLatcher::sendStep(uint8_t code, uint8_t index)
{
    m_stepCode = code;
    m_stepIndex = index;
    // Remembered for failReading's step details and for the watchdog's report comparison.
    m_reportsAtStep = m_reportsSeen;
    // Refused at every attempt: nothing will answer, the reading fails now.
    if (!sendLong({code, index}, true) && m_reading && m_sendFailure.what == LinkFailure::What::Refused)
        failReading(LinkFailure::What::Refused);
}

void THFLatcher::watchdogTimer()
{
    // The base kept sending its frames: the module behind it said nothing; none: the base is silent.
    failReading(m_reportsSeen > m_reportsAtStep ? LinkFailure::What::Silent : LinkFailure::What::BaseSilent,
                WatchdogMs);
}

// ---------------------------------------------------------------- diagnostic list

void THFLatcher::AddDiagnosticLine(const QString &text)
{
    // Grows until ClearDiagnosticLines or CopyDiagnosticLines empties it.
    m_diagnosticLines.append(text);
}

void THFLatcher::ClearDiagnosticLines()
{
    m_diagnosticLines.clear();
}

void THFLatcher::CopyDiagnosticLines(QStringList &list)
{
    // Hands the lines over and empties the list.
    list = m_diagnosticLines;
    m_diagnosticLines.clear();
}

// ---------------------------------------------------------------- operations

bool THFLatcher::sendLong(const ByteVector &data, bool again)
{
    // n comes from the data, so the length byte matches the payload.
    return SendRZCommand(data, uint8_t(data.size()), true, again);
}

void THFLatcher::UseCommonAddress(bool on)
{
    // Not sent while disconnected.
    if (m_connected)
        Send(UseCommonAddressFrame(on));
}

void THFLatcher::SetBaseSerNum(uint64_t value)
{
    // The address is kept even when it cannot be sent.
    m_moduleAddress = value;
    if (m_connected)
        Send(SetBaseSerNumFrame(value));
}

void THFLatcher::Ping()
{
    // Sent once, with no resend timer.
    sendLong({0x30}, false);
}

void THFLatcher::GetZoneStatus()
{
    sendLong({0x31}, false);
}

void THFLatcher::GetFNandNN(uint8_t fn, uint8_t nn)
{
    sendLong({0x38, fn, nn}, true);
}

bool THFLatcher::SetFN_NN(uint8_t fn, uint8_t value)
{
    if (!m_connected)
        return false;
    // Set before the send; only the 0x3F reply with 0x14 clears it.
    setWritePending(true);
    return sendLong({0x14, fn, value}, true);
}

void THFLatcher::RestoreRZ4MDefaults()
{
    if (!m_connected)
        return;
    setWritePending(true);
    sendLong({0x14, 0x99, 0x01}, true);
}

void THFLatcher::SetPIN(uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4)
{
    sendLong({0x3A, b1, b2, b3, b4}, true);
}

void THFLatcher::GetGrPgr(uint16_t first)
{
    // High byte first.
    sendLong({0x3D, uint8_t(first >> 8), uint8_t(first)}, true);
}

void THFLatcher::GetWriteProg(uint8_t idx)
{
    sendLong({0x3B, idx}, true);
}

void THFLatcher::SetCar(uint8_t group, uint8_t sub)
{
    sendLong({0x50, group, sub}, true);
}

void THFLatcher::ResetCar()
{
    sendLong({0x14, 0x59, 0x02}, true);
}
