/*
 * Keeps a job history in SQLite through Qt SQL, under a connection name of its own for each
 * History object. The constructor opens the database, sets it up and creates the tables, and only
 * when every step succeeded does open_ turn true; every public call checks it. Add and Update each
 * run writeRecord inside one transaction and roll back on any failure. select reads the matching
 * jobs rows and then each record's changes rows inside one read transaction. error_ holds the text
 * of the last failure and is mutable, so const reads can set it too.
 */
#include "History.h"
#include "AppSettings.h"
#include "Logging.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// Numbers each History's connection name, so that two objects, even on different threads, never
// share a Qt SQL connection; the first gets suffix 0, the next 1.
QAtomicInt connections;

// A job's changes sit in their own table keyed by (job, pos), where pos keeps their order; with
// foreign_keys on, deleting a job also deletes its changes. The serial index serves the
// exact-serial lookup.
constexpr const char *Schema[] = {
    "CREATE TABLE IF NOT EXISTS jobs ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, time TEXT NOT NULL, serial TEXT NOT NULL, firmware INTEGER,"
    " link TEXT NOT NULL, kind TEXT NOT NULL, source TEXT NOT NULL, source_file TEXT NOT NULL,"
    " car_step TEXT NOT NULL, result TEXT NOT NULL, checked INTEGER NOT NULL, verdict TEXT NOT NULL,"
    " compared INTEGER NOT NULL, differing INTEGER NOT NULL, written INTEGER, to_write INTEGER,"
    " failure TEXT NOT NULL, settings BLOB NOT NULL, change_count INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS changes ("
    " job INTEGER NOT NULL REFERENCES jobs(id) ON DELETE CASCADE, pos INTEGER NOT NULL, fn INTEGER NOT NULL,"
    " pin INTEGER NOT NULL, name TEXT NOT NULL, before INTEGER, after INTEGER, PRIMARY KEY (job, pos))",
    "CREATE INDEX IF NOT EXISTS jobs_serial ON jobs(serial)",
};

QVariant Optional(const std::optional<int> &v)
{
    // An Int-typed QVariant with no value binds as SQL NULL, so a missing firmware, written or
    // to_write count is stored as NULL and not as 0.
    return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::Int));
}

QVariant OptionalByte(const std::optional<uint8_t> &v)
{
    return v ? QVariant(int(*v)) : QVariant(QMetaType(QMetaType::Int));
}

// A text column is never NULL: Qt binds a null QString as NULL.
QVariant Text(const QString &s)
{
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}

std::optional<int> FromOptional(const QVariant &v)
{
    // NULL reads back as nullopt; any other value goes through toInt, so a non-numeric text would
    // read as 0.
    return v.isNull() ? std::nullopt : std::optional<int>(v.toInt());
}

// Two bytes per setting, function then value: {(3,7),(5,1)} gives the 4 bytes 03 07 05 01. select
// reads it back in pairs.
QByteArray SettingsBlob(const QList<std::pair<uint8_t, uint8_t>> &settings)
{
    QByteArray blob(""); // never NULL, also without settings (a failed reading)
    for (const auto &[fn, value] : settings)
        blob.append(char(fn)).append(char(value));
    return blob;
}

} // namespace

QString JobRecord::KindName(Kind k)
{
    switch (k) {
    case Kind::Read: return QStringLiteral("read");
    case Kind::Write: return QStringLiteral("write");
    case Kind::Restore: return QStringLiteral("restore");
    case Kind::Defaults: return QStringLiteral("defaults");
    }
    // Only reached for a value outside the enum; that stores an empty name, which KindFromName
    // does not recognise.
    return {};
}

QString JobRecord::ResultName(Result r)
{
    switch (r) {
    case Result::Done: return QStringLiteral("done");
    case Result::Incomplete: return QStringLiteral("incomplete");
    case Result::Failed: return QStringLiteral("failed");
    }
    return {};
}

std::optional<JobRecord::Kind> JobRecord::KindFromName(const QString &name)
{
    // Inverse of KindName by trying every kind; an unknown name gives nullopt, and select then
    // falls back to Read.
    for (Kind k : {Kind::Read, Kind::Write, Kind::Restore, Kind::Defaults})
        if (KindName(k) == name)
            return k;
    return std::nullopt;
}

std::optional<JobRecord::Result> JobRecord::ResultFromName(const QString &name)
{
    // Same scheme for results; select falls back to Failed on an unknown name.
    for (Result r : {Result::Done, Result::Incomplete, Result::Failed})
        if (ResultName(r) == name)
            return r;
    return std::nullopt;
}

QString History::DefaultPath()
{
    // No separator is added here, so the data folder string has to end with one.
    return GetDataFolder() + QStringLiteral("history.sqlite");
}

