/*
 * Defines the logging categories and a process-wide log file that a Qt message handler appends to.
 * StartLogFile opens or reopens the file under the shared mutex and installs writeToLog once,
 * keeping the handler that was there before. writeToLog formats each message as one UTF-8 line,
 * rotates the file to ".1" when the line would pass the cap, and then passes the message on to the
 * earlier handler. StopLogFile restores that handler before closing the file.
 */
#include "Logging.h"

// With QtInfoMsg as the default level, each category's debug lines stay off until filter rules
// enable them.
Q_LOGGING_CATEGORY(lcHid, "rz4m.hid", QtInfoMsg)
Q_LOGGING_CATEGORY(lcDevice, "rz4m.device", QtInfoMsg)
Q_LOGGING_CATEGORY(lcBase, "rz4m.base", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSettings, "rz4m.settings", QtInfoMsg)
Q_LOGGING_CATEGORY(lcCars, "rz4m.cars", QtInfoMsg)
Q_LOGGING_CATEGORY(lcI18n, "rz4m.i18n", QtInfoMsg)
Q_LOGGING_CATEGORY(lcUpdate, "rz4m.update", QtInfoMsg)
Q_LOGGING_CATEGORY(lcMain, "rz4m.main", QtInfoMsg)
Q_LOGGING_CATEGORY(lcStart, "rz4m.start", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPhrasePad, "rz4m.phrasepad", QtInfoMsg)
Q_LOGGING_CATEGORY(lcTool, "rz4m.tool", QtInfoMsg)
Q_LOGGING_CATEGORY(lcHistory, "rz4m.history", QtInfoMsg)

#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

namespace {
// file and cap are only touched under mutex; previous and installed are changed by StartLogFile
// and StopLogFile outside it.
struct LogFile {
    QMutex mutex;
    QFile file;
    qint64 cap = DefaultLogFileCap;
    QtMessageHandler previous = nullptr;
    bool installed = false;
};
LogFile &logFile()
{
    // A function-local static is built on first use, and C++ makes that first construction
    // thread-safe.
    static LogFile f;
    return f;
}

const char *levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return "debug";
    case QtInfoMsg: return "info";
    case QtWarningMsg: return "warning";
    case QtCriticalMsg: return "critical";
    case QtFatalMsg: return "fatal";
    }
    // Reached only for a message type outside the values listed above.
    return "?";
}

// Called with the mutex held.
bool openLog(QFile &file)
{
    // Lines may name modules and files: the owner's only.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return false;
    // Set on every open, so an existing file and a freshly rotated one both end up readable by the
    // owner only.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

void writeToLog(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    LogFile &log = logFile();
    {
        QMutexLocker lock(&log.mutex);
        if (log.file.isOpen()) {
            const QByteArray line = QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toUtf8() + ' '
                                    + levelName(type) + ' ' + (context.category ? context.category : "default")
                                    + ": " + text.toUtf8() + '\n';
            // The size check keeps a line longer than the cap from rotating an empty file. With a
            // 1 MiB cap (1,048,576 bytes), a file of 1,048,500 bytes and a 100-byte line,
            // 1,048,600 exceeds the cap, so the file rotates.
            if (log.file.size() > 0 && log.file.size() + line.size() > log.cap) {
                const QString path = log.file.fileName();
                log.file.close();
                // The old ".1" is removed first because QFile::rename does not overwrite an
                // existing target.
                QFile::remove(path + ".1");
                QFile::rename(path, path + ".1");
                openLog(log.file);
            }
            // If reopening failed, this line is lost and later messages skip the file until
            // StartLogFile opens it again.
            if (log.file.isOpen()) {
                log.file.write(line);
                // A crash right after must not lose the line that explains it.
                log.file.flush();
            }
        }
    }
    // Called after the lock is released, so the earlier handler never runs while the log's mutex
    // is held.
    if (log.previous)
        log.previous(type, context, text);
}
} // namespace

bool StartLogFile(const QString &path, qint64 maxBytes, QString *error)
{
    LogFile &log = logFile();
    {
        QMutexLocker lock(&log.mutex);
        // Closing first lets a later call move the log to another path or cap; if the open fails,
        // no file stays open.
        log.file.close();
        log.file.setFileName(path);
        log.cap = maxBytes;
        if (!openLog(log.file)) {
            if (error)
                *error = log.file.errorString();
            return false;
        }
    }
    // Installing twice would store writeToLog as its own previous handler and make every message
    // recurse.
    if (!log.installed) {
        log.previous = qInstallMessageHandler(writeToLog);
        log.installed = true;
    }
    return true;
}

void StopLogFile()
{
    LogFile &log = logFile();
    if (log.installed) {
        qInstallMessageHandler(log.previous);
        log.installed = false;
        log.previous = nullptr;
    }
    QMutexLocker lock(&log.mutex);
    log.file.close();
}

QString LogFilePath()
{
    LogFile &log = logFile();
    QMutexLocker lock(&log.mutex);
    // Empty before StartLogFile, after StopLogFile, or after a rotation that could not reopen the
    // file.
    return log.file.isOpen() ? log.file.fileName() : QString();
}

void EnableVerboseLogging()
{
    // Rules set here give way to QT_LOGGING_RULES, which a person may still use to narrow it.
    QLoggingCategory::setFilterRules(QStringLiteral("rz4m.*.debug=true"));
}
