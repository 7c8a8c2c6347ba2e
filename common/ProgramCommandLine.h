#pragma once
// The command line of the two window programs. --help and --version answer on standard output
// before the application object exists, so that neither needs a display nor opens a window.
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <optional>

class ProgramCommandLine {
public:
    // program: the executable's name, as the usage line and --version show it.
    ProgramCommandLine(const QString &program, const QString &description);

    // The program adds its own options and positional arguments here.
    QCommandLineParser parser;

    // Text after the options in --help: files, folders, environment switches.
    QString helpNotes;

    // With --help or --version among argv, prints the answer and returns the exit code 0; an
    // unknown option or a missing value ends with the usage error 2. Qt's own options
    // (-platform xcb ...) are left for Qt. All before the application object, so without a display.
    std::optional<int> answerEarly(int argc, char **argv);
    // The arguments Qt left over (QCoreApplication::arguments()). False after an unknown option
    // or a missing value, with the reason on standard error.
    bool check(const QStringList &arguments);
    // Prints "program: why" and a hint at --help on standard error; returns the usage exit code 2.
    int usageError(const QString &why) const;

    QString helpText() const;
    QString versionText() const;

private:
    QString program;
    QCommandLineOption help;
    QCommandLineOption version;
};
