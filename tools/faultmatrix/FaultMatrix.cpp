/*
 * Drives a fault matrix: each point pairs a fault kind from a fixed table with a read or a write
 * and the request number at which the fault is switched on, runs the tool against a simulated
 * module or base built from a JSON profile, and judges what happened. StartPoint writes the
 * profile and starts the simulation, WatchStrike records when the device reports the fault
 * striking, RunPoint runs the tool and fills a PointResult, and Judge turns that into a Verdict.
 * Results round-trip through JSON, and SaveSourceTemplate produces the template that write points
 * apply.
 */
#include "FaultMatrix.h"

#include "ConsoleDialogs.h"
#include "MessageNumbers.h"
#include "ModuleSession.h"
#include "RzTool.h"
#include "Simulation.h"
#include "VirtualBase.h"
#include "VirtualModule.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <cstdio>
#include <iterator>

namespace FaultMatrix {

const QList<FaultKind> &Kinds()
{
    // Columns as in the header row. An offset of -1 sets the after-requests switches to one less
    // than the point's position (see Switches); a limit of 0 means Judge checks no time; kinds
    // with no switch at request but a fixed switch are active for the whole run. The write column
    // is set only for the keeps-old-value kinds.
    static const QList<FaultKind> kinds = {
        // name                  link          device                    switch at request      offset  fixed switch       value  expect            limit                          write  CI
        {"none-direct",          Link::Direct, Target::Module,           nullptr,               0,      nullptr,           0,     Expect::Complete, 0,                             false, true},
        {"module-silent",        Link::Direct, Target::Module,           "silentAfterRequests", -1,     nullptr,           0,     Expect::Either,   ModuleFaultLimitMs,            false, true},
        {"module-unplug",        Link::Direct, Target::Module,           "unplugAfterRequests", -1,     nullptr,           0,     Expect::Either,   UnplugLimitMs,                 false, true},
        {"module-refuse",        Link::Direct, Target::Module,           "refuseAtRequest",     0,      nullptr,           0,     Expect::Either,   ModuleFaultLimitMs,            false, true},
        {"module-busy-1500",     Link::Direct, Target::Module,           "busyAtRequest",       0,      "busyAtRequestMs", 1500,  Expect::Either,   1500 + ModuleFaultLimitMs,     false, true},
        {"module-busy-7000",     Link::Direct, Target::Module,           "busyAtRequest",       0,      "busyAtRequestMs", 7000,  Expect::Either,   ModuleFaultLimitMs,            false, true},
        {"module-bad-reply",     Link::Direct, Target::Module,           "badReplyAtRequest",   0,      nullptr,           0,     Expect::Either,   ModuleFaultLimitMs,            false, true},
        {"module-short-reply",   Link::Direct, Target::Module,           "shortReplyAtRequest", 0,      nullptr,           0,     Expect::Either,   ModuleFaultLimitMs,            false, true},
        {"module-own-messages",  Link::Direct, Target::Module,           "messagesAtRequest",   0,      nullptr,           0,     Expect::Either,   ModuleFaultLimitMs,            false, true},
        {"module-keeps-value",   Link::Direct, Target::Module,           nullptr,               0,      "keepsOldValue",   0x13,  Expect::Either,   0,                             true,  true},
        {"none-base",            Link::Base,   Target::Base,             nullptr,               0,      nullptr,           0,     Expect::Complete, 0,                             false, true},
        {"base-silent",          Link::Base,   Target::Base,             "silentAfterRequests", -1,     nullptr,           0,     Expect::Either,   BaseFaultLimitMs,              false, true},
        {"base-unplug",          Link::Base,   Target::Base,             "unplugAfterRequests", -1,     nullptr,           0,     Expect::Either,   UnplugLimitMs,                 false, true},
        {"base-refuse",          Link::Base,   Target::Base,             "refuseAtRequest",     0,      nullptr,           0,     Expect::Either,   BaseFaultLimitMs,              false, true},
        {"base-error",           Link::Base,   Target::Base,             "errorAtRequest",      0,      nullptr,           0,     Expect::Either,   BaseFaultLimitMs,              false, true},
        {"base-busy-1000",       Link::Base,   Target::Base,             "busyAtRequest",       0,      "busyAtRequestMs", 1000,  Expect::Either,   1000 + BaseFaultLimitMs,       false, false},
        {"base-busy-3500",       Link::Base,   Target::Base,             "busyAtRequest",       0,      "busyAtRequestMs", 3500,  Expect::Either,   BaseFaultLimitMs,              false, true},
        {"base-bad-reply",       Link::Base,   Target::Base,             "badReplyAtRequest",   0,      nullptr,           0,     Expect::Either,   BaseFaultLimitMs,              false, true},
        {"base-short-reply",     Link::Base,   Target::Base,             "shortReplyAtRequest", 0,      nullptr,           0,     Expect::Either,   BaseFaultLimitMs,              false, true},
        {"base-busy-each-900",   Link::Base,   Target::Base,             nullptr,               0,      "busyMs",          900,   Expect::Complete, 0,                             false, false},
        {"base-busy-each-1100",  Link::Base,   Target::Base,             nullptr,               0,      "busyMs",          1100,  Expect::Complete, 0,                             false, false},
        {"base-busy-each-3500",  Link::Base,   Target::Base,             nullptr,               0,      "busyMs",          3500,  Expect::Either,   BaseFaultLimitMs,              false, true},
        {"behind-silent",        Link::Base,   Target::ModuleBehindBase, "silentAfterRequests", -1,     nullptr,           0,     Expect::Either,   BaseFaultLimitMs,              false, true},
        {"behind-refuse",        Link::Base,   Target::ModuleBehindBase, "refuseAtRequest",     0,      nullptr,           0,     Expect::Either,   BaseFaultLimitMs,              false, true},
        {"behind-busy-1500",     Link::Base,   Target::ModuleBehindBase, "busyAtRequest",       0,      "busyAtRequestMs", 1500,  Expect::Either,   1500 + BaseFaultLimitMs,       false, false},
        {"behind-bad-reply",     Link::Base,   Target::ModuleBehindBase, "badReplyAtRequest",   0,      nullptr,           0,     Expect::Either,   BaseFaultLimitMs,              false, true},
        {"behind-keeps-value",   Link::Base,   Target::ModuleBehindBase, nullptr,               0,      "keepsOldValue",   0x13,  Expect::Either,   0,                             true,  true},
    };
    return kinds;
}

const FaultKind *KindNamed(const QString &name)
{
    // Linear search by exact name; the returned pointer refers into the static table and stays
    // valid for the program's life. Unknown names give nullptr.
    for (const FaultKind &k : Kinds())
        if (name == QLatin1String(k.Name))
            return &k;
    return nullptr;
}

QString Point::Id() const
{
    // Gives kind:op:position, for example module-busy-1500:write:3; Parse reads the same form
    // back.
    return Kind + (Op == Operation::Read ? ":read:" : ":write:") + QString::number(Position);
}

bool Point::Parse(const QString &id, Point &point)
{
    const QStringList parts = id.split(u':');
    bool ok = false;
    // No kind name contains a colon, so a well-formed id always splits into exactly three parts.
    if (parts.size() != 3 || !KindNamed(parts[0]) || (parts[1] != "read" && parts[1] != "write"))
        return false;
    point.Kind = parts[0];
    point.Op = parts[1] == "read" ? Operation::Read : Operation::Write;
    // Kind and Op are already stored when the position fails, so a false return can leave point
    // partly filled. Position 0 is accepted and, in StartPoint, runs switch-at-request kinds with
    // no fault at all.
    point.Position = parts[2].toInt(&ok);
    return ok && point.Position >= 0;
}

QJsonObject PointResult::ToJson() const
{
    // These keys must match the ones FromJson reads.
    return {{"hang", Hang},         {"exit", Exit},        {"totalMs", TotalMs},   {"afterFaultMs", AfterFaultMs},
            {"dataOk", DataOk},     {"message", Message},  {"requests", Requests}, {"moduleRequests", ModuleRequests},
            {"saysDisconnected", SaysDisconnected}, {"namesCause", NamesCause},
            {"readStartRequests", ReadStartRequests}, {"readStartModuleRequests", ReadStartModuleRequests}};
}

PointResult PointResult::FromJson(const QJsonObject &json)
{
    PointResult r;
    r.Hang = json["hang"].toBool();
    // A missing exit reads as -1 rather than 0, and a missing afterFaultMs as -1, the value
    // RunPoint and Judge use for a fault that never struck; other fields fall back to false, zero
    // or empty.
    r.Exit = json["exit"].toInt(-1);
    r.TotalMs = json["totalMs"].toInteger();
    r.AfterFaultMs = json["afterFaultMs"].toInteger(-1);
    r.DataOk = json["dataOk"].toBool();
    r.Message = json["message"].toString();
    r.Requests = json["requests"].toInt();
    r.ModuleRequests = json["moduleRequests"].toInt();
    r.SaysDisconnected = json["saysDisconnected"].toBool();
    r.NamesCause = json["namesCause"].toBool();
    r.ReadStartRequests = json["readStartRequests"].toInt();
    r.ReadStartModuleRequests = json["readStartModuleRequests"].toInt();
    return r;
}

Verdict Judge(const FaultKind &kind, const PointResult &r)
{
    // The checks run in order: a hang outranks everything, a successful exit is judged only on its
    // data, and the timing and wording checks below apply only to failures of kinds allowed to
    // fail.
    if (r.Hang)
        return Verdict::Hang;
    if (r.Exit == ExitOk)
        return r.DataOk ? Verdict::Completed : Verdict::FalseSuccess;
    if (kind.Outcome == Expect::Complete)
        return Verdict::FailedShouldComplete;
    // A failure before the fault struck is held to the limit from the start.
    const qint64 took = r.AfterFaultMs >= 0 ? r.AfterFaultMs : r.TotalMs;
    // Example: module-busy-1500 allows 1500 + ModuleFaultLimitMs, counted from the strike; kinds
    // with a limit of 0 skip this check.
    if (kind.LimitMs > 0 && took > kind.LimitMs)
        return Verdict::FailedLate;
    // A device pulled out is told as such, not as a reading that failed on its own.
    const bool unplug = kind.AtRequest && QLatin1String(kind.AtRequest) == QLatin1String("unplugAfterRequests");
    // Only an unplug that did strike must say disconnected; a failure before it falls through to
    // the cause check.
    if (unplug && r.AfterFaultMs >= 0 && !r.SaysDisconnected)
        return Verdict::FailedUnsaid;
    return r.NamesCause ? Verdict::FailedInTime : Verdict::FailedUnclear;
}

bool FailsTheRun(Verdict v)
{
    // Completed, FailedInTime and FailedShouldComplete leave the run passing; every other verdict
    // fails it.
    return v == Verdict::Hang || v == Verdict::FalseSuccess || v == Verdict::FailedUnsaid || v == Verdict::FailedLate
           || v == Verdict::FailedUnclear;
}

bool NamesCause(const QString &err)
{
    // Each listed message's text up to its first % placeholder is the fixed wording searched for,
    // case-insensitively; an empty prefix is skipped so a message that starts with a placeholder
    // cannot match every error.
    for (int n : {int(CauseSilentMessage), int(CauseBusyMessage), int(CauseRefusedMessage), int(CauseGarbledMessage),
                  int(CauseDisconnectedMessage), int(CauseOwnMessageMessage), int(CauseBaseSilentMessage),
                  int(CauseBaseBusyMessage), int(ModuleDisconnectedMessage), int(CheckDiffersMessage)}) {
        const QString words = ToolMessage(n).section(u'%', 0, 0).trimmed();
        if (!words.isEmpty() && err.contains(words, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString VerdictName(Verdict v)
{
    switch (v) {
    case Verdict::Completed: return QStringLiteral("completed");
    case Verdict::FailedInTime: return QStringLiteral("failed in time");
    case Verdict::FailedLate: return QStringLiteral("failed late");
    case Verdict::FailedShouldComplete: return QStringLiteral("failed, should complete");
    case Verdict::FailedUnsaid: return QStringLiteral("failed without saying disconnected");
    case Verdict::FailedUnclear: return QStringLiteral("failed without naming the cause");
    case Verdict::Hang: return QStringLiteral("HANG");
    case Verdict::FalseSuccess: return QStringLiteral("FALSE SUCCESS");
    }
    // Reached only for a value outside the enumerators, which gets an empty name.
    return QString();
}

QList<int> Spread(int first, int last, int count)
{
    // Picks up to count evenly spaced positions from first to last inclusive, each rounded to the
    // nearest integer. Example: Spread(0, 10, 3) gives 0, 5, 10; Spread(0, 1, 4) computes 0, 0, 1,
    // 1 and keeps 0, 1. A reversed range or a non-positive count gives an empty list.
    QList<int> out;
    if (last < first || count <= 0)
        return out;
    // A single position is the midpoint, for example 5 for 0..10.
    if (count == 1)
        return {first + (last - first) / 2};
    for (int i = 0; i < count; ++i) {
        // The product is taken in qint64 so a wide range times i cannot overflow int; adding
        // (count - 1) / 2 before dividing rounds to nearest.
        const int p = first + int((qint64(last - first) * i + (count - 1) / 2) / (count - 1));
        // p never decreases as i grows, so comparing with the last kept value removes every
        // duplicate.
        if (out.isEmpty() || out.last() != p)
            out << p;
    }
    return out;
}

// ---------------------------------------------------------------- the module and its profile

QList<QPair<int, int>> ExpectedReading();

namespace {

// A small module, so that a busy base's paced reading stays within a minute or two: PIN and car
// functions, 16 settings, the car-related functions.
const int kFunctions[] = {0x01, 0x02, 0x03, 0x04, 0x06, 0x07, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17,
                          0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F, 0x57, 0x59, 0x82, 0x83, 0x84};
// Function given 0 before the write and 1 after it, instead of an index-based value.
constexpr int kEndMarkFn = 0x11;

// The module before the write, and the values the template writes (every one differs).
int Value(int index, bool written)
{
    // index must lie within kFunctions. Example: index 6 (fn 0x10) is 26 before the write and 66
    // after; fn 0x03 stays 3 either way.
    const int fn = kFunctions[index];
    if (fn == kEndMarkFn || fn == 0x59)
        return written ? 1 : 0;   // 0x59 := 2 would be the reset-car command
    if (fn < 0x10)
        return fn;                // not written by a write-all without PIN
    return (written ? 60 : 20) + index;
}

QJsonObject ModuleEntry(bool written, const QJsonObject &faults)
{
    // The programs and fn57 lists built here are the same numbers ReadIsRight expects back, so the
    // two must change together.
    QJsonArray functions;
    for (int i = 0; i < int(std::size(kFunctions)); ++i)
        functions.append(QJsonObject{{"fn", kFunctions[i]}, {"value", Value(i, written)}});
    QJsonArray programs;
    for (int i = 0; i < 5; ++i)
        programs.append(QJsonArray{12 + i, 1 + i});
    return {{"product", "RZ4M v6.05"},
            {"serial", "RZ4M-0001234"},
            {"functions", functions},
            {"programs", programs},
            {"fn57", QJsonArray{0, 1, 2, 3, 4, 5, 6, 7}},
            {"engineStart", QJsonObject{{"periodic", true}, {"periodicRunMin", 15}, {"periodHours", 6}}},
            {"messages", QJsonArray{QJsonObject{{"code", "0x81"}, {"text", "internet"}}}},
            {"monitoring", true},
            {"trace", QJsonArray{QJsonObject{{"dir", "out"}, {"text", "AT+CSQ\r"}},
                                 QJsonObject{{"dir", "in"}, {"text", "+CSQ: 21,0\r\n"}}}},
            {"faults", faults}};
}

QByteArray Profile(Link via, const QJsonObject &moduleFaults, const QJsonObject &baseFaults, bool written = false)
{
    // A direct link puts the module at the top level and ignores baseFaults; a base link leaves
    // the top-level list empty, hangs the module under the base with an address, a version and
    // monitoring off, and gives the base its own faults.
    QJsonObject root;
    if (via == Link::Direct) {
        root["modules"] = QJsonArray{ModuleEntry(written, moduleFaults)};
    } else {
        QJsonObject reach = ModuleEntry(written, moduleFaults);
        reach["address"] = 0x123456;
        reach["major"] = 6;
        reach["minor"] = 5;
        reach["monitoring"] = false;
        root["modules"] = QJsonArray{};
        root["base"] = QJsonObject{{"product", "RZ4M Base"}, {"serial", "HF-000017"},
                                   {"modules", QJsonArray{reach}}, {"faults", baseFaults}};
    }
    return QJsonDocument(root).toJson();
}

QJsonObject Switches(const FaultKind &kind, int position)
{
    // Example: silentAfterRequests with offset -1 at position 4 becomes 3; busyAtRequest at
    // position 2 stays 2 with busyAtRequestMs 1500 beside it; keepsOldValue is wrapped in an
    // array, here [0x13].
    QJsonObject faults;
    if (kind.AtRequest)
        faults[QLatin1String(kind.AtRequest)] = position + kind.Offset;
    if (kind.FixedKey) {
        if (QLatin1String(kind.FixedKey) == QLatin1String("keepsOldValue"))
            faults[QLatin1String(kind.FixedKey)] = QJsonArray{kind.FixedValue};
        else
            faults[QLatin1String(kind.FixedKey)] = kind.FixedValue;
    }
    return faults;
}

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    // Truncates any existing file; true only when it opened and every byte was written.
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// What `read --json` printed is the target module, function by function.
bool ReadIsRight(const QString &out)
{
    // Output that is not a JSON object parses to an empty object, leaving got empty so the check
    // fails. Entries with function 0 or 0xFF are skipped, the arrays are paired up to the shorter
    // one, and the list comparison is order-sensitive, so functions must come back in kFunctions
    // order.
    const QJsonObject d = QJsonDocument::fromJson(out.toUtf8()).object();
    const QJsonArray fn = d["fn"].toArray(), value = d["value"].toArray();
    QList<QPair<int, int>> got, want;
    for (int i = 0; i < fn.size() && i < value.size(); ++i)
        if (fn[i].toInt() != 0 && fn[i].toInt() != 0xFF)
            got << qMakePair(fn[i].toInt(), value[i].toInt());
    want = ExpectedReading();
    QJsonArray programs;
    for (int i = 0; i < 5; ++i)
        programs.append(QJsonArray{12 + i, 1 + i});
    return got == want && d["programs"].toArray() == programs
           && d["fn57Values"].toArray() == (QJsonArray{0, 1, 2, 3, 4, 5, 6, 7});
}

} // namespace

QList<QPair<int, int>> ExpectedReading()
{
    // Values before the write, in kFunctions order, as ReadIsRight compares them.
    QList<QPair<int, int>> want;
    for (int i = 0; i < int(std::size(kFunctions)); ++i)
        want << qMakePair(kFunctions[i], Value(i, false));
    return want;
}

bool WriteIsRight(const VirtualModule &module)
{
    for (int i = 0; i < int(std::size(kFunctions)); ++i) {
        const int fn = kFunctions[i];
        // After a write, 0x57 must be 1, 0x82 to 0x84 must be 2, 0x06 and 0x07 must be 0xFF, and
        // the rest must hold the written values from Value; 0x01 to 0x04 are not checked.
        const int want = fn == 0x57 ? 1 : (fn >= 0x82 && fn <= 0x84) ? 2 : fn == 0x06 || fn == 0x07 ? 0xFF
                                                                                                  : Value(i, true);
        if ((fn >= 0x10 || fn == 0x06 || fn == 0x07) && module.FunctionValue(quint8(fn)) != want)
            return false;
    }
    return true;
}

bool SaveSourceTemplate(const QString &path, QString *error)
{
    // The profile sits beside the template as source.json and carries the written values with no
    // faults, so a template saved from it differs from the module every point starts with.
    const QString profile = QFileInfo(path).dir().filePath(QStringLiteral("source.json"));
    if (!WriteFile(profile, Profile(Link::Direct, {}, {}, true))) {
        *error = QStringLiteral("cannot write ") + profile;
        return false;
    }
    if (!StartSimulation(profile, error))
        return false;
    bool saved = false;
    {
        // The dialogs and session are scoped so they are destroyed before StopSimulation is
        // called.
        ConsoleDialogs dialogs;
        ModuleSession session(dialogs);
        saved = session.ConnectAndRead(error) && session.SaveTemplate(path, error);
    }
    // Called whether or not reading and saving succeeded.
    StopSimulation();
    return saved;
}

bool StartPoint(const Point &point, const QString &dir, PointDevices &devices, QString *error)
{
    // Requires point.Kind to name a kind in the table, as Parse ensures, since the result of
    // KindNamed is dereferenced.
    const FaultKind &kind = *KindNamed(point.Kind);
    // Position 0 of a switch-at-request kind runs with no faults at all; kinds without such a
    // switch always get their fixed switch.
    const QJsonObject faults = point.Position > 0 || !kind.AtRequest ? Switches(kind, point.Position) : QJsonObject{};
    const QJsonObject none;
    const QString profile = QDir(dir).filePath(QStringLiteral("profile.json"));
    // Base kinds put the switches on the base; Module and ModuleBehindBase kinds put them on the
    // module entry, which on a base link sits under the base.
    if (!WriteFile(profile, Profile(kind.Via, kind.Device == Target::Base ? none : faults,
                                    kind.Device == Target::Base ? faults : none))) {
        *error = QStringLiteral("cannot write ") + profile;
        return false;
    }
    if (!StartSimulation(profile, error))
        return false;
    Simulation &sim = CurrentSimulation();
    // The base is the first other device when it is a VirtualBase; the module is then the base's
    // first module, otherwise the simulation's first top-level module. False when neither yields a
    // module.
    devices.Base = sim.OtherDevices.isEmpty() ? nullptr : qobject_cast<VirtualBase *>(sim.OtherDevices[0]);
    devices.Module = devices.Base ? devices.Base->Modules()[0].Module.get() : sim.Modules.value(0);
    return devices.Module != nullptr;
}

void WatchStrike(const Point &point, const PointDevices &devices, const QElapsedTimer &clock,
                 std::atomic<qint64> &struckAt)
{
    const FaultKind &kind = *KindNamed(point.Kind);
    // The lambda captures clock and struckAt by reference and stays connected to the device, so
    // both must outlive the devices; RunPoint keeps them until StopSimulation.
    struckAt = -1;
    const auto struck = [&struckAt, &clock] {
        // Only the first strike is recorded. RunPoint starts clock only after this call, just
        // before the tool runs.
        if (struckAt < 0)
            struckAt = clock.elapsed();
    };
    if (kind.Device == Target::Base)
        QObject::connect(devices.Base, &VirtualBase::FaultStruck, struck);
    else
        QObject::connect(devices.Module, &VirtualModule::FaultStruck, struck);
    // A switch for the whole run strikes at once.
    if (!kind.AtRequest && kind.FixedKey)
        struckAt = 0;
}

PointResult RunPoint(const Point &point, const QString &templatePath, const QString &dir,
                     std::atomic<qint64> *struckAtMs)
{
    PointResult result;
    // A data folder of its own: the tool's backups, history and settings stay out of the user's
    // folders, and another point's unwritten settings are not offered.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir));
    PointDevices devices;
    QString error;
    if (!StartPoint(point, dir, devices, &error)) {
        result.Message = QStringLiteral("cannot start the simulation: ") + error;
        return result;
    }
    VirtualBase *base = devices.Base;
    VirtualModule *module = devices.Module;
    QElapsedTimer clock;
    // struckAtMs must not be null; WatchStrike resets it to -1 before the run.
    std::atomic<qint64> &struckAt = *struckAtMs;
    WatchStrike(point, devices, clock, struckAt);

    const QStringList args = point.Op == Operation::Read ? QStringList{"read", "--json"}
                                                         : QStringList{"write", templatePath};
    // The clock starts just before the tool, so TotalMs and the strike time share one origin.
    // Example: a run of 5200 ms with the strike at 1200 ms gives AfterFaultMs 4000; a fault that
    // never struck gives -1.
    clock.start();
    const CapturedRun run = RunToolCaptured(args);
    result.TotalMs = clock.elapsed();
    result.AfterFaultMs = struckAt >= 0 ? result.TotalMs - struckAt : -1;
    result.Exit = run.code;
    // For a point run by hand; the driver discards it.
    fprintf(stderr, "%s%s", qPrintable(run.out), qPrintable(run.err));
    // Defaults to the first line of stderr, replaced below by the first line that names a cause.
    result.Message = run.err.trimmed().section(u'\n', 0, 0);
    result.SaysDisconnected = run.err.contains(ToolMessage(ModuleDisconnectedMessage));
    result.NamesCause = NamesCause(run.err);
    // The first line that says what happened, for the table's details.
    for (const QString &line : run.err.split(u'\n'))
        if (NamesCause(line)) {
            result.Message = line.trimmed();
            break;
        }
    // Through a base, Requests counts the base's requests and ModuleRequests the module's; on a
    // direct link both count the module.
    result.Requests = base ? base->RequestCount() : module->RequestCount();
    result.ModuleRequests = module->RequestCount();
    // Data is checked only after a successful exit: a read against the JSON the tool printed, a
    // write against the module's values after the run.
    if (result.Exit == ExitOk)
        result.DataOk = point.Op == Operation::Read ? ReadIsRight(run.out) : WriteIsRight(*module);
    // Stopped only after the module's values and request counts have been read.
    StopSimulation();
    return result;
}

} // namespace FaultMatrix
