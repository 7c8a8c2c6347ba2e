#pragma once
// One logging category per area, each defined once in Logging.cpp. Warnings show by default;
// protocol traffic is at debug level, switched on per area with QT_LOGGING_RULES, e.g.
// QT_LOGGING_RULES="rz4m.device.debug=true;rz4m.base.debug=true".
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcHid)       // rz4m.hid
Q_DECLARE_LOGGING_CATEGORY(lcDevice)    // rz4m.device: the module's reports
Q_DECLARE_LOGGING_CATEGORY(lcBase)      // rz4m.base: the programming base's reports
Q_DECLARE_LOGGING_CATEGORY(lcSettings)  // rz4m.settings
Q_DECLARE_LOGGING_CATEGORY(lcCars)      // rz4m.cars
Q_DECLARE_LOGGING_CATEGORY(lcI18n)      // rz4m.i18n
Q_DECLARE_LOGGING_CATEGORY(lcUpdate)    // rz4m.update
Q_DECLARE_LOGGING_CATEGORY(lcMain)      // rz4m.main
Q_DECLARE_LOGGING_CATEGORY(lcStart)     // rz4m.start: start-up milestones, info level off by default
Q_DECLARE_LOGGING_CATEGORY(lcPhrasePad) // rz4m.phrasepad
Q_DECLARE_LOGGING_CATEGORY(lcTool)      // rz4m.tool
Q_DECLARE_LOGGING_CATEGORY(lcHistory)   // rz4m.history: the job history

// The log file: every message that passes the categories' filters also goes, one line each
// (time, level, category, text), into a file, so that what happened in a car can be looked at
// afterwards. The file is kept under maxBytes: when full it becomes <file>.1 (replacing the
// previous one) and a new file begins. Lines still go to standard error as before.
constexpr qint64 DefaultLogFileCap = 1024 * 1024;
// False (and no file) when the file cannot be opened; *error then says why.
bool StartLogFile(const QString &path, qint64 maxBytes = DefaultLogFileCap, QString *error = nullptr);
void StopLogFile();
// The file lines go to; empty when none.
QString LogFilePath();
// Debug lines of every area on: each report to and from the module and the base.
void EnableVerboseLogging();
