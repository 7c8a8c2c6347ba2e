// read and write: the loader's connect-time reading, template loading and write-all without a
// window, on the first module found (directly or through the programming base).
#include "Backups.h"
#include "LanguageEngine.h"
#include "MessageNumbers.h"
#include "ModuleRun.h"
#include "ModuleSession.h"
#include "ReadBackCheck.h"
#include "RzTool.h"
#include "Simulation.h"
#include "WritePlan.h"
#include "WritePreview.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <functional>
#include <utility>

using namespace ModuleRun;

namespace {

QJsonObject ReadJson(const ModuleSession &s)
{
    QJsonArray fn, value, programs, fn57;
    // fn and value are parallel arrays, where entry i of each belongs together. The JSON keeps
    // every entry, unlike the text output, which drops fn 0 and 0xFF.
    for (const TFnMapEntry &e : s.Trees.FnMap().Entries) {
        fn.append(int(e.Fn));
        value.append(int(e.Value));
    }
    for (const TRZ4GrPgr &p : s.Programs)
        programs.append(QJsonArray{int(p.Group), int(p.Subgroup)});
    for (uint8_t v : s.Fn57List)
        fn57.append(int(v));
    return QJsonObject{{"module", s.Identity()}, {"link", s.LinkName()}, {"fn", fn},
                       {"value", value},         {"programs", programs}, {"fn57Values", fn57}};
}

QString ReadText(const ModuleSession &s)
{
    QString out = "Module: " + s.Identity() + " (" + s.LinkName() + ")\nFunctions:\n";
    for (const TFnMapEntry &e : s.Trees.FnMap().Entries)
        if (e.Fn != 0 && e.Fn != 0xFF)
            out += "  " + SettingTexts::Number(e.Fn) + " = " + QString::number(e.Value) + '\n';
    QStringList programs, fn57;
    for (const TRZ4GrPgr &p : s.Programs)
        programs << QString::number(p.Group) + '/' + QString::number(p.Subgroup);
    for (uint8_t v : s.Fn57List)
        fn57 << QString::number(v);
    out += "Programs: " + programs.join(' ') + '\n';
    out += "FN57 values: " + fn57.join(' ') + '\n';
    return out;
}

} // namespace

QString TakeSimulationStateError()
{
    // std::exchange hands back the stored error and leaves an empty string in its place, so a
    // second call returns nothing until a new error is stored.
    return std::exchange(SimulationStateError(), QString());
}

int ReadCommand(const ToolArgs &args, ToolIo &io)
{
    SimulationScope sim;
    if (!Prepare(args, io, sim))
        return ExitRefused;
    Run run(args, io);
    QString error;
    // ConnectAndRead fills error on failure, and that text is what gets printed.
    if (!run.session->ConnectAndRead(&error)) {
        io.printError(error + '\n');
        return ExitRefused;
    }
    if (args.json)
        io.printJson(QJsonDocument(ReadJson(*run.session)));
    else
        io.print(ReadText(*run.session));
    return ExitOk;
}

namespace {

// Writes the plan, reads the module again and prints the check as the window shows it.
int WritePlanAndCheck(Run &run, const WritePlan &plan, ToolIo &io)
{
    ModuleSession &s = *run.session;
    QString error;
    // A false result covers both a failed write and a lost link. The checks below decide which
    // message to print.
    const bool readBack = s.WriteAndReadBack(plan, &error);
    // The write backed the module's settings up before it sent anything.
    if (!s.Flows.Backups.LastBackup.isEmpty())
        io.print(QStringLiteral("Backup of the module's settings: %1\n")
                     .arg(QDir::toNativeSeparators(s.Flows.Backups.LastBackup)));
    // A PIN the module may not get is left out; everything else is written all the same.
    for (const QString &refusal : s.PinRefusals)
        io.printError(refusal + '\n');
    if (!readBack) {
        // LostWhileWriting is tested before LinkLost. The session's own error text is printed only
        // when neither flag is set.
        if (s.LostWhileWriting || s.LinkLost)
            io.printError(WideMess(ModuleDisconnectedMessage) + '\n');
        if (s.LostWhileWriting)
            io.printError(QStringLiteral("The module was disconnected while writing: not every function may have "
                                         "been written, and nothing was read back\n"));
        else if (s.LinkLost)
            io.printError(QStringLiteral("The module was disconnected during the read-back after writing: the "
                                         "read-back is incomplete and nothing was compared\n"));
        else
            io.printError(error + '\n');
        if (!s.Flows.Backups.LastUnwritten.isEmpty())
            io.printError(QStringLiteral("The settings that were to be written are kept in %1\n")
                              .arg(QDir::toNativeSeparators(s.Flows.Backups.LastUnwritten)));
        return ExitRefused;
    }
    // The plan just written is compared with the settings read back afterwards. Log runs before
    // Passed is tested, so the check is logged whether it passes or not.
    const ReadBackCheck check(s.Flows.Writer.LastPlan, s.Trees.FnMap());
    check.Log();
    if (!check.Passed()) {
        io.printError(s.Identity() + " (" + s.LinkName() + "): " + check.Text(s.Trees));
        return ExitRefused;
    }
    // A check that passes still ends refused when a PIN was held back, so the exit code shows the
    // write was partial.
    if (!s.PinRefusals.isEmpty()) {
        io.printError(QStringLiteral("Wrote %1 settings to %2 without the PIN\n").arg(check.Compared).arg(s.Identity()));
        return ExitRefused;
    }
    io.print(s.Identity() + " (" + s.LinkName() + "): " + check.Text(s.Trees));
    return ExitOk;
}

// What the plan would change, as the window's change list lists it; nothing is sent.
void PrintChangeList(const ModuleSession &s, const WritePlan &plan, ToolIo &io)
{
    io.print(WritePreview(s.Trees, plan).Text());
    // When the PIN step belongs to another module, the line tells the user to run again with
    // --with-pin.
    if (plan.pinStep == WritePlan::PinStep::OtherModule)
        io.print(WideMess(AlsoWriteOtherPinMessage).arg(plan.sourceSerial) + ": --with-pin\n");
}

} // namespace

