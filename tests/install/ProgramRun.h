#pragma once
// Runs a program as a separate process with the environment given, and collects what it said.
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct ProgramRun {
    int code = -1;
    bool finished = false;
    QString out, err;
};

// A display-less environment: no X or Wayland display; platform as given ("" leaves Qt's default).
inline QProcessEnvironment WithoutDisplay(const QString &platform)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    if (!platform.isEmpty())
        env.insert("QT_QPA_PLATFORM", platform);
    return env;
}

inline ProgramRun RunProgram(const QString &program, const QStringList &args, const QProcessEnvironment &env,
                             const QString &folder = QString(), int deadlineMs = 30000)
{
    QProcess p;
    p.setProcessEnvironment(env);
    if (!folder.isEmpty())
        p.setWorkingDirectory(folder);
    p.start(program, args);
    ProgramRun r;
    r.finished = p.waitForFinished(deadlineMs);
    if (!r.finished) {
        p.kill();
        p.waitForFinished();
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}
