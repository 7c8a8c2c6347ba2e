#pragma once
// rz4m-tool: the loader's readers, decoders and flows behind a command line, for the people who
// maintain the data files and for benches that configure modules without a window.
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QIODevice;

enum ExitCode { ExitOk = 0, ExitRefused = 1, ExitUsage = 2 };

// Where a run reads and writes; the program hands it the process's streams, tests buffers.
struct ToolIo {
    QIODevice *in = nullptr;
    QIODevice *out = nullptr;
    QIODevice *err = nullptr;
    // Progress of read and write is one updating line, only on a terminal.
    bool errIsTerminal = false;
    // Asks on the terminal with the prompt and reads a line without echo; empty when there is
    // no terminal to ask on (then nothing is asked).
    std::function<std::optional<QString>(const QString &prompt)> readSecret;

    void print(const QString &text) const;       // standard output, UTF-8
    void printError(const QString &text) const;  // standard error, UTF-8
    void printJson(const QJsonDocument &doc) const;
};

struct ToolArgs {
    QString command;
    QStringList positional;
    bool json = false;
    bool help = false;
    bool version = false;
    QString passPhrase;
    bool hasPassPhrase = false;
    QString simulate;
    bool hasSimulate = false;
    QString simState;
    bool hasSimState = false;
    bool dryRun = false;
    bool withPin = false;
    bool changedOnly = false;
    bool each = false;
    QString serial;
    bool hasSerial = false;
};

// Parses the command line (without the program name); false with *error on a usage error.
bool ParseToolArgs(const QStringList &args, ToolArgs &parsed, QString *error);
QString ToolUsage();

// Runs one subcommand and returns its exit code.
int RunTool(const QStringList &args, ToolIo &io);

// One subcommand with its streams in memory, for the tests and the fault matrix.
struct CapturedRun {
    int code = -1;
    QString out, err;
};
// readSecret stands for the terminal's password prompt; empty: no terminal.
CapturedRun RunToolCaptured(const QStringList &args, const QByteArray &input = {},
                            std::function<std::optional<QString>(const QString &)> readSecret = {});

// The subcommands (arguments already checked for count and options).
int FunctionsCommand(const ToolArgs &args, ToolIo &io);
int CarsCommand(const ToolArgs &args, ToolIo &io);
int LangCommand(const ToolArgs &args, ToolIo &io);
int TemplateDecodeCommand(const ToolArgs &args, ToolIo &io);
int TemplateEncodeCommand(const ToolArgs &args, ToolIo &io);
int TraceCommand(const ToolArgs &args, ToolIo &io);
int ReadCommand(const ToolArgs &args, ToolIo &io);
int WriteCommand(const ToolArgs &args, ToolIo &io);
// write TEMPLATE --each: the template to every module plugged in, one after another.
int WriteEachCommand(const ToolArgs &args, ToolIo &io);
int RestoreCommand(const ToolArgs &args, ToolIo &io);
int BackupsCommand(const ToolArgs &args, ToolIo &io);
// Why the virtual devices of the last run could not be written back to --sim-state's file;
// empty when they were (or there was none). Cleared by the call.
QString TakeSimulationStateError();
int HistoryCommand(const ToolArgs &args, ToolIo &io);

// The JSON form of a template (as "template decode --json" prints it) back into plain template
// bytes; false with *error when it does not describe one.
bool TemplateFromJson(const QJsonObject &json, QByteArray &plain, QString *error);

// Loads the loader's comps.txt (beside the executable, or the path given) and makes English
// current, so that numbered messages read as the loader shows them. False when it is missing.
bool LoadToolMessages(const QString &path = QString());
// Message n of the current language; "message n" when the language file lacks it.
QString ToolMessage(int n);
