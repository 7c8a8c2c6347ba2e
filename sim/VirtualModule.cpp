/*
 * Simulates a module on two paths that share its profile, its request count and its faults. On its
 * own USB link, OutputReport takes settings blocks, length-checked bus commands and zone polls; it
 * queues answers in m_pending and messages in m_messages and starts the work timer. FinishWork
 * then emits them, each as a 64-byte report, so no answer leaves inside the host's write. Through
 * a base, Relay runs the same bus commands and returns the answer with its work time and damage
 * for the base to send. Repeating timers emit status frames and step the trace, a settings timer
 * sends the module's own messages, and Emit applies the report faults to every outgoing report.
 */
#include "VirtualModule.h"
#include <QJsonArray>
#include <QJsonValue>

namespace {
constexpr int kReportLength = 64;
// A short-reply fault keeps the first 8 bytes of the answer.
constexpr int kShortReplyLength = 8;

// Bus commands the module answers with a bus reply.
bool Answers(quint8 code)
{
    // A refused command with one of these codes still gets an error reply; any other refused
    // command gets none.
    return code == 0x38 || code == 0x39 || code == 0x3B || code == 0x3C || code == 0x3D;
}

BusReply ErrorReply(quint8 code)
{
    BusReply reply;
    reply.Code = code;
    reply.Mark = 0x65;
    return reply;
}
} // namespace

VirtualModule::VirtualModule(const ModuleProfile &profile, QObject *parent)
    : VirtualHidDevice(parent), m_profile(profile), m_random(profile.Faults.Seed)
{
    m_clock.start();
    // The frame and trace timers repeat; the work and settings timers fire once for each start.
    connect(&m_frameTimer, &QTimer::timeout, this, &VirtualModule::SendIdleFrame);
    connect(&m_traceTimer, &QTimer::timeout, this, &VirtualModule::NextTraceLine);
    m_workTimer.setSingleShot(true);
    m_workTimer.setTimerType(Qt::PreciseTimer);   // a busy spell lasts as long as it says
    connect(&m_workTimer, &QTimer::timeout, this, &VirtualModule::FinishWork);
    m_settingsTimer.setSingleShot(true);
    connect(&m_settingsTimer, &QTimer::timeout, this, &VirtualModule::OwnMessagesDue);
}

VirtualModule::~VirtualModule()
{
    // A module deleted while plugged in leaves the bus first.
    SimBus::Instance().Unplug(this);
}

void VirtualModule::SetFaults(const ModuleFaults &faults)
{
    // The faults replace the profile's, and reseeding restarts the random sequence, so the same
    // calls afterwards yield the same random bytes.
    m_profile.Faults = faults;
    m_random.seed(faults.Seed);
}

HidDeviceInfo VirtualModule::Identity() const
{
    HidDeviceInfo info;
    info.VendorID = m_profile.VendorID;
    info.ProductID = m_profile.ProductID;
    info.Release = m_profile.Release;
    info.ProductName = m_profile.Product;
    info.SerialNumber = m_profile.Serial;
    return info;
}

void VirtualModule::Opened()
{
    // Opening resets the session state but leaves m_requests and m_sentReports as they are, so
    // request-number faults keep counting from earlier sessions.
    m_gone = false;
    m_error = false;
    m_passwordAccepted = false;
    m_working = false;
    m_quiet = false;
    m_pending.clear();
    m_messages.clear();
    m_traceIndex = 0;
    m_traceToggle = 1;   // differs from a fresh host's 0, so the first line counts as new
    if (m_profile.FrameIntervalMs > 0)
        m_frameTimer.start(m_profile.FrameIntervalMs);
    if (m_profile.Monitoring && !m_profile.Trace.isEmpty() && m_profile.TraceIntervalMs > 0)
        m_traceTimer.start(m_profile.TraceIntervalMs);
    // The first status frame goes out as soon as the module is opened.
    Emit(Frame());
    // It reports its settings when it comes up, on its own clock, whoever listens.
    if (!m_profile.HoldOwnMessages && m_profile.SettingsDelayMs == 0)
        OwnMessagesDue();
    else if (!m_profile.HoldOwnMessages && m_profile.SettingsDelayMs > 0)
        m_settingsTimer.start(m_profile.SettingsDelayMs);
}

