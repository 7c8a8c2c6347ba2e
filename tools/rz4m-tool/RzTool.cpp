/*
 * Parses a command line into ToolArgs, finds the matching row of a command table, checks that
 * every option given applies to that command, and runs it. ToolIo's print helpers write UTF-8 to
 * whichever output devices are set. Parsing comes first, then --version, then --help, and only
 * after those the command lookup. LoadToolMessages fills the language engine that ToolMessage and
 * WideMess read from. RunToolCaptured drives RunTool with in-memory buffers so a run's exit code
 * and output can be inspected.
 */
#include "RzTool.h"
#include "InstalledData.h"
#include "LanguageEngine.h"
#include "Rz4mConfig.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QIODevice>

// A null out device drops the text without any error, as RunToolCaptured's callers may rely on.
void ToolIo::print(const QString &text) const
{
    if (out)
        out->write(text.toUtf8());
}

void ToolIo::printError(const QString &text) const
{
    if (err)
        err->write(text.toUtf8());
}

// Written indented and to standard output only, so JSON never mixes with messages on the error
// stream.
void ToolIo::printJson(const QJsonDocument &doc) const
{
    if (out)
        out->write(doc.toJson(QJsonDocument::Indented));
}

// The single help text, printed both for --help and after every usage error.
QString ToolUsage()
{
    return QStringLiteral(
        "Usage: rz4m-tool COMMAND [ARGUMENTS] [OPTIONS]\n"
        "       rz4m-tool --help | --version\n"
        "  functions FILE [--json]            check a Functions.csv as the loader reads it\n"
        "  cars FILE [--json]                 check a car list (CANDATA_FULL.csv)\n"
        "  lang FILE [--json]                 check a language file (comps.txt) for translators\n"
        "  template decode FILE [--json] [--pass-phrase TEXT]\n"
        "                                     show a settings template\n"
        "  template encode JSON OUT [--pass-phrase TEXT]\n"
        "                                     write a template from its JSON form\n"
        "  trace                              decode trace lines (\">line\" or \"<line\") from standard input\n"
        "  read [--simulate PROFILE [--sim-state FILE]] [--json]\n"
        "                                     read the settings of the first module\n"
        "  write TEMPLATE [--simulate PROFILE [--sim-state FILE]] [--dry-run] [--changed-only] [--each]\n"
        "                                     write a template to the first module and check it;\n"
        "                                     --dry-run lists what would change and writes nothing;\n"
        "                                     --each writes it to every module plugged in after it,\n"
        "                                     one after another, until Ctrl+C\n"
        "  restore FILE [--with-pin] [--simulate PROFILE [--sim-state FILE]] [--dry-run] [--changed-only]\n"
        "                                     write a backup or the settings of an interrupted write\n"
        "                                     back and check it; --with-pin also writes the PIN of\n"
        "                                     another module's backup\n"
        "  backups [--json]                   list the backups and unwritten settings, newest first\n"
        "  history [--serial S] [--json]      the job history (readings and writes), newest first\n"
        "  --changed-only: sends only the settings that change (and the end mark); the check\n"
        "                  after it still compares every setting\n"
        "  --sim-state FILE: the virtual devices start from FILE when it exists and are written\n"
        "                    back to it at the end, so the next run finds what this one wrote\n"
        "Exit status: 0 done, 1 input refused (the reason on standard error), 2 usage error.\n");
}

namespace {

// One row per accepted command form; each flag says whether that option may be given to it. serial
// defaults to false, so only a row that sets it accepts --serial.
struct CommandSpec {
    const char *name;
    const char *sub; // second word, or nullptr
    int positional;  // FILE arguments after the command words
    bool json, passPhrase, simulate, dryRun;
    int (*run)(const ToolArgs &, ToolIo &);
    bool serial = false;
};

// RunTool takes the first row whose name and sub both match. The two template rows are told apart
// by the first positional word, which is then dropped before the argument count is checked.
const CommandSpec Commands[] = {
    {"functions", nullptr, 1, true, false, false, false, FunctionsCommand},
    {"cars", nullptr, 1, true, false, false, false, CarsCommand},
    {"lang", nullptr, 1, true, false, false, false, LangCommand},
    {"template", "decode", 1, true, true, false, false, TemplateDecodeCommand},
    {"template", "encode", 2, false, true, false, false, TemplateEncodeCommand},
    {"trace", nullptr, 0, false, false, false, false, TraceCommand},
    {"read", nullptr, 0, true, false, true, false, ReadCommand},
    {"write", nullptr, 1, false, false, true, true, WriteCommand},
    {"restore", nullptr, 1, false, false, true, true, RestoreCommand},
    {"backups", nullptr, 0, true, false, false, false, BackupsCommand},
    {"history", nullptr, 0, true, false, false, false, HistoryCommand, true},
};

} // namespace

