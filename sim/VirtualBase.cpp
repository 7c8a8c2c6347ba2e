/*
 * Simulates a programming base on the simulated HID bus. OutputReport takes each host frame and
 * counts it as a request, then applies the base faults due at that request number. It tracks the
 * address frames and hands bus frames to handleBusCommand, which relays the command to each
 * addressed module through VirtualModule::Relay and turns what the modules say into answers. No
 * answer leaves inside the host's write: emitLater defers answers to the event loop, and goBusy
 * holds them in m_held until the busy timer fires. Every report passes through emitReport or
 * emitAnswer, which pad it to 24 bytes and put the busy and card-data bits into byte 0, keeping
 * the refusal bit.
 */
#include "VirtualBase.h"
#include "VirtualModule.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {
// Byte 10 of a reply carries kReplyMark; kErrorMark replaces it when the command was refused or
// not carried out, by the base or by the module.
constexpr uint8_t kReplyMark = 0x64;
constexpr uint8_t kErrorMark = 0x65;
constexpr int kPageSize = 6; // function numbers per page of the base's list
// The leading short spell after the chosen function write lasts at least this long; the long spell
// waits in m_nextSpells until it has ended.
constexpr int kLeadingSpellMs = 100;
// A short-reply fault cuts the base's answer to this many bytes, status byte included.
constexpr int kShortReplyLength = 6;
} // namespace

VirtualBase::VirtualBase(QObject *parent) : VirtualHidDevice(parent), m_random(m_faults.Seed)
{
    // Single-shot: a spell is one run of this timer, and starting it again in goBusy makes the
    // spell end that many milliseconds from now.
    m_busyTimer.setSingleShot(true);
    m_busyTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_busyTimer, &QTimer::timeout, this, [this] {
        m_busy = false;
        const QList<Answer> held = std::exchange(m_held, {});
        // With nothing held, a single status report with the busy bit clear tells the host the
        // spell is over; held answers carry the clear bit themselves, since m_busy dropped first.
        if (held.isEmpty())
            emitStatus();
        for (const Answer &a : held)
            emitAnswer(a);
        // The free moment is the one free report before the next spell's: both are queued together,
        // so a loader cannot slip a frame in between however late its own timers run.
        if (!m_nextSpells.isEmpty())
            goBusy(m_nextSpells.takeFirst(), {});
    });
}

VirtualBase::~VirtualBase() = default;