void VirtualModule::Closed()
{
    // Stopping the work timer drops an answer still in progress along with the queues.
    m_frameTimer.stop();
    m_traceTimer.stop();
    m_workTimer.stop();
    m_settingsTimer.stop();
    m_pending.clear();
    m_messages.clear();
    m_working = false;
    m_quiet = false;
}

bool VirtualModule::Silent() const
{
    const int limit = m_profile.Faults.SilentAfterRequests;
    // With SilentAfterRequests 2, requests 1 and 2 are served and from request 3 on nothing is
    // answered, not even the reports Emit would send.
    return limit >= 0 && m_requests > limit;
}

bool VirtualModule::Locked() const
{
    // An empty password never locks the module.
    return !m_profile.UsbPassword.isEmpty() && !m_passwordAccepted;
}

quint8 VirtualModule::StatusByte() const
{
    // Bits 0 and 1 carry the message toggle that FinishWork steps for each message; 0x80 is busy,
    // 0x40 error and 0x10 locked, and Frame adds 0x20 for monitoring.
    quint8 status = m_messageToggle & 3;
    if (m_working || m_profile.Faults.StayBusy)
        status |= 0x80;
    if (m_error)
        status |= 0x40;
    if (Locked())
        status |= 0x10;
    return status;
}

// A status frame; with monitoring on it carries the state block and the current trace line.
QByteArray VirtualModule::Frame() const
{
    QByteArray frame(kReportLength, 0);
    frame[0] = 0x20;
    quint8 status = StatusByte();
    if (m_profile.Monitoring) {
        status |= 0x20;
        // The state block takes bytes 3 to 9, with TCPSR big-endian in bytes 6 and 7.
        frame[3] = char(m_profile.MC55iFlags);
        frame[4] = char(m_profile.MC55iCR);
        frame[5] = char(m_profile.MC55iSR);
        frame[6] = char(m_profile.TCPSR >> 8);
        frame[7] = char(m_profile.TCPSR);
        frame[8] = char(m_profile.OutBufMessCount);
        frame[9] = char(m_profile.SentCounter);
        if (!m_profile.Trace.isEmpty()) {
            // The index is taken modulo the trace length, and the text is cut to 52 bytes, which
            // ends exactly at byte 63.
            const ModuleTraceLine &line = m_profile.Trace[m_traceIndex % m_profile.Trace.size()];
            const int n = std::min<int>(int(line.Text.size()), 52);
            // Byte 10 carries the trace toggle in bits 0 and 1, plus 0x40 for an incoming line.
            frame[10] = char((m_traceToggle & 3) | (line.OutGoing ? 0 : 0x40));
            frame[11] = char(n);
            for (int i = 0; i < n; ++i)
                frame[12 + i] = line.Text[i];
        }
    }
    frame[2] = char(status);
    return frame;
}

void VirtualModule::Emit(QByteArray report)
{
    // A silent or closed module sends nothing, and any one-shot damage stays pending for the next
    // report.
    if (Silent() || !IsOpen())
        return;
    report.resize(kReportLength, '\0');
    ++m_sentReports;
    const ModuleFaults &faults = m_profile.Faults;
    // With RandomReportEvery 3, reports 3, 6 and 9 are each preceded by a junk report of 0 to 79
    // random bytes; the real report still follows.
    if (faults.RandomReportEvery > 0 && m_sentReports % faults.RandomReportEvery == 0) {
        QByteArray junk(int(m_random() % 80), '\0');
        for (char &c : junk)
            c = char(m_random());
        emit InputReport(junk);
    }
    // ShortReportEvery cuts the report to 0 to 63 bytes before the damage is applied, so bad
    // damage then randomizes only what is left.
    if (faults.ShortReportEvery > 0 && m_sentReports % faults.ShortReportEvery == 0)
        report.truncate(int(m_random() % kReportLength));
    // m_damage is taken and cleared, so it hits only this one report.
    Damaged(report, std::exchange(m_damage, Damage::None));
    emit InputReport(report);
}

void VirtualModule::Damaged(QByteArray &report, Damage damage)
{
    if (damage == Damage::Bad) {
        for (char &c : report)
            c = char(m_random());
    } else if (damage == Damage::Short) {
        report.truncate(kShortReplyLength);
    }
}

// Busy or not, a frame every interval: while it works on a command the frames say busy.
void VirtualModule::SendIdleFrame()
{
    if (!m_quiet)
        Emit(Frame());
}

