// The history database: records come back whole, newest first, found by serial; a record is
// replaced with its changes; a program killed while writing leaves only whole records.
#include "History.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QTimeZone>
#include <gtest/gtest.h>

JobRecord NumberedRecord(int n);

namespace {

JobRecord Sample(const QString &serial, const QDateTime &time)
{
    JobRecord r;
    r.Time = time;
    r.Serial = serial;
    r.Firmware = 605;
    r.Link = QStringLiteral("base");
    r.JobKind = JobRecord::Kind::Restore;
    r.Source = QStringLiteral("backup");
    r.SourceFile = QStringLiteral("RZ4M_1-20261217-101010.tpl");
    r.CarStep = QStringLiteral("12/3");
    r.JobResult = JobRecord::Result::Incomplete;
    r.Verdict = QStringLiteral("not checked");
    r.Written = 3;
    r.ToWrite = 9;
    r.Failure = QStringLiteral("The module was disconnected");
    r.Changes = {JobChange{0x12, false, QStringLiteral("Arming mode"), 1, 2},
                 JobChange{0x2A, false, QString(), std::nullopt, 7}, // the module lacked it
                 JobChange{0, true, QStringLiteral("PIN"), std::nullopt, std::nullopt}};
    r.Settings = {{0x12, 2}, {0x2A, 7}};
    return r;
}

// Every field as the tests compare them.
void ExpectSame(const JobRecord &a, const JobRecord &b)
{
    EXPECT_EQ(a.Time, b.Time);
    EXPECT_EQ(a.Serial, b.Serial);
    EXPECT_EQ(a.Firmware, b.Firmware);
    EXPECT_EQ(a.Link, b.Link);
    EXPECT_EQ(a.JobKind, b.JobKind);
    EXPECT_EQ(a.Source, b.Source);
    EXPECT_EQ(a.SourceFile, b.SourceFile);
    EXPECT_EQ(a.CarStep, b.CarStep);
    EXPECT_EQ(a.JobResult, b.JobResult);
    EXPECT_EQ(a.Checked, b.Checked);
    EXPECT_EQ(a.Verdict, b.Verdict);
    EXPECT_EQ(a.Written, b.Written);
    EXPECT_EQ(a.ToWrite, b.ToWrite);
    EXPECT_EQ(a.Failure, b.Failure);
    EXPECT_EQ(a.Changes, b.Changes);
    EXPECT_EQ(a.Settings, b.Settings);
}

TEST(HistoryStore, RecordsComeBackWholeNewestFirstAndBySerial)
{
    QTemporaryDir dir;
    History h(dir.filePath("h.sqlite"));
    ASSERT_TRUE(h.IsOpen()) << h.Error().toStdString();
    const QDateTime t0 = QDateTime(QDate(2026, 12, 1), QTime(10, 0), Qt::UTC);
    const JobRecord a = Sample("RZ4M_1", t0), b = Sample("RZ4M-10", t0.addSecs(60)), c = Sample("OTHER", t0.addSecs(120));
    for (const JobRecord &r : {a, b, c})
        ASSERT_TRUE(h.Add(r)) << h.Error().toStdString();

    // A failed reading: no settings, no changes, nothing but the module.
    JobRecord bare;
    bare.Serial = QStringLiteral("BARE");
    bare.Time = t0.addSecs(-60);
    bare.JobResult = JobRecord::Result::Failed;
    ASSERT_TRUE(h.Add(bare)) << h.Error().toStdString();
    ExpectSame(h.Records({"BARE", true, -1}).value(0), bare);

    const QList<JobRecord> all = h.Records({QString(), false, 3});
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0].Serial, "OTHER");
    EXPECT_EQ(all[2].Serial, "RZ4M_1");
    ExpectSame(all[2], a);

    const struct {
        const char *serial;
        bool exact;
        QStringList found;
    } cases[] = {
        {"RZ4M_1", true, {"RZ4M_1"}},
        {"rz4m", false, {"RZ4M-10", "RZ4M_1"}},
        // '_' and '%' are the serial's own characters, not patterns.
        {"M_", false, {"RZ4M_1"}},
        {"%", false, {}},
        {"RZ4M", true, {}},
    };
    for (const auto &c : cases) {
        QStringList found;
        for (const JobRecord &r : h.Records({c.serial, c.exact, -1}))
            found << r.Serial;
        EXPECT_EQ(found, c.found) << c.serial;
    }
}