// Options may appear anywhere; the first word not starting with '-' is the command and every later
// one is positional. For example, "write a.tpl --dry-run" gives command "write", positional
// ["a.tpl"] and dryRun.
bool ParseToolArgs(const QStringList &args, ToolArgs &parsed, QString *error)
{
    parsed = ToolArgs{};
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        // Takes the value either from "--name=value" or from the next argument, advancing i so
        // that value is not parsed again. Thus "--pass-phrase --json" makes "--json" the phrase.
        // "--sim-state=" sets an empty value with has true, which RunTool refuses later.
        auto value = [&](const QString &name, QString &into, bool &has) {
            if (a.startsWith(name + '=')) {
                into = a.mid(name.size() + 1);
            } else if (i + 1 < args.size()) {
                into = args[++i];
            } else {
                *error = name + " needs a value";
                return false;
            }
            has = true;
            return true;
        };
        if (a == "--json") {
            parsed.json = true;
        } else if (a == "--help" || a == "-h") {
            parsed.help = true;
        } else if (a == "--dry-run") {
            parsed.dryRun = true;
        } else if (a == "--with-pin") {
            parsed.withPin = true;
        } else if (a == "--changed-only") {
            parsed.changedOnly = true;
        } else if (a == "--each") {
            parsed.each = true;
        } else if (a == "--version") {
            parsed.version = true;
        } else if (a == "--pass-phrase" || a.startsWith("--pass-phrase=")) {
            if (!value("--pass-phrase", parsed.passPhrase, parsed.hasPassPhrase))
                return false;
        } else if (a == "--simulate" || a.startsWith("--simulate=")) {
            if (!value("--simulate", parsed.simulate, parsed.hasSimulate))
                return false;
        } else if (a == "--sim-state" || a.startsWith("--sim-state=")) {
            if (!value("--sim-state", parsed.simState, parsed.hasSimState))
                return false;
        } else if (a == "--serial" || a.startsWith("--serial=")) {
            if (!value("--serial", parsed.serial, parsed.hasSerial))
                return false;
        } else if (a.startsWith('-') && a.size() > 1) {
            *error = "unknown option " + a;
            return false;
        } else if (parsed.command.isEmpty()) {
            parsed.command = a;
        } else {
            parsed.positional << a;
        }
    }
    return true;
}