void VirtualModule::NextTraceLine()
{
    // max guards an empty trace; the toggle runs 0, 1, 2, 3, 0, so a host can tell a new line from
    // a repeated frame.
    m_traceIndex = (m_traceIndex + 1) % std::max<int>(1, int(m_profile.Trace.size()));
    m_traceToggle = (m_traceToggle + 1) & 3;
    if (!m_quiet)
        Emit(Frame());
}

void VirtualModule::QueueMessage(quint8 code, const ByteVector &payload)
{
    ModuleMessage message;
    message.Code = code;
    message.Payload = payload;
    m_messages.push_back(message);
    // When the module is not busy the message is sent at once; while it works, the message waits
    // for FinishWork at the end of the work.
    if (!m_working)
        FinishWork();
}

void VirtualModule::QueueEngineStart()
{
    // The engine-start payload goes out as message 0xA1, ahead of the profile's messages.
    if (!m_profile.EngineStart.empty())
        QueueMessage(0xA1, m_profile.EngineStart);
}

void VirtualModule::SendOwnMessages()
{
    QueueEngineStart();
    for (const ModuleMessage &message : m_profile.Messages)
        QueueMessage(message.Code, message.Payload);
}

void VirtualModule::OwnMessagesDue()
{
    SendOwnMessages();
    // Held messages are not repeated on a timer; otherwise the timer rearms for the next round.
    if (!m_profile.HoldOwnMessages && m_profile.SettingsIntervalMs > 0)
        m_settingsTimer.start(m_profile.SettingsIntervalMs);
}

void VirtualModule::AppendOwnMessages()
{
    // Unlike SendOwnMessages this only queues, and FinishWork sends the messages after the
    // answers.
    if (!m_profile.EngineStart.empty())
        m_messages.push_back({0xA1, m_profile.EngineStart});
    for (const ModuleMessage &message : m_profile.Messages)
        m_messages.push_back(message);
}

// The work on a command is done: answers, then messages, each in its own report; a command
// without an answer gets a status frame that clears the busy bit.
void VirtualModule::FinishWork()
{
    const bool hadWork = m_working;
    m_working = false;
    m_quiet = false;
    // The answer's damage becomes the one-shot damage for the next Emit, which is the first report
    // sent below.
    m_damage = std::exchange(m_damageAnswer, Damage::None);
    if (std::exchange(m_messagesAfterWork, false))
        AppendOwnMessages();
    // hadWork tells the end of work apart from a flush called by QueueMessage; only work that ends
    // with nothing to send needs a status frame to show the busy bit cleared.
    if (hadWork && m_pending.empty() && m_messages.empty())
        Emit(Frame());
    // Answers go out before messages, each list in the order it was queued.
    while (!m_pending.empty()) {
        Emit(m_pending.front());
        m_pending.pop_front();
    }
    while (!m_messages.empty()) {
        const ModuleMessage message = m_messages.front();
        m_messages.pop_front();
        // The toggle steps before its frame is built, so the message frame carries the new value;
        // RepeatToggles sends the same frame twice with the toggle unchanged.
        m_messageToggle = (m_messageToggle + 1) & 3;
        QByteArray frame(kReportLength, 0);
        frame[0] = 0x20;
        // In monitoring the status keeps its state-block bit on a message frame too; the message
        // takes the place of the block at d[3].
        frame[2] = char(StatusByte() | (m_profile.Monitoring ? 0x20 : 0));
        frame[3] = char(message.Code);
        // At most 60 payload bytes fit after the code in byte 3.
        for (int i = 0; i < int(message.Payload.size()) && 4 + i < kReportLength; ++i)
            frame[4 + i] = char(message.Payload[i]);
        Emit(frame);
        if (m_profile.Faults.RepeatToggles)
            Emit(frame);
    }
}