VirtualBase *VirtualBase::FromJson(const QJsonValue &value, QString *error, QObject *parent)
{
    // Prefixes the reason with "base: " and yields null; on every such return the unique_ptr below
    // deletes the partly built base.
    auto fail = [error](const QString &why) {
        if (error)
            *error = QStringLiteral("base: ") + why;
        return nullptr;
    };
    if (!value.isObject())
        return fail(QStringLiteral("the entry must be an object"));
    const QJsonObject json = value.toObject();
    auto base = std::make_unique<VirtualBase>(parent);
    if (json.contains(QStringLiteral("product")))
        base->Product = json.value(QStringLiteral("product")).toString();
    if (json.contains(QStringLiteral("serial")))
        base->Serial = json.value(QStringLiteral("serial")).toString();
    const QJsonValue modules = json.value(QStringLiteral("modules"));
    if (!modules.isUndefined() && !modules.isArray())
        return fail(QStringLiteral("\"modules\" must be a list"));
    // n counts entries from 1 for the messages, so a failing third entry reads "module 3: ...".
    int n = 0;
    for (const QJsonValue &v : modules.toArray()) {
        ++n;
        if (!v.isObject())
            return fail(QStringLiteral("module %1 is not an object").arg(n));
        const QJsonObject m = v.toObject();
        // A missing address reads as -1 and fails the range check, so every module entry must give
        // one; 0xFFFFFF is the largest 24-bit address.
        const qint64 address = m.value(QStringLiteral("address")).toInteger(-1);
        if (address < 0 || address > 0xFFFFFF)
            return fail(QStringLiteral("module %1 needs an \"address\" from 0 to 16777215").arg(n));
        // Without these keys a module reports version 6.5, the same as a Reach built without them.
        const int major = m.value(QStringLiteral("major")).toInt(6);
        const int minor = m.value(QStringLiteral("minor")).toInt(5);
        if (major < 0 || major > 255 || minor < 0 || minor > 255)
            return fail(QStringLiteral("module %1: \"major\" and \"minor\" are bytes").arg(n));
        ModuleProfile profile;
        QString why;
        if (!ModuleProfile::FromJson(m, profile, &why))
            return fail(QStringLiteral("module %1: %2").arg(n).arg(why));
        base->AddModule(uint32_t(address), uint8_t(major), uint8_t(minor), std::make_shared<VirtualModule>(profile));
        // last() is the entry AddModule has just appended.
        base->m_modules.last().AnswersPings = m.value(QStringLiteral("answersPings")).toBool(true);
    }
    const QJsonValue relay = json.value(QStringLiteral("relayMs"));
    if (!relay.isUndefined()) {
        if (!relay.isDouble() || relay.toDouble() != double(relay.toInt()) || relay.toInt() < 0 || relay.toInt() > 60000)
            return fail(QStringLiteral("\"relayMs\" must be a whole number from 0 to 60000"));
        base->RelayMs = relay.toInt();
    }
    // A missing or non-object "faults" yields an empty object, so each fault keeps its default;
    // these five keys are taken without range checks.
    const QJsonObject faults = json.value(QStringLiteral("faults")).toObject();
    base->m_faults.RefuseNext = faults.value(QStringLiteral("refuseNext")).toInt(0);
    base->m_faults.BusyMs = faults.value(QStringLiteral("busyMs")).toInt(0);
    base->m_faults.BusyAfterWrites = faults.value(QStringLiteral("busyAfterWrites")).toInt(-1);
    base->m_faults.BusyAfterWritesMs = faults.value(QStringLiteral("busyAfterWritesMs")).toInt(0);
    base->m_faults.Silent = faults.value(QStringLiteral("silent")).toBool(false);
    // Each key is bound by reference to the field it sets, so one loop checks and stores all eight
    // request-number faults.
    const struct {
        const char *Key;
        int &Field;
    } atRequest[] = {{"silentAfterRequests", base->m_faults.SilentAfterRequests},
                     {"unplugAfterRequests", base->m_faults.UnplugAfterRequests},
                     {"refuseAtRequest", base->m_faults.RefuseAtRequest},
                     {"errorAtRequest", base->m_faults.ErrorAtRequest},
                     {"busyAtRequest", base->m_faults.BusyAtRequest},
                     {"busyAtRequestMs", base->m_faults.BusyAtRequestMs},
                     {"badReplyAtRequest", base->m_faults.BadReplyAtRequest},
                     {"shortReplyAtRequest", base->m_faults.ShortReplyAtRequest}};
    for (const auto &f : atRequest) {
        const QJsonValue v = faults.value(QLatin1String(f.Key));
        if (v.isUndefined())
            continue;
        // -1 is allowed because it switches the fault off; 0 is accepted but never strikes, since
        // requests count from 1.
        if (!v.isDouble() || v.toDouble() != double(v.toInt()) || v.toInt() < -1)
            return fail(QStringLiteral("faults: \"%1\" must be a whole number from -1 on").arg(QLatin1String(f.Key)));
        f.Field = v.toInt();
    }
    // The caller owns the base from here on.
    return base.release();
}

HidDeviceInfo VirtualBase::Identity() const
{
    HidDeviceInfo info;
    // Vendor and product ids are fixed; only the name and serial come from the profile.
    info.VendorID = 0x3A6E;
    info.ProductID = 0x4846;
    info.ProductName = Product;
    info.SerialNumber = Serial;
    return info;
}

VirtualModule *VirtualBase::AddModule(uint32_t address, uint8_t major, uint8_t minor,
                                      std::shared_ptr<VirtualModule> module)
{
    // The address is cut to 24 bits, so 0x1234567 is stored as 0x234567; the base keeps a shared
    // owner of the module and hands out a plain pointer.
    m_modules.append({address & 0xFFFFFF, major, minor, true, std::move(module)});
    return m_modules.last().Module.get();
}

VirtualBase::Reach *VirtualBase::ModuleAt(uint32_t address)
{
    // When two modules share an address, the first one added is returned.
    for (Reach &r : m_modules)
        if (r.Address == address)
            return &r;
    return nullptr;
}

// ---------------------------------------------------------------- reports

uint8_t VirtualBase::statusByte() const
{
    // Bit 7 is busy, bit 1 the card-data toggle, which SendCardData flips between 0 and 1.
    return uint8_t((m_busy ? 0x80 : 0) | (m_cardToggle << 1));
}

