/*
 * Parses a window program's command line before any application object exists. answerEarly turns
 * argv into strings, drops the options Qt handles itself, and then either answers --help or
 * --version on standard output or reports a parse error with exit code 2. check later parses the
 * arguments Qt left over with the same parser, and helpText and versionText build their texts from
 * the parser, the program name and the configured version.
 */
#include "ProgramCommandLine.h"
#include "Rz4mConfig.h"

#include <cstdio>

namespace {
void write(FILE *stream, const QString &text)
{
    // Encoded with the local 8-bit codec and flushed at once, since the program may exit right
    // after.
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

// The options QGuiApplication and QApplication take for themselves, with a value or without.
QStringList withoutQtOptions(const QStringList &arguments)
{
    static const QStringList withValue = {"platform", "platformpluginpath", "platformtheme", "plugin",
                                          "qwindowgeometry", "geometry", "qwindowicon", "icon",
                                          "qwindowtitle", "title", "style", "stylesheet", "session",
                                          "display", "name", "qmljsdebugger", "fontengine"};
    static const QStringList flags = {"reverse", "widgetcount", "nograb", "dograb", "sync"};
    QStringList kept;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        // Index 0 is the program name; positional arguments and "--" itself are always kept.
        if (i == 0 || !a.startsWith('-') || a == "--") {
            kept << a;
            continue;
        }
        // "--style=fusion" gives "style", and "-platform" gives "platform".
        const QString name = a.mid(a.startsWith("--") ? 2 : 1).section('=', 0, 0);
        if (flags.contains(name))
            continue;
        if (withValue.contains(name)) {
            // "-platform xcb" drops both entries, while "-platform=xcb" is one entry; an option
            // given last without a value just ends the loop.
            if (!a.contains('='))
                ++i; // its value
            continue;
        }
        kept << a;
    }
    return kept;
}
} // namespace

ProgramCommandLine::ProgramCommandLine(const QString &program, const QString &description)
    : program(program), help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help and end.")),
      version({QStringLiteral("v"), QStringLiteral("version")}, QStringLiteral("Show the version and end."))
{
    parser.setApplicationDescription(description);
    // "-platform xcb" is Qt's, not seven short options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(help);
    parser.addOption(version);
}

std::optional<int> ProgramCommandLine::answerEarly(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const bool understood = parser.parse(withoutQtOptions(arguments));
    // Help and version are checked before the parse result, so "--help --bogus" still prints help
    // and returns 0.
    if (parser.isSet(help)) {
        write(stdout, helpText());
        return 0;
    }
    if (parser.isSet(version)) {
        write(stdout, versionText() + '\n');
        return 0;
    }
    if (!understood)
        return usageError(parser.errorText());
    return std::nullopt;
}

bool ProgramCommandLine::check(const QStringList &arguments)
{
    if (parser.parse(arguments))
        return true;
    usageError(parser.errorText());
    return false;
}

int ProgramCommandLine::usageError(const QString &why) const
{
    // For program "rz4m" the output reads "rz4m: <why>" followed by "Try 'rz4m --help'." on the
    // next line.
    write(stderr, QStringLiteral("%1: %2\nTry '%1 --help'.\n").arg(program, why));
    return 2;
}

QString ProgramCommandLine::helpText() const
{
    // Without an application object the parser cannot know the program's name.
    QString text = parser.helpText();
    text.replace(QStringLiteral("<executable_name>"), program);
    // The notes are separated by a blank line and always end with a newline, whether or not
    // helpNotes has one.
    if (!helpNotes.isEmpty())
        text += '\n' + helpNotes + (helpNotes.endsWith('\n') ? "" : "\n");
    return text;
}

QString ProgramCommandLine::versionText() const
{
    return program + ' ' + QStringLiteral(RZ4M_VERSION);
}