bool VirtualModule::TakeRequest()
{
    // Every request is counted, even one that a gone or silent module ignores, and the flags of
    // the last request are cleared before the faults are checked.
    ++m_requests;
    m_error = false;
    m_refuse = false;
    m_damageAnswer = Damage::None;
    const ModuleFaults &f = m_profile.Faults;
    // Once the fault has unplugged it, the module ignores requests until it is opened again.
    if (m_gone)
        return false;
    if (f.UnplugAfterRequests >= 0 && m_requests > f.UnplugAfterRequests) {
        m_gone = true;
        emit FaultStruck(QStringLiteral("unplug"), m_requests);
        SimBus::Instance().Unplug(this);
        return false;
    }
    if (Silent()) {
        // The silent fault signals only on the first request past the limit.
        if (m_requests == f.SilentAfterRequests + 1)
            emit FaultStruck(QStringLiteral("silent"), m_requests);
        return false;
    }
    const auto strikes = [this](int at, const char *what) {
        if (at != m_requests)
            return false;
        emit FaultStruck(QLatin1String(what), m_requests);
        return true;
    };
    // A refusal also sets the error bit in the status; when bad and short strike together, short
    // wins.
    m_refuse = m_error = strikes(f.RefuseAtRequest, "refuse");
    if (strikes(f.BadReplyAtRequest, "bad reply"))
        m_damageAnswer = Damage::Bad;
    if (strikes(f.ShortReplyAtRequest, "short reply"))
        m_damageAnswer = Damage::Short;
    m_messagesAfterWork = strikes(f.MessagesAtRequest, "messages");
    // BusyAtRequest only signals here; WorkMs looks it up again by request number.
    strikes(f.BusyAtRequest, "busy");
    return true;
}

int VirtualModule::WorkMs() const
{
    const ModuleFaults &f = m_profile.Faults;
    // At the busy request the longer time wins: BusyMs 50 and BusyAtRequestMs 300 give 300 there
    // and 50 at every other request.
    return f.BusyAtRequest == m_requests ? std::max(f.BusyMs, f.BusyAtRequestMs) : f.BusyMs;
}

RelayedReply VirtualModule::Relay(const ByteVector &command)
{
    RelayedReply out;
    // StayBusy answers nothing through the base either, though the request is still counted.
    if (!TakeRequest() || m_profile.Faults.StayBusy) {
        out.What = RelayedReply::Nothing;
        return out;
    }
    const quint8 code = command.empty() ? 0 : command[0];
    out.Refused = m_refuse;
    if (!m_refuse)
        out.Reply = HandleBusCommand(command);
    else if (Answers(code))
        out.Reply = ErrorReply(code);
    // Relay starts no work timer; BusyMs tells the base how long to stay busy.
    out.BusyMs = WorkMs();
    if (m_damageAnswer == Damage::Bad)
        out.What = RelayedReply::Bad;
    else if (m_damageAnswer == Damage::Short)
        out.What = RelayedReply::Short;
    // The answer, damaged or not, leaves through the base; its own messages travel only on its
    // own USB link.
    m_damageAnswer = Damage::None;
    // Damage and queued messages are cleared so they never reach the module's own link.
    m_messagesAfterWork = false;
    return out;
}

void VirtualModule::OutputReport(const QByteArray &report)
{
    m_received.append(report);
    // Each report is logged with its arrival time in nanoseconds since construction.
    m_receivedAt.append(m_clock.nsecsElapsed());
    if (m_working) {
        // Busy with the last command: this one is lost, as its frames said it would be.
        ++m_requests;
        return;
    }
    if (!TakeRequest())
        return;
    const ModuleFaults &faults = m_profile.Faults;
    // StayBusy never sets m_working, yet every frame says busy through StatusByte.
    if (faults.StayBusy)
        return;   // its frames say busy; nothing is ever answered
    // r holds the report ID at index 0; byte 1 picks the kind and the body starts at byte 3.
    ByteVector r(65, 0);
    for (int i = 0; i < 65 && i < report.size(); ++i)
        r[i] = quint8(report[i]);

    bool zonePoll = false;
    if (r[1] == 0x20) {
        if (!m_refuse)
            HandleSettingsBlock(ByteVector(r.begin() + 3, r.end()));
    } else if (r[1] == 0x10) {
        if (!Locked()) {
            // A bus command is the ten bytes from byte 3 on, with its length in byte 2; a length
            // that does not fit refuses it just as the refuse fault does.
            const ByteVector command(r.begin() + 3, r.begin() + 13);
            if (!LengthFits(command, r[2]))
                m_refuse = m_error = true;
            std::optional<BusReply> reply;
            if (!m_refuse)
                reply = HandleBusCommand(command, r[2]);
            else if (Answers(command[0]))
                reply = ErrorReply(command[0]);
            // A locked module, or a command without a reply, leaves nothing pending, and the work
            // then ends with a status frame.
            if (reply)
                m_pending.push_back(BusReplyReport(*reply));
        }
    } else if (r[1] == 0x40 && r[2] == 0x25) {
        zonePoll = true;
        if (!Locked() && !m_refuse) {
            QByteArray zone(kReportLength, 0);
            zone[0] = 0x40;
            zone[1] = 0x25;
            zone[2] = 0x64;
            // ZoneStatus goes big-endian into bytes 3 to 6: 0x01020304 gives 01 02 03 04.
            for (int i = 0; i < 4; ++i)
                zone[3 + i] = char(m_profile.ZoneStatus >> (24 - 8 * i));
            m_pending.push_back(zone);
        }
    }
    // Its own messages wait until the loader has been quiet for a while after a reading.
    if (!zonePoll && m_settingsTimer.isActive() && m_profile.HoldOwnMessages)
        m_settingsTimer.start();

    // The answer comes on the module's own time, never inside the host's write; a busy spell
    // says so at once and in every frame until it ends.
    m_working = true;
    // Every request taken, refused or locked ones too, goes through the work timer. AnswerDelayMs
    // 5, BusyMs 0 and ReplyDelayMs 30 give a 35 ms wait with idle frames held back by m_quiet;
    // BusyMs 200 gives 205 ms with a busy frame right after the write.
    const int workMs = WorkMs();
    m_quiet = workMs == 0 && faults.ReplyDelayMs > 0;
    m_workTimer.start(std::max(0, m_profile.AnswerDelayMs) + std::max(workMs, faults.ReplyDelayMs));
    if (workMs > 0)
        QTimer::singleShot(0, this, [this] {
            if (m_working)
                Emit(Frame());
        });
}

