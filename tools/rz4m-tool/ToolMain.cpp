// rz4m-tool: see RzTool.h and the README section "rz4m-tool".
#include "RzTool.h"

#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <cstdio>
#ifdef Q_OS_WIN
#include <io.h>
// These map the POSIX names onto the Windows ones, so the calls in main compile on both platforms.
#define isatty _isatty
#define fileno _fileno
#else
#include <termios.h>
#include <unistd.h>
#endif

namespace {

#ifndef Q_OS_WIN
// Reads one line from the terminal with echo off; the prompt goes to standard error.
std::optional<QString> ReadSecretFromTerminal(const QString &prompt)
{
    // The prompt goes to standard error, which keeps standard output free for the command's own
    // output.
    std::fputs(prompt.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    termios saved{};
    // tcgetattr fails when stdin is not a terminal. Echo is then left as it is.
    const bool terminal = tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    char line[256];
    // fgets reads at most 255 characters. Anything longer stays in stdin.
    const bool got = std::fgets(line, sizeof line, stdin) != nullptr;
    if (terminal)
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    // The user's Enter was not echoed, so the newline is written here.
    std::fputs("\n", stderr);
    if (!got)
        return std::nullopt;
    QByteArray bytes(line);
    while (bytes.endsWith('\n') || bytes.endsWith('\r'))
        bytes.chop(1);
    // The buffer is wiped once the line has been copied into bytes.
    std::fill(std::begin(line), std::end(line), '\0');
    return QString::fromLocal8Bit(bytes);
}
#endif

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QFile in, out, err;
    in.open(stdin, QIODevice::ReadOnly);
    out.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered);
    err.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered);
    ToolIo io;
    io.in = &in;
    io.out = &out;
    io.err = &err;
    io.errIsTerminal = isatty(fileno(stderr));
#ifndef Q_OS_WIN
    // readSecret is set only when stdin is a terminal, so piped input is never prompted for. On
    // Windows it is never set.
    if (isatty(fileno(stdin)))
        io.readSecret = ReadSecretFromTerminal;
#endif
    QStringList args = app.arguments();
    // ParseToolArgs expects the arguments without the program name.
    args.removeFirst();
    return RunTool(args, io);
}
