#pragma once
// The job history in the data folder: an SQLite database (Qt SQL) in WAL mode, each record
// written in one transaction, so that a program killed at any moment leaves every record whole
// or absent.
#include "JobRecord.h"

#include <QList>
#include <QString>
#include <optional>

class History {
public:
    // Opens (and creates) the database at path; see IsOpen and Error.
    explicit History(const QString &path = DefaultPath());
    ~History();
    History(const History &) = delete;
    History &operator=(const History &) = delete;

    // The data folder's history.sqlite.
    static QString DefaultPath();
    const QString &Path() const { return path_; }
    bool IsOpen() const { return open_; }
    // Why the last operation failed.
    const QString &Error() const { return error_; }

    // Adds a record with its changes; its id, or nothing with Error().
    std::optional<qint64> Add(const JobRecord &record);
    // Replaces the record of record.Id and its changes; false with Error().
    bool Update(const JobRecord &record);

    struct Query {
        QString serial;     // empty: every module
        bool exact = false; // else the serial only contains it (any case)
        int limit = -1;
    };
    // Newest first.
    QList<JobRecord> Records(const Query &query) const;
    QList<JobRecord> Records() const { return Records(Query{}); }
    std::optional<JobRecord> Record(qint64 id) const;

private:
    bool exec(const QString &sql) const;
    bool writeRecord(const JobRecord &record, qint64 *id);
    QList<JobRecord> select(const QString &where, const QList<QVariant> &values, int limit) const;
    QString path_;
    QString connection_;
    bool open_ = false;
    mutable QString error_;
};
