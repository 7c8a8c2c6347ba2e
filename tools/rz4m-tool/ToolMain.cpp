// rz4m-tool: see RzTool.h and the README section "rz4m-tool".
#include "RzTool.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#ifdef Q_OS_WIN
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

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
    QStringList args = app.arguments();
    args.removeFirst();
    return RunTool(args, io);
}
