#pragma once
// Runs rz4m-tool in-process with buffers for its streams.
#include "ConsoleDialogs.h"
#include "ModuleSession.h"
#include "RzTool.h"
#include "Simulation.h"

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

// "Save New Template" of the loader, on a module of the profile: the file's path, or why not.
inline QString SaveTemplateFrom(const Scratch &s, const QByteArray &profile)
{
    QString error;
    if (!StartSimulation(s.write("source.json", profile), &error))
        return error;
    const QString path = s.path("saved.tpl");
    bool saved = false;
    {
        ConsoleDialogs dialogs;
        ModuleSession session(dialogs);
        saved = session.ConnectAndRead(&error) && session.SaveTemplate(path, &error);
    }
    StopSimulation();
    return saved ? path : error;
}
