#pragma once
// Runs rz4m-tool in-process with buffers for its streams.
#include "RzTool.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

struct ToolRun {
    int code = -1;
    QString out, err;
};

// readSecret stands for the terminal's password prompt; empty: no terminal.
inline ToolRun RunToolWith(const QStringList &args, const QByteArray &input = {},
                           std::function<std::optional<QString>(const QString &)> readSecret = {})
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
    ToolRun r;
    r.code = RunTool(args, io);
    r.out = QString::fromUtf8(outBytes);
    r.err = QString::fromUtf8(errBytes);
    return r;
}

// Files of one test, removed with it.
struct Scratch {
    QTemporaryDir dir;
    QString write(const QString &name, const QByteArray &bytes) const
    {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    }
    QString path(const QString &name) const { return dir.filePath(name); }
};