bool VirtualModule::LengthFits(const ByteVector &command, int length)
{
    // A negative length skips the check.
    if (length < 0)
        return true;
    // Restoring the defaults and resetting the car are writes of 0x99 := 1 and 0x59 := 2 in the
    // short form; the same bytes in the long form are plain writes.
    const bool shortCommand = command.size() >= 3 && command[0] == 0x14
                              && ((command[1] == 0x99 && command[2] == 0x01) || (command[1] == 0x59 && command[2] == 0x02));
    // Length 3 fits only the two short commands, and every other command needs 63: 14 99 01 with
    // length 3 restores the defaults, while 14 05 07 with length 3 is refused.
    return length == 3 ? shortCommand : length == 63;
}

void VirtualModule::HandleSettingsBlock(const ByteVector &block)
{
    const quint8 code = block[0];
    // A locked module takes only the password block.
    if (Locked() && code != 0x42)
        return;
    switch (code) {
    case 0x42: {   // USB password, blank-padded
        QByteArray typed = BytesToString(block, 1, 16);
        // Trailing blanks are dropped before comparing, and a wrong password does not undo one
        // already accepted.
        while (typed.endsWith(' '))
            typed.chop(1);
        if (!m_profile.UsbPassword.isEmpty() && typed == m_profile.UsbPassword)
            m_passwordAccepted = true;
        break;
    }
    case 0x41:     // end of batch
        ++m_endOfBatchCount;
        // The end of a batch starts the held messages after SettingsDelayMs; OutputReport restarts
        // the wait on every later frame except zone polls.
        if (m_profile.HoldOwnMessages && m_profile.SettingsDelayMs >= 0)
            m_settingsTimer.start(m_profile.SettingsDelayMs);
        break;
    case 0x9F: {   // parameters page: 32 values of the function list
        const quint8 page = block[1];
        ByteVector payload(33, 0);
        payload[0] = page;
        // Entries past 127 stay 0, so pages 0 to 3 cover the list, page 2 giving entries 64 to 95;
        // each value is looked up by the function number at its entry.
        for (int k = 0; k < 32; ++k) {
            const int entry = page * 32 + k;
            if (entry < 128)
                payload[1 + k] = m_profile.Values[m_profile.FunctionList[entry]];
        }
        // The page goes out as a message once the work on this block ends.
        m_messages.push_back({0x9F, payload});
        break;
    }
    default:
        break;
    }
}

