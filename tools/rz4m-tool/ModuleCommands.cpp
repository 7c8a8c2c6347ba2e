// read and write: the loader's connect-time reading, template loading and write-all without a
// window, on the first module found (directly or through the programming base).
#include "LanguageEngine.h"
#include "MessageNumbers.h"
#include "ModuleSession.h"
#include "ReadBackCheck.h"
#include "RzTool.h"
#include "Simulation.h"
#include "WritePreview.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <utility>

namespace {

constexpr const char *UsbPasswordVariable = "RZ4M_USB_PASSWORD";

QString &SimulationStateError()
{
    static QString error;
    return error;
}

// Starts the virtual devices when asked to, and stops them with the run; with --sim-state they
// start from that file and are written back to it.
class SimulationScope {
public:
    bool start(const ToolArgs &args, QString *error)
    {
        if (!args.hasSimulate)
            return true;
        started_ = StartSimulation(args.simulate, error, args.simState);
        return started_;
    }
    ~SimulationScope()
    {
        if (!started_)
            return;
        if (QString why; !SaveSimulationState(&why))
            SimulationStateError() = why;
        StopSimulation();
    }

private:
    bool started_ = false;
};

// The module's USB password: from the environment (benches), else asked on the terminal without
// echo. The environment's is given once and the terminal asked three times, so a wrong password
// ends the run instead of asking for ever. Never printed.
std::function<std::optional<QString>()> PasswordSource(ToolIo &io)
{
    const QString fromEnvironment = qEnvironmentVariable(UsbPasswordVariable);
    if (!fromEnvironment.isEmpty())
        return [fromEnvironment, given = false]() mutable -> std::optional<QString> {
            if (std::exchange(given, true))
                return std::nullopt;
            return fromEnvironment;
        };
    if (!io.readSecret)
        return {};
    return [&io, asked = 0]() mutable -> std::optional<QString> {
        if (++asked > 3)
            return std::nullopt;
        QString prompt = WideMess(65).isEmpty() ? QStringLiteral("USB password:") : WideMess(65).trimmed();
        if (!prompt.endsWith(u':'))
            prompt += u':';
        return io.readSecret(QStringLiteral("\r\x1b[K") + prompt + u' ');
    };
}

// A session with its progress shown as one updating line on a terminal.
struct Run {
    ConsoleDialogs dialogs;
    std::unique_ptr<ModuleSession> session;

    explicit Run(ToolIo &io)
    {
        session = std::make_unique<ModuleSession>(dialogs);
        dialogs.password = PasswordSource(io);
        if (io.errIsTerminal)
            session->onProgress = [&io](const QString &title, const QString &detail) {
                io.printError(QStringLiteral("\r\x1b[K") + title + (detail.isEmpty() ? QString() : ' ' + detail));
            };
        for (const QString &problem : session->DescriptionProblems)
            io.printError("Functions.csv: " + problem + '\n');
    }
};

// Loader messages first; then the devices, before any component looks for them.
bool Prepare(const ToolArgs &args, ToolIo &io, SimulationScope &sim)
{
    LoadToolMessages();
    QString error;
    if (!sim.start(args, &error)) {
        io.printError(error + '\n');
        return false;
    }
    return true;
}

QJsonObject ReadJson(const ModuleSession &s)
{
    QJsonArray fn, value, programs, fn57;
    for (const TFnMapEntry &e : s.Trees.FnMap.Entries) {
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
    for (const TFnMapEntry &e : s.Trees.FnMap.Entries)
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
    return std::exchange(SimulationStateError(), QString());
}

int ReadCommand(const ToolArgs &args, ToolIo &io)
{
    SimulationScope sim;
    if (!Prepare(args, io, sim))
        return ExitRefused;
    Run run(io);
    QString error;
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

int WriteCommand(const ToolArgs &args, ToolIo &io)
{
    SimulationScope sim;
    if (!Prepare(args, io, sim))
        return ExitRefused;
    Run run(io);
    ModuleSession &s = *run.session;
    QString error;
    if (!s.ConnectAndRead(&error) || !s.LoadTemplate(args.positional[0], &error)) {
        io.printError(error + '\n');
        return ExitRefused;
    }
    if (args.dryRun) {
        // What "Save" would change, as the window's preview lists it; nothing is sent.
        const WritePreview preview(s.Trees, s.Trees.ModuleMap, s.Trees.StoredMap(),
                                   WritePreview::PinChanges(s.Flows.Writer.PinToSend(), s.Trees.ModuleMap));
        io.print(preview.Text());
        return ExitOk;
    }
    const bool readBack = s.WriteAllAndReadBack(&error);
    // The write-all backed the module's settings up before it sent anything.
    if (!s.Flows.Backups.LastBackup.isEmpty())
        io.print(QStringLiteral("Backup of the module's settings: %1\n")
                     .arg(QDir::toNativeSeparators(s.Flows.Backups.LastBackup)));
    // A PIN the module may not get is left out; everything else is written all the same.
    for (const QString &refusal : s.PinRefusals)
        io.printError(refusal + '\n');
    if (!readBack) {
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
    const ReadBackCheck check(s.Flows.Writer.LastWrite, s.Trees.FnMap);
    QStringList differences;
    for (const ReadBackCheck::Difference &d : check.Differences) {
        if (d.Pin)
            differences << QStringLiteral("PIN: the module holds another PIN");
        else if (!d.Held)
            differences << SettingTexts::Number(d.Fn) + ": template " + QString::number(d.Wanted) + ", the module does not have it";
        else
            differences << SettingTexts::Number(d.Fn) + ": template " + QString::number(d.Wanted) + ", module " +
                               QString::number(*d.Held);
    }
    const int compared = check.Compared;
    if (!differences.isEmpty() || !s.PinRefusals.isEmpty()) {
        if (differences.isEmpty()) {
            io.printError(QStringLiteral("Wrote %1 functions to %2 without the PIN\n").arg(compared).arg(s.Identity()));
            return ExitRefused;
        }
        io.printError(QStringLiteral("%1 of %2 functions differ after writing %3:\n")
                          .arg(differences.size())
                          .arg(compared)
                          .arg(s.Identity()) +
                      differences.join('\n') + '\n');
        return ExitRefused;
    }
    io.print(QStringLiteral("Wrote %1 functions to %2 (%3) and read them back unchanged\n")
                 .arg(compared)
                 .arg(s.Identity(), s.LinkName()));
    return ExitOk;
}