History::History(const QString &path)
    : path_(path), connection_(QStringLiteral("rz4m-history-%1").arg(connections.fetchAndAddRelaxed(1)))
{
    // Without the driver nothing else can run: open_ stays false and error_ says why.
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
        error_ = QStringLiteral("Qt's SQLite driver (QSQLITE) is not installed");
        qCWarning(lcHistory, "history: %s", qUtf8Printable(error_));
        return;
    }
    // SQLite does not create missing folders, so the database's parent folder is made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    db.setDatabaseName(path);
    // Another program (the tool beside the window) may be writing: wait for it, within a limit.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    // Opening creates the file when it does not exist yet.
    if (!db.open()) {
        error_ = db.lastError().text();
        qCWarning(lcHistory, "history %s: %s", qUtf8Printable(path), qUtf8Printable(error_));
        return;
    }
    // WAL keeps a committed record whole whatever happens to the program; FULL syncs each commit
    // so that a power cut does not take the last records either.
    open_ = exec(QStringLiteral("PRAGMA journal_mode=WAL")) && exec(QStringLiteral("PRAGMA synchronous=FULL")) &&
            exec(QStringLiteral("PRAGMA foreign_keys=ON"));
    // Once one statement fails, the && stops the rest from running, so error_ keeps the first
    // failure's text.
    for (const char *sql : Schema)
        open_ = open_ && exec(QString::fromLatin1(sql));
    if (!open_)
        qCWarning(lcHistory, "history %s: %s", qUtf8Printable(path), qUtf8Printable(error_));
}