// Returns ExitUsage for any parse or applicability problem, ExitOk for --version and for --help
// without a command, and otherwise the command's own code.
int RunTool(const QStringList &args, ToolIo &io)
{
    ToolArgs parsed;
    QString error;
    if (!ParseToolArgs(args, parsed, &error)) {
        io.printError("rz4m-tool: " + error + "\n" + ToolUsage());
        return ExitUsage;
    }
    if (parsed.version) {
        io.print(QStringLiteral("rz4m-tool " RZ4M_VERSION "\n"));
        return ExitOk;
    }
    if (parsed.help && parsed.command.isEmpty()) {
        io.print(ToolUsage());
        return ExitOk;
    }
    // A copy of the parsed arguments is made per matching row, so removing the sub word never
    // affects the error text built from parsed.
    for (const CommandSpec &c : Commands) {
        if (parsed.command != QLatin1String(c.name))
            continue;
        if (c.sub) {
            if (parsed.positional.isEmpty() || parsed.positional.first() != QLatin1String(c.sub))
                continue;
        }
        ToolArgs own = parsed;
        if (c.sub)
            own.positional.removeFirst();
        // --help after a command still prints the full usage and runs nothing, even when other
        // options are wrong.
        if (own.help) {
            io.print(ToolUsage());
            return ExitOk;
        }
        QString problem;
        // Checks stop at the first failure, so only one problem is reported. --changed-only reuses
        // the dryRun flag, which limits it to write and restore.
        if (own.positional.size() != c.positional)
            problem = QStringLiteral("wrong number of arguments");
        else if (own.json && !c.json)
            problem = QStringLiteral("--json does not apply here");
        else if (own.hasPassPhrase && !c.passPhrase)
            problem = QStringLiteral("--pass-phrase does not apply here");
        else if (own.hasSimulate && !c.simulate)
            problem = QStringLiteral("--simulate does not apply here");
        else if (own.hasSimState && !own.hasSimulate)
            problem = QStringLiteral("--sim-state is given only with --simulate");
        else if (own.hasSimState && own.simState.isEmpty())
            problem = QStringLiteral("--sim-state needs a file name");
        else if (own.dryRun && !c.dryRun)
            problem = QStringLiteral("--dry-run does not apply here");
        else if (own.withPin && c.run != RestoreCommand)
            problem = QStringLiteral("--with-pin does not apply here");
        else if (own.changedOnly && !c.dryRun)
            problem = QStringLiteral("--changed-only does not apply here");
        else if (own.each && c.run != WriteCommand)
            problem = QStringLiteral("--each does not apply here");
        else if (own.each && own.dryRun)
            problem = QStringLiteral("--each writes: --dry-run does not apply with it");
        else if (own.hasSerial && !c.serial)
            problem = QStringLiteral("--serial does not apply here");
        if (!problem.isEmpty()) {
            io.printError("rz4m-tool " + parsed.command + (c.sub ? QString(' ') + c.sub : QString()) + ": " +
                          problem + "\n" + ToolUsage());
            return ExitUsage;
        }
        // An error left by saving the simulation state turns a successful run into ExitRefused; a
        // code that is already a failure is kept.
        const int code = c.run(own, io);
        if (const QString lost = TakeSimulationStateError(); !lost.isEmpty()) {
            io.printError(lost + '\n');
            return code == ExitOk ? int(ExitRefused) : code;
        }
        return code;
    }
    // Names the command together with its first positional word, so "template foo" is reported
    // whole; trimmed() removes the trailing space when there is no positional word.
    io.printError(parsed.command.isEmpty() ? QStringLiteral("rz4m-tool: no command given\n")
                                           : "rz4m-tool: unknown command " + (parsed.command + ' ' +
                                                                             parsed.positional.value(0)).trimmed() +
                                                 "\n");
    io.printError(ToolUsage());
    return ExitUsage;
}

// An empty path means comps.txt beside the executable, or the installed copy through
// DataFileOrInstalled. The engine is reset before loading, so a failed load leaves no languages
// marked as loaded.
bool LoadToolMessages(const QString &path)
{
    const QString file =
        path.isEmpty()
            ? DataFileOrInstalled(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("comps.txt")))
            : path;
    LanguageEngine::Reset();
    if (!LanguageEngine::LoadLanguageFile(file, nullptr))
        return false;
    LanguageEngine::SetLanguagesLoaded(true);
    // The messages of the window's default language; any first language when it is missing.
    if (!LanguageEngine::SelectLanguage("English") && !LanguageEngine::Languages().isEmpty())
        LanguageEngine::SelectLanguage(LanguageEngine::Languages().first().Name);
    return true;
}

// Falls back to "message N" (for example "message 65") when the loaded language has no text for
// that number, so output never shows an empty message.
QString ToolMessage(int n)
{
    const QString text = WideMess(n);
    return text.isEmpty() ? "message " + QString::number(n) : text;
}

// The input bytes are copied into a read-only buffer, and output and error are collected
// separately, then decoded from UTF-8. readSecret is passed through, so callers can supply the
// password prompt's answers.
CapturedRun RunToolCaptured(const QStringList &args, const QByteArray &input,
                            std::function<std::optional<QString>(const QString &)> readSecret)
{
    QByteArray inBytes = input, outBytes, errBytes;
    QBuffer in(&inBytes), out(&outBytes), err(&errBytes);
    in.open(QIODevice::ReadOnly);
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    ToolIo io;
    io.in = &in;
    io.out = &out;
    io.err = &err;
    io.readSecret = std::move(readSecret);
    CapturedRun r;
    r.code = RunTool(args, io);
    r.out = QString::fromUtf8(outBytes);
    r.err = QString::fromUtf8(errBytes);
    return r;
}