namespace {

// Reads the first module, makes the plan against that reading, and lists it (--dry-run) or
// writes and checks it.
int PlanCommand(const ToolArgs &args, ToolIo &io,
                const std::function<std::optional<WritePlan>(ModuleSession &, QString *)> &makePlan)
{
    SimulationScope sim;
    if (!Prepare(args, io, sim))
        return ExitRefused;
    Run run(args, io);
    ModuleSession &s = *run.session;
    QString error;
    std::optional<WritePlan> plan;
    // makePlan runs only after a successful read, because plans are made against that reading. If
    // the read fails, the plan stays empty and the read error is printed.
    if (s.ConnectAndRead(&error))
        plan = makePlan(s, &error);
    if (!plan) {
        io.printError(error + '\n');
        return ExitRefused;
    }
    // As in the window: a plan that changes nothing is not written.
    if (args.dryRun || WritePreview(s.Trees, *plan).NothingChanges()) {
        PrintChangeList(s, *plan, io);
        return ExitOk;
    }
    return WritePlanAndCheck(run, *plan, io);
}

} // namespace

int WriteCommand(const ToolArgs &args, ToolIo &io)
{
    // With --each, the whole command goes to the per-module loop instead of the single first
    // module.
    if (args.each)
        return WriteEachCommand(args, io);
    return PlanCommand(args, io, [&args](ModuleSession &s, QString *error) -> std::optional<WritePlan> {
        // A template that fails to load gives no plan, and its error text is printed by
        // PlanCommand.
        if (!s.LoadTemplate(args.positional[0], error))
            return std::nullopt;
        return s.Flows.Writer.SavePlan();
    });
}

int RestoreCommand(const ToolArgs &args, ToolIo &io)
{
    // The backup's name and contents are both checked before PlanCommand connects, so an unusable
    // file is refused without touching the module.
    LoadToolMessages();
    const QString path = args.positional[0];
    const std::optional<TBackupFile> file = Backups::Describe(path);
    if (!file) {
        io.printError(QStringLiteral("%1 is not named as a backup: SERIAL-yyyyMMdd-HHmmss[-n][-unwritten].tpl\n")
                          .arg(QDir::toNativeSeparators(path)));
        return ExitRefused;
    }
    QString problem;
    const std::optional<TFnMap> map = Backups::ReadFile(path, &problem);
    if (!map) {
        io.printError(problem + '\n');
        return ExitRefused;
    }
    return PlanCommand(args, io, [&](ModuleSession &s, QString *) -> std::optional<WritePlan> {
        // FilePlan receives the --with-pin choice, so the restore includes the PIN only when
        // asked.
        return s.Flows.Backups.FilePlan(*file, *map, args.withPin);
    });
}

int BackupsCommand(const ToolArgs &args, ToolIo &io)
{
    QList<TBackupFile> files = Backups::List(QString());
    // Newest first by OrderKey. stable_sort keeps the order from List for files with equal keys.
    std::stable_sort(files.begin(), files.end(),
                     [](const TBackupFile &a, const TBackupFile &b) { return a.OrderKey() > b.OrderKey(); });
    const auto kind = [](const TBackupFile &f) { return QString::fromLatin1(f.Unwritten ? "unwritten" : "backup"); };
    const auto state = [](const TBackupFile &f) { return QString::fromLatin1(f.Superseded ? "superseded" : "kept"); };
    // The time is printed as ISO text, the same in the JSON and in the text line.
    const auto time = [](const TBackupFile &f) { return f.When.toString(Qt::ISODate); };
    if (args.json) {
        QJsonArray list;
        for (const TBackupFile &f : files)
            list.append(QJsonObject{{"file", QDir::toNativeSeparators(f.Path)},
                                    {"serial", f.Serial},
                                    {"time", time(f)},
                                    {"kind", kind(f)},
                                    {"state", state(f)}});
        io.printJson(QJsonDocument(list));
        return ExitOk;
    }
    for (const TBackupFile &f : files)
        io.print(QStringLiteral("%1  %2  %3  %4  %5\n")
                     .arg(time(f), f.Serial, kind(f), state(f), QDir::toNativeSeparators(f.Path)));
    return ExitOk;
}