std::optional<BusReply> VirtualModule::HandleBusCommand(const ByteVector &command, int length)
{
    ByteVector c(10, 0);
    CopyBytes(c, command, 0, 10, 0);
    BusReply reply;
    reply.Code = c[0];
    const auto error = [&reply] {
        reply.Data.assign(8, 0);
        // An error reply carries eight zero bytes and the error mark.
        reply.Mark = 0x65;
        return reply;
    };
    ModuleProfile &p = m_profile;
    switch (c[0]) {
    case 0x39: {   // function list page
        const quint8 page = c[1];
        // Sixteen pages of eight cover 128 entries, and the mark carries the page number instead
        // of the reply mark.
        if (page > 15)
            return error();
        for (int k = 0; k < 8; ++k)
            reply.Data[k] = p.FunctionList[page * 8 + k];
        reply.Mark = page;
        return reply;
    }
    case 0x38: {   // one function value
        const quint8 fn = c[1];
        // Zero and 0xFF are refused even if the list holds them.
        if (fn == 0 || fn == 0xFF || std::find(p.FunctionList.begin(), p.FunctionList.end(), fn) == p.FunctionList.end())
            return error();
        reply.Data[0] = fn;
        reply.Data[1] = p.Values[fn];
        return reply;
    }
    case 0x3B: {   // FN57 list chunk: index, total, up to 6 values
        const int total = int(p.FN57List.size());
        const int chunk = c[1];
        // With 14 values, chunks 0 to 2 answer, chunk 2 carrying values 12 and 13; with 12 values,
        // chunk 2 still answers but carries none.
        if (chunk > total / 6)
            return error();
        reply.Data[0] = quint8(chunk);
        reply.Data[1] = quint8(total);
        for (int k = 0; k < 6 && chunk * 6 + k < total; ++k)
            reply.Data[2 + k] = p.FN57List[chunk * 6 + k];
        return reply;
    }
    case 0x3C: {   // program count
        const int count = int(p.Programs.size());
        // The count is big-endian in the first two data bytes.
        reply.Data[0] = quint8(count >> 8);
        reply.Data[1] = quint8(count);
        return reply;
    }
    case 0x3D: {   // four programs from the given one on
        // The start is big-endian in bytes 1 and 2; with 10 programs, a start of 8 returns
        // programs 8 and 9 followed by zeros.
        const int first = c[1] * 256 + c[2];
        if (first >= p.Programs.size())
            return error();
        for (int k = 0; k < 4 && first + k < p.Programs.size(); ++k) {
            reply.Data[2 * k] = p.Programs[first + k].first;
            reply.Data[2 * k + 1] = p.Programs[first + k].second;
        }
        return reply;
    }
    case 0x14: {   // set a function; two values are commands
        const quint8 fn = c[1], value = c[2];
        // Only a length below 0 or of 3 is the short form that carries the two commands; with
        // length 63 the same bytes are plain writes.
        const bool commandForm = length < 0 || length == 3;
        if (commandForm && fn == 0x99 && value == 1) {
            p.Values = p.Defaults;
        } else if (commandForm && fn == 0x59 && value == 2) {
            p.Values[0x59] = 2;   // forget the learned car, learn it again
            p.Values[0x06] = 0xFF;
            p.Values[0x07] = 0xFF;
        } else {
            StoreValue(fn, value);
        }
        // Writes get no reply here; the base acknowledges them.
        return std::nullopt;
    }
    case 0x3A:     // PIN: functions 1 to 4
        // Each PIN digit goes through StoreValue, so KeepsOldValue can hold any of them.
        for (int k = 0; k < 4; ++k)
            StoreValue(quint8(1 + k), c[1 + k]);
        return std::nullopt;
    case 0x50:     // set the car, when the firmware carries its program
        // A car without a program in the list is ignored without an error.
        if (p.Programs.contains(qMakePair(c[1], c[2]))) {
            p.Values[0x06] = c[1];
            p.Values[0x07] = c[2];
        }
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

void VirtualModule::StoreValue(quint8 fn, quint8 value)
{
    // Functions listed in KeepsOldValue ignore writes and keep their old values.
    if (!m_profile.Faults.KeepsOldValue.contains(fn))
        m_profile.Values[fn] = value;
}

QByteArray VirtualModule::BusReplyReport(const BusReply &reply)
{
    QByteArray report(kReportLength, 0);
    report[0] = 0x10;
    // The report carries 0x10, the reply mark 0x64, the code, 8 data bytes and the mark in byte
    // 11.
    report[1] = 0x64;
    report[2] = char(reply.Code);
    for (int k = 0; k < 8 && k < int(reply.Data.size()); ++k)
        report[3 + k] = char(reply.Data[k]);
    report[11] = char(reply.Mark);
    return report;
}