History::~History()
{
    {
        // The handle lives in its own scope so it is gone before removeDatabase, which Qt expects
        // to be called with no QSqlDatabase left for that connection.
        QSqlDatabase db = QSqlDatabase::database(connection_, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(connection_);
}

bool History::exec(const QString &sql) const
{
    // const, yet it records the failure in the mutable error_ for Error().
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    if (q.exec(sql))
        return true;
    error_ = q.lastError().text();
    return false;
}

bool History::writeRecord(const JobRecord &r, qint64 *id)
{
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QSqlQuery q(db);
    // *id of 0 means insert and learn the new id; any other value updates that row and replaces
    // its changes.
    if (*id) {
        q.prepare(QStringLiteral("UPDATE jobs SET time=?, serial=?, firmware=?, link=?, kind=?, source=?, source_file=?, "
                                 "car_step=?, result=?, checked=?, verdict=?, compared=?, differing=?, written=?, "
                                 "to_write=?, failure=?, settings=?, change_count=? WHERE id=?"));
    } else {
        q.prepare(QStringLiteral("INSERT INTO jobs (time, serial, firmware, link, kind, source, source_file, car_step, "
                                 "result, checked, verdict, compared, differing, written, to_write, failure, settings, "
                                 "change_count) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    }
    // 18 values in the order of the column lists above; an UPDATE appends the id as a 19th. Time
    // is stored as UTC ISO text with milliseconds, one fixed format, so ordering by the text
    // orders by time.
    const QList<QVariant> values{r.Time.toUTC().toString(Qt::ISODateWithMs), Text(r.Serial), Optional(r.Firmware),
                                 Text(r.Link), JobRecord::KindName(r.JobKind), Text(r.Source), Text(r.SourceFile),
                                 Text(r.CarStep), JobRecord::ResultName(r.JobResult), int(r.Checked), Text(r.Verdict),
                                 r.Compared, r.Differing, Optional(r.Written), Optional(r.ToWrite), Text(r.Failure),
                                 SettingsBlob(r.Settings),
                                 int(r.Changes.size())};
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (*id)
        q.addBindValue(*id);
    if (!q.exec()) {
        error_ = q.lastError().text();
        return false;
    }
    if (*id) {
        // An id with no row updates nothing without an error, so it is counted as a failure here.
        if (q.numRowsAffected() != 1) {
            error_ = QStringLiteral("no record %1").arg(*id);
            return false;
        }
        // Old changes go before the new ones are inserted, so an updated record never mixes both
        // lists.
        QSqlQuery del(db);
        del.prepare(QStringLiteral("DELETE FROM changes WHERE job=?"));
        del.addBindValue(*id);
        if (!del.exec()) {
            error_ = del.lastError().text();
            return false;
        }
    } else {
        *id = q.lastInsertId().toLongLong();
    }
    QSqlQuery c(db);
    c.prepare(QStringLiteral("INSERT INTO changes (job, pos, fn, pin, name, before, after) VALUES (?,?,?,?,?,?,?)"));
    // Positions are 0 to n-1 in the order of r.Changes, which is the order select reads them back
    // in.
    for (int i = 0; i < r.Changes.size(); ++i) {
        const JobChange &ch = r.Changes[i];
        for (const QVariant &v : {QVariant(*id), QVariant(i), QVariant(int(ch.Fn)), QVariant(int(ch.Pin)),
                                  Text(ch.Name), OptionalByte(ch.Before), OptionalByte(ch.After)})
            c.addBindValue(v);
        if (!c.exec()) {
            error_ = c.lastError().text();
            return false;
        }
    }
    return true;
}

std::optional<qint64> History::Add(const JobRecord &record)
{
    if (!open_)
        return std::nullopt;
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    if (!db.transaction()) {
        error_ = db.lastError().text();
        return std::nullopt;
    }
    qint64 id = 0;
    // The rollback removes a jobs row already inserted when a later change insert or the commit
    // fails, so a failed Add leaves nothing behind.
    if (!writeRecord(record, &id) || !db.commit()) {
        // Keeps writeRecord's own message and falls back to the driver's text only when there is
        // none.
        if (error_.isEmpty())
            error_ = db.lastError().text();
        db.rollback();
        return std::nullopt;
    }
    return id;
}

bool History::Update(const JobRecord &record)
{
    if (!open_ || record.Id <= 0)
        return false;
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    if (!db.transaction()) {
        error_ = db.lastError().text();
        return false;
    }
    // A copy that is never 0 here, so writeRecord takes its update path.
    qint64 id = record.Id;
    if (!writeRecord(record, &id) || !db.commit()) {
        db.rollback();
        return false;
    }
    return true;
}

QList<JobRecord> History::select(const QString &where, const QList<QVariant> &values, int limit) const
{
    QList<JobRecord> records;
    if (!open_)
        return records;
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    // One read transaction: the records and their changes from the same moment.
    db.transaction();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // where is pasted as given, and its ? placeholders are filled from values in order. A negative
    // limit adds no LIMIT at all, so every row comes back.
    q.prepare(QStringLiteral("SELECT id, time, serial, firmware, link, kind, source, source_file, car_step, result, "
                             "checked, verdict, compared, differing, written, to_write, failure, settings FROM jobs ") +
              where + QStringLiteral(" ORDER BY time DESC, id DESC") +
              (limit >= 0 ? QStringLiteral(" LIMIT %1").arg(limit) : QString()));
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        error_ = q.lastError().text();
        db.rollback();
        return records;
    }
    while (q.next()) {
        JobRecord r;
        r.Id = q.value(0).toLongLong();
        r.Time = QDateTime::fromString(q.value(1).toString(), Qt::ISODateWithMs);
        r.Serial = q.value(2).toString();
        r.Firmware = FromOptional(q.value(3));
        r.Link = q.value(4).toString();
        r.JobKind = JobRecord::KindFromName(q.value(5).toString()).value_or(JobRecord::Kind::Read);
        r.Source = q.value(6).toString();
        r.SourceFile = q.value(7).toString();
        r.CarStep = q.value(8).toString();
        r.JobResult = JobRecord::ResultFromName(q.value(9).toString()).value_or(JobRecord::Result::Failed);
        r.Checked = q.value(10).toInt() != 0;
        r.Verdict = q.value(11).toString();
        r.Compared = q.value(12).toInt();
        r.Differing = q.value(13).toInt();
        r.Written = FromOptional(q.value(14));
        r.ToWrite = FromOptional(q.value(15));
        r.Failure = q.value(16).toString();
        const QByteArray blob = q.value(17).toByteArray();
        // Pairs only: a final odd byte, if any, is dropped.
        for (qsizetype i = 0; i + 1 < blob.size(); i += 2)
            r.Settings.append({uint8_t(blob[i]), uint8_t(blob[i + 1])});
        records.append(r);
    }
    QSqlQuery c(db);
    c.setForwardOnly(true);
    c.prepare(QStringLiteral("SELECT fn, pin, name, before, after FROM changes WHERE job=? ORDER BY pos"));
    // One prepared query run again for each record, with that record's id bound anew each time.
    for (JobRecord &r : records) {
        c.addBindValue(r.Id);
        // A record whose changes cannot be read keeps an empty change list; the other records are
        // still returned.
        if (!c.exec())
            continue;
        while (c.next()) {
            JobChange ch;
            ch.Fn = uint8_t(c.value(0).toInt());
            ch.Pin = c.value(1).toInt() != 0;
            ch.Name = c.value(2).toString();
            if (const std::optional<int> b = FromOptional(c.value(3)))
                ch.Before = uint8_t(*b);
            if (const std::optional<int> a = FromOptional(c.value(4)))
                ch.After = uint8_t(*a);
            r.Changes.append(ch);
        }
    }
    db.commit();
    return records;
}

QList<JobRecord> History::Records(const Query &query) const
{
    // Three cases: no serial gives every record, exact compares the whole serial, and otherwise
    // the serial is searched as a substring.
    if (query.serial.isEmpty())
        return select(QString(), {}, query.limit);
    if (query.exact)
        return select(QStringLiteral("WHERE serial = ?"), {query.serial}, query.limit);
    QString pattern = query.serial;
    // Escapes the LIKE wildcards so they match only themselves: "A_1%" becomes "A\_1\%", and with
    // the outer wildcards the pattern is "%A\_1\%%". SQLite's LIKE ignores case for ASCII letters.
    pattern.replace(u'\\', QStringLiteral("\\\\")).replace(u'%', QStringLiteral("\\%")).replace(u'_', QStringLiteral("\\_"));
    return select(QStringLiteral("WHERE serial LIKE ? ESCAPE '\\'"), {u'%' + pattern + u'%'}, query.limit);
}

std::optional<JobRecord> History::Record(qint64 id) const
{
    // At most one row, since id is the primary key.
    const QList<JobRecord> r = select(QStringLiteral("WHERE id = ?"), {id}, 1);
    if (r.isEmpty())
        return std::nullopt;
    return r.first();
}
