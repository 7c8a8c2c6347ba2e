#pragma once
// One job of the history: a reading of a module or a write to it (Save, a restore, "Set
// default"), with what it changed and how it ended.
#include <QDateTime>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>
#include <utility>

struct JobChange {
    uint8_t Fn = 0;
    // The PIN is recorded only as changed: no digits, no function number.
    bool Pin = false;
    QString Name; // in the description language in use when it was recorded
    std::optional<uint8_t> Before, After; // nothing: the module does not have it
    bool operator==(const JobChange &) const = default;
};

struct JobRecord {
    enum class Kind { Read, Write, Restore, Defaults };
    enum class Result { Done, Incomplete, Failed };

    qint64 Id = 0;
    QDateTime Time; // UTC
    QString Serial;
    std::optional<int> Firmware;
    QString Link; // "direct" or "base"
    Kind JobKind = Kind::Read;
    // Where the settings written came from: "module" (a reading), "edits", "template", "backup",
    // "unwritten", "history", "defaults"; SourceFile names the template or backup file.
    QString Source;
    QString SourceFile;
    QString CarStep;
    Result JobResult = Result::Done;
    // The check after writing held (the module's next reading holds every setting written).
    bool Checked = false;
    // "passed", "differs", "not checked"; empty where there is no check (readings, defaults).
    QString Verdict;
    int Compared = 0, Differing = 0;
    // How far a write got: settings sent of those it was to send.
    std::optional<int> Written, ToWrite;
    QString Failure;
    QList<JobChange> Changes;
    // The module's settings after the job (as read, or as the write meant them), without the PIN.
    QList<std::pair<uint8_t, uint8_t>> Settings;

    static QString KindName(Kind k);
    static QString ResultName(Result r);
    static std::optional<Kind> KindFromName(const QString &name);
    static std::optional<Result> ResultFromName(const QString &name);
};