TEST(HistoryStore, UpdateReplacesTheRecordAndItsChanges)
{
    QTemporaryDir dir;
    History h(dir.filePath("h.sqlite"));
    JobRecord r = Sample("RZ4M_1", QDateTime::currentDateTimeUtc());
    r.Id = h.Add(r).value_or(0);
    ASSERT_GT(r.Id, 0);
    r.JobResult = JobRecord::Result::Done;
    r.Checked = true;
    r.Verdict = QStringLiteral("passed");
    r.Changes.removeFirst();
    ASSERT_TRUE(h.Update(r)) << h.Error().toStdString();
    const std::optional<JobRecord> back = h.Record(r.Id);
    ASSERT_TRUE(back);
    ExpectSame(*back, r);
    EXPECT_EQ(h.Records().size(), 1);
    JobRecord missing = r;
    missing.Id = r.Id + 100;
    EXPECT_FALSE(h.Update(missing));
}

// A database that cannot be opened or is no database: nothing is recorded, nothing crashes, and
// the file is left as it was.
TEST(HistoryStore, UnusableFileRecordsNothingAndIsLeftAlone)
{
    QTemporaryDir dir;
    QFile junk(dir.filePath("junk.sqlite"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    const QByteArray bytes(4096, 'x');
    junk.write(bytes);
    junk.close();
    for (const QString &path : {dir.path(), junk.fileName()}) {
        History h(path);
        EXPECT_FALSE(h.IsOpen()) << path.toStdString();
        EXPECT_FALSE(h.Error().isEmpty());
        EXPECT_FALSE(h.Add(Sample("X", QDateTime::currentDateTimeUtc())));
        EXPECT_TRUE(h.Records().isEmpty());
    }
    ASSERT_TRUE(junk.open(QIODevice::ReadOnly));
    EXPECT_EQ(junk.readAll(), bytes);
}

// A writer killed (SIGKILL) at random moments while it adds records: the database opens, passes
// SQLite's own check, and every record in it is whole.
TEST(HistoryStore, KilledWriterLeavesOnlyWholeRecords)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("h.sqlite");
    for (int round = 0; round < 6; ++round) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {"--write-records", path});
        ASSERT_TRUE(child.waitForStarted(5000));
        // Until it has written something this round, then a little more, at a random moment.
        const int before = History(path).Records().size();
        for (int i = 0; i < 500 && History(path).Records().size() == before && child.state() == QProcess::Running; ++i)
            QThread::msleep(10);
        QThread::msleep(QRandomGenerator::global()->bounded(1, 40)); // the moment of the kill
        ASSERT_EQ(child.state(), QProcess::Running) << "the writer ended by itself: " << child.exitCode();
        child.kill();
        ASSERT_TRUE(child.waitForFinished(5000));
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "check");
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("PRAGMA integrity_check") && q.next());
        EXPECT_EQ(q.value(0).toString(), "ok");
        ASSERT_TRUE(q.exec("PRAGMA journal_mode") && q.next());
        EXPECT_EQ(q.value(0).toString(), "wal");
    }
    QSqlDatabase::removeDatabase("check");
    History h(path);
    const QList<JobRecord> records = h.Records();
    ASSERT_GE(records.size(), 6);
    for (const JobRecord &r : records) {
        const int n = r.Serial.mid(5).toInt();
        JobRecord expected = NumberedRecord(n);
        EXPECT_EQ(r.Changes, expected.Changes) << r.Serial.toStdString();
        EXPECT_EQ(r.Settings, expected.Settings) << r.Serial.toStdString();
    }
}

} // namespace
