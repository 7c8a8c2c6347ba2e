// The log file: what passes the categories' filters, one line each with level and category;
// kept under its cap by starting anew, with the previous part as .1; the owner's only.
#include "Logging.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Returns an empty string when the file is missing, so a part that was never made reads as empty.
QString Read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class LogFileTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Stops the log file and clears the filter rules, which EnableVerboseLogging changed;
        // otherwise both would carry into the next test.
        StopLogFile();
        QLoggingCategory::setFilterRules(QString());
    }
    QTemporaryDir dir;
    QString path = dir.filePath("RZ4M.log");
};

TEST_F(LogFileTest, LinesCarryLevelAndCategoryAndDebugOnlyWhenVerbose)
{
    ASSERT_TRUE(StartLogFile(path));
    EXPECT_EQ(LogFilePath(), path);
    qCInfo(lcSettings, "write done: %d of %d settings sent", 3, 3);
    qCWarning(lcUpdate, "car list not stored");
    // Logged before verbose logging is on, so it must not appear: three lines are expected, not
    // four.
    qCDebug(lcDevice, "out 00 10");
    EnableVerboseLogging();
    qCDebug(lcDevice, "in 20 01");
    const QStringList lines = Read(path).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << Read(path).toStdString();
    EXPECT_TRUE(lines[0].endsWith(" info rz4m.settings: write done: 3 of 3 settings sent")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(" warning rz4m.update: car list not stored"));
    EXPECT_TRUE(lines[2].endsWith(" debug rz4m.device: in 20 01"));
    // The log must not be readable by group or others, nor writable by others.
    EXPECT_FALSE(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther));
}

TEST_F(LogFileTest, FullFileBecomesThePreviousPartAndANewOneBegins)
{
    // With a 2000-byte cap and 100 lines of about 60 bytes, the log starts anew several times, yet
    // only one previous part, .1, may exist.
    const qint64 cap = 2000;
    ASSERT_TRUE(StartLogFile(path, cap));
    for (int i = 0; i < 100; ++i)
        qCInfo(lcMain, "line %03d of the log, long enough to fill it soon", i);
    const QString current = Read(path), previous = Read(path + ".1");
    EXPECT_LE(QFileInfo(path).size(), cap);
    EXPECT_LE(QFileInfo(path + ".1").size(), cap);
    // The previous part must hold more than half the cap, so a new part begins only once the file
    // is nearly full.
    EXPECT_GT(QFileInfo(path + ".1").size(), cap / 2);
    EXPECT_TRUE(current.trimmed().endsWith("line 099 of the log, long enough to fill it soon"));
    // Nothing lost at the seam: the current part goes on where the previous one ended.
    const int firstNow = current.section("line ", 1, 1).left(3).toInt();
    EXPECT_TRUE(previous.contains(QString("line %1").arg(firstNow - 1, 3, 10, QChar('0'))));
    EXPECT_FALSE(QFileInfo::exists(path + ".2"));
}

TEST_F(LogFileTest, FolderThatCannotHoldItIsSaid)
{
    QString error;
    // A missing folder is not created: the start fails, gives a reason and leaves no log path set.
    EXPECT_FALSE(StartLogFile(dir.filePath("missing/RZ4M.log"), DefaultLogFileCap, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(LogFilePath().isEmpty());
}

} // namespace