void VirtualBase::emitReport(ByteVector report)
{
    report.resize(ReportSize, 0);
    // Only bit 6 of the caller's byte 0 survives, the refusal flag set in OutputReport; the rest
    // of that byte is always the current status.
    report[0] = uint8_t((report[0] & 0x40) | statusByte());
    emit InputReport(QByteArray(reinterpret_cast<const char *>(report.data()), int(report.size())));
}

// Line noise or a cut report, as a fault leaves it.
void VirtualBase::emitAnswer(const Answer &answer)
{
    if (answer.Damage == Answer::None) {
        emitReport(answer.Bytes);
        return;
    }
    QByteArray bytes(ReportSize, '\0');
    // A bad reply is 24 random bytes from the seeded generator with no status applied; a short one
    // gets its status first and then keeps only its first 6 bytes.
    if (answer.Damage == Answer::Bad) {
        for (char &c : bytes)
            c = char(m_random());
    } else {
        ByteVector r = answer.Bytes;
        r.resize(ReportSize, 0);
        r[0] = uint8_t((r[0] & 0x40) | statusByte());
        bytes = QByteArray(reinterpret_cast<const char *>(r.data()), kShortReplyLength);
    }
    emit InputReport(bytes);
}

void VirtualBase::emitStatus()
{
    emitReport(ByteVector(ReportSize, 0));
}

ByteVector VirtualBase::reply(uint8_t code) const
{
    // Data goes into bytes 2 to 9 after the code in byte 1, leaving byte 0 for the status.
    ByteVector r(ReportSize, 0);
    r[1] = code;
    r[10] = kReplyMark;
    return r;
}

void VirtualBase::goBusy(int ms, QList<Answer> held)
{
    m_busy = true;
    // Answers of a spell started while another runs are added to those already held, and all leave
    // together when the restarted timer fires.
    m_held += held;
    m_busyTimer.start(ms);
    // The busy report goes out on the next turn of the event loop, after the host's write returns,
    // and is skipped if the spell has already ended by then.
    QTimer::singleShot(0, this, [this] {
        if (m_busy)
            emitStatus();
    });
}

void VirtualBase::emitLater(QList<Answer> answers)
{
    // The lambda captures answers by value because it runs after this call has returned.
    QTimer::singleShot(0, this, [this, answers] {
        for (const Answer &a : answers)
            emitAnswer(a);
    });
}

void VirtualBase::SendCardData(uint64_t number, bool badBattery)
{
    m_cardToggle ^= 1;
    ByteVector r(ReportSize, 0);
    // The 40-bit number goes little-endian into bytes 1 to 5: 0x0102030405 gives 05 04 03 02 01,
    // and bits above 40 are dropped.
    for (int i = 0; i < 5; ++i)
        r[1 + i] = uint8_t(number >> (8 * i));
    r[6] = badBattery ? 0x80 : 0;
    emitReport(r);
}

// ---------------------------------------------------------------- frames

bool VirtualBase::strikes(int at, const char *what)
{
    // -1 never matches, because m_requests is at least 1 once a frame has been counted.
    if (at != m_requests)
        return false;
    emit FaultStruck(QLatin1String(what), m_requests);
    return true;
}

