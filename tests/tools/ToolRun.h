#pragma once
// Runs rz4m-tool in-process with buffers for its streams.
#include "RzTool.h"

#include <QFile>
#include <QTemporaryDir>

using ToolRun = CapturedRun;

// readSecret stands for the terminal's password prompt; empty: no terminal.
inline ToolRun RunToolWith(const QStringList &args, const QByteArray &input = {},
                           std::function<std::optional<QString>(const QString &)> readSecret = {})
{
    return RunToolCaptured(args, input, std::move(readSecret));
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
