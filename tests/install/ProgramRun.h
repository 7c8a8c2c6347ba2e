#pragma once
// Runs a program as a separate process with the environment given, and collects what it said.
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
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

// Starts a program that keeps running (a window), waits until its standard error says `until`
// (or deadlineMs pass), lets it go on for settleMs, and ends it. finished: it was still running.
inline ProgramRun RunUntilSaid(const QString &program, const QStringList &args, const QProcessEnvironment &env,
                               const QString &folder, const QString &until, int deadlineMs, int settleMs = 0)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder);
    p.start(program, args);
    ProgramRun r;
    if (!p.waitForStarted())
        return r;
    QElapsedTimer clock;
    clock.start();
    while (!r.err.contains(until) && p.state() == QProcess::Running && clock.elapsed() < deadlineMs) {
        p.waitForReadyRead(200);
        r.err += QString::fromLocal8Bit(p.readAllStandardError());
    }
    QThread::msleep(settleMs);
    r.finished = p.state() == QProcess::Running;
    p.kill();
    p.waitForFinished();
    r.err += QString::fromLocal8Bit(p.readAllStandardError());
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    return r;
}