void VirtualBase::OutputReport(const QByteArray &report)
{
    // Byte 0 of the written report is the report ID and is dropped, and min keeps an empty report
    // from reaching past its end; the padding lets frame[0] to frame[2] be read on any input.
    ByteVector frame(report.begin() + std::min<qsizetype>(1, report.size()), report.end());
    frame.resize(ReportSize, 0);
    m_received.append(frame);
    ++m_requests;
    // Unplug is checked before silence. With UnplugAfterRequests 3, requests 1 to 3 are served and
    // request 4 unplugs; strikes is given N + 1 so the signal fires only on that first request
    // past the limit.
    if (m_faults.UnplugAfterRequests >= 0 && m_requests > m_faults.UnplugAfterRequests) {
        strikes(m_faults.UnplugAfterRequests + 1, "unplug");
        SimBus::Instance().Unplug(this);
        return;
    }
    if (m_faults.SilentAfterRequests >= 0 && m_requests > m_faults.SilentAfterRequests) {
        strikes(m_faults.SilentAfterRequests + 1, "silent");
        return;
    }
    if (m_faults.Silent)
        return;
    // Frames of kind 0x11 or 0x12 carry a bus command; frames of kind 0x01 set the addressing.
    const bool bus = frame[0] == 0x11 || frame[0] == 0x12;
    if (strikes(m_faults.RefuseAtRequest, "refuse") || (bus && m_faults.RefuseNext > 0)) {
        // A frame refused by RefuseAtRequest does not use up one of the RefuseNext refusals.
        if (bus && m_faults.RefuseNext > 0 && m_faults.RefuseAtRequest != m_requests)
            --m_faults.RefuseNext;
        ByteVector refusal(ReportSize, 0);
        // Only bit 6 is set; emitReport keeps it and adds the status.
        refusal[0] = 0x40;
        emitLater({Answer{refusal}});
        return;
    }
    // Each remaining fault check runs on every frame, so each one that matches emits FaultStruck;
    // when bad and short hit the same request, short wins.
    const bool error = strikes(m_faults.ErrorAtRequest, "error");
    Answer::Harm damage = Answer::None;
    if (strikes(m_faults.BadReplyAtRequest, "bad reply"))
        damage = Answer::Bad;
    if (strikes(m_faults.ShortReplyAtRequest, "short reply"))
        damage = Answer::Short;
    int busyMs = strikes(m_faults.BusyAtRequest, "busy") ? m_faults.BusyAtRequestMs : 0;

    QList<Answer> answers;
    // An error on an address frame leaves the addressing unchanged; on a bus frame the command
    // still reaches handleBusCommand, which answers with the error mark without relaying.
    if (error && !bus) {
        // Not carried out: only the status answers.
    } else if (frame[0] == 0x01 && frame[1] == 0x06) {
        // Any non-zero byte turns on common addressing, under which every module in reach takes
        // bus commands.
        m_commonAddress = frame[2] != 0;
    } else if (frame[0] == 0x01 && frame[1] == 0x01) {
        // Five bytes from frame[2] on, least significant first; addressed compares them with
        // Address << 8, so the module at 0x123456 is reached by 00 56 34 12 00.
        m_address = 0;
        for (int i = 4; i >= 0; --i)
            m_address = (m_address << 8) | frame[2 + i];
    } else if (bus) {
        // frame[1] gives the command length, capped at the 22 bytes that follow it in the 24-byte
        // frame.
        const int n = std::min<int>(frame[1], ReportSize - 2);
        int workMs = 0;
        answers = handleBusCommand(ByteVector(frame.begin() + 2, frame.begin() + 2 + n), error, &workMs);
        // Busy while the command travels to the module and its answer back.
        busyMs = std::max({busyMs, RelayMs + workMs, m_faults.BusyMs});
        // handleBusCommand has already counted this write in m_writes, so with BusyAfterWrites 5
        // it is the fifth acknowledged write that sets up the two spells.
        if (frame[2] == 0x14 && m_writes == m_faults.BusyAfterWrites && m_faults.BusyAfterWritesMs > 0) {
            // A short spell that the write itself waits out, a free report with its answer, then
            // the long one, which the next write of the loader finds.
            m_nextSpells = {m_faults.BusyAfterWritesMs};
            busyMs = std::max(busyMs, kLeadingSpellMs);
        }
    }
    // A frame with nothing to say still gets one all-zero answer, which emitReport turns into a
    // bare status report.
    if (answers.isEmpty())
        answers << Answer{ByteVector(ReportSize, 0)};
    // Harm is ordered None, Bad, Short, so a base fault and a damaged module answer combine to the
    // later of the two, on the first answer only.
    answers.first().Damage = std::max(answers.first().Damage, damage);
    // With RelayMs at its default of 20, every bus frame goes busy; only a total of 0 ms sends the
    // answers straight through emitLater.
    if (busyMs > 0)
        goBusy(busyMs, answers);
    else
        emitLater(answers);
}

QList<VirtualBase::Reach *> VirtualBase::addressed()
{
    QList<Reach *> list;
    for (Reach &r : m_modules)
        if (m_commonAddress || (uint64_t(r.Address) << 8) == m_address)
            list << &r;
    return list;
}

// Each addressed module gets the command as a request of its own; what it answers, or fails to,
// decides the base's answer. A module that does not answer leaves the base with nothing to say.
QList<VirtualBase::Answer> VirtualBase::handleBusCommand(const ByteVector &command, bool error, int *workMs)
{
    QList<Answer> answers;
    // An empty command reads as code 0.
    const uint8_t code = command.empty() ? 0 : command[0];
    if (error) {
        ByteVector a = reply(code);
        a[10] = kErrorMark;
        return {Answer{a}};
    }
    // arg reads 0 past the end, so a list request without its page byte asks for page 0.
    auto arg = [&command](size_t i) { return i < command.size() ? command[i] : uint8_t(0); };
    for (Reach *r : addressed()) {
        VirtualModule &module = *r->Module;
        // A module out of reach for pings is never relayed to, so its request count does not grow;
        // when it is addressed alone the base falls silent, and under common addressing it is
        // skipped.
        if (code == 0x30 && !r->AnswersPings) {
            if (!m_commonAddress)
                break;
            continue;
        }
        // Relay counts a request at the module and applies its faults; the longest busy time among
        // the modules becomes the base's work time.
        const RelayedReply got = module.Relay(command);
        *workMs = std::max(*workMs, got.BusyMs);
        const ModuleProfile &p = module.Profile();
        ByteVector a;
        // A module that says nothing ends the loop when it is addressed alone, leaving the list
        // empty, and OutputReport then sends a bare status.
        if (got.What == RelayedReply::Nothing) {
            if (!m_commonAddress)
                break;
            continue;
        }
        if (got.Refused) {
            a = reply(code);
            a[10] = kErrorMark;
        } else {
            switch (code) {
            // The ping answer gives the module's 24-bit address little-endian in bytes 2 to 4 and
            // its version in bytes 6 and 7.
            case 0x30:
                a = reply(0x30);
                a[2] = uint8_t(r->Address);
                a[3] = uint8_t(r->Address >> 8);
                a[4] = uint8_t(r->Address >> 16);
                a[6] = r->Major;
                a[7] = r->Minor;
                break;
            case 0x31:
                a = reply(0x31);
                // Byte 5 takes bits 16 to 19 of ZoneStatus in its upper nibble: 0x030201 gives 01
                // 02 30.
                a[3] = uint8_t(p.ZoneStatus);
                a[4] = uint8_t(p.ZoneStatus >> 8);
                a[5] = uint8_t((p.ZoneStatus >> 16) << 4);
                break;
            case 0x3E: {
                // Zero entries are left out. Byte 2 holds the remaining count and byte 3 the page,
                // and bytes 4 to 9 hold six function numbers from page × 6 on, so page 1 gives
                // entries 6 to 11, with zeros past the end.
                ByteVector list;
                for (uint8_t fn : p.FunctionList)
                    if (fn != 0)
                        list.push_back(fn);
                a = reply(0x3E);
                a[2] = uint8_t(list.size());
                a[3] = arg(1);
                for (int k = 0; k < kPageSize; ++k) {
                    const size_t at = size_t(arg(1)) * kPageSize + k;
                    if (at < list.size())
                        a[4 + k] = list[at];
                }
                break;
            }
            default:
                // Everything else is the module's own bus command; the base passes its answer on.
                if (!got.Reply) {
                    // Function writes are acknowledged; a PIN or a car leaves only the status.
                    if (code == 0x14) {
                        // The acknowledgement carries 0x3F and the code in bytes 1 and 2; only
                        // these acknowledged writes count toward BusyAfterWrites.
                        a = ByteVector{0x00, 0x3F, code};
                        ++m_writes;
                    }
                    break;
                }
                a = reply(got.Reply->Code);
                // Up to eight data bytes follow the code; the module's mark is passed on only when
                // it is the error mark, and any other mark, such as a page number, becomes
                // kReplyMark.
                for (int k = 0; k < 8 && k < int(got.Reply->Data.size()); ++k)
                    a[2 + k] = got.Reply->Data[k];
                if (got.Reply->Mark == kErrorMark)
                    a[10] = kErrorMark;
                break;
            }
        }
        // An empty answer stands for a bare status report.
        if (a.empty())
            a = ByteVector(ReportSize, 0);
        // A damaged module answer becomes the same damage on the base's report.
        answers << Answer{a, got.What == RelayedReply::Bad     ? Answer::Bad
                             : got.What == RelayedReply::Short ? Answer::Short
                                                               : Answer::None};
        if (!m_commonAddress)
            break; // one module holds an address
    }
    return answers;
}
