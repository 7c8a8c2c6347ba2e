/*
 * Turns the write, reading and template signals into job records in the history store. A write is
 * saved as Incomplete when it starts and completed when it ends. A write that ran to its end then
 * waits in checking_ for the next reading, which compares it with the module or, for "Set
 * default", fills in what changed. A reading with no write waiting becomes a Read record of its
 * own. source_ and sourceFile_ carry where the next write's settings came from; a loaded template
 * or NoteHistorySource sets them, and the end of a recorded write or of any reading resets them to
 * "edits".
 */
#include "HistoryRecorder.h"
#include "Backups.h"
#include "History.h"
#include "LanguageEngine.h"
#include "Logging.h"
#include "MessageNumbers.h"
#include "ModuleLinks.h"
#include "ParameterTrees.h"
#include "ReadOut.h"
#include "Templates.h"
#include "WriteAll.h"
#include "WritePreview.h"

#include <QDir>
#include <QFileInfo>
#include <map>

HistoryRecorder::HistoryRecorder(History &history, TParameterTrees &trees, ModuleLinks &links, TReadOut &readOut,
                                 TWriteAll &writer, TTemplates &templates, QObject *parent)
    : QObject(parent), Store(history), trees_(trees), links_(links), writer_(writer)
{
    connect(&writer, &TWriteAll::writeStarted, this, &HistoryRecorder::writeStarted);
    connect(&writer, &TWriteAll::writeEnded, this, &HistoryRecorder::writeEnded);
    connect(&readOut, &TReadOut::finished, this, &HistoryRecorder::readingEnded);
    connect(&templates, &TTemplates::templateLoaded, this, &HistoryRecorder::templateLoaded);
}

// Read by the next writeStarted: SourceName keeps "history" over the plan's own word, and the
// record's SourceFile becomes "#" and the id, e.g. "#42" for record 42.
void HistoryRecorder::NoteHistorySource(qint64 recordId)
{
    source_ = QStringLiteral("history");
    sourceFile_ = QStringLiteral("#%1").arg(recordId);
}

// A file counts as a backup only when Backups describes it and it lies in the backup folder
// itself; a described file anywhere else is recorded as a template.
void HistoryRecorder::templateLoaded(const QString &fileName)
{
    sourceFile_ = QFileInfo(fileName).fileName();
    const std::optional<TBackupFile> backup = Backups::Describe(fileName);
    if (backup && QFileInfo(fileName).absolutePath() == QDir(Backups::Folder()).absolutePath())
        source_ = backup->Unwritten ? QStringLiteral("unwritten") : QStringLiteral("backup");
    else
        source_ = QStringLiteral("template");
}

QList<std::pair<uint8_t, uint8_t>> HistoryRecorder::SettingsOf(const TFnMap &map)
{
    // Functions 0 to 4 and 0xFF are left out; the std::map keeps one value per function, the last
    // entry winning on duplicates, and orders the list by function number.
    std::map<uint8_t, uint8_t> kept;
    for (const TFnMapEntry &e : map.Entries)
        if (e.Fn > 4 && e.Fn != 0xFF)
            kept[e.Fn] = e.Value;
    return {kept.begin(), kept.end()};
}

QList<JobChange> HistoryRecorder::Changes(const TParameterTrees &trees, const TFnMap &before, const TFnMap &after)
{
    const SettingTexts texts(trees);
    QList<JobChange> changes;
    // Only the values a write-all sends count; each change gets the distinct, non-empty row names
    // the trees give it, joined with commas, and is never marked as the PIN.
    for (const ValueChange &c : ChangesFrom(before, SentValues(after))) {
        QStringList names;
        for (const SettingRow &row : texts.Rows(c.fn, c.before, c.after))
            if (!row.Name.isEmpty() && !names.contains(row.Name))
                names << row.Name;
        changes << JobChange{c.fn, false, names.join(QStringLiteral(", ")), c.before, c.after};
    }
    return changes;
}

bool HistoryRecorder::describeModule(JobRecord &r) const
{
    const ModuleLink *link = links_.Active();
    // Without an active link nothing is filled and the caller makes no record; the time is the
    // moment of this call, in UTC.
    if (!link)
        return false;
    r.Time = QDateTime::currentDateTimeUtc();
    r.Serial = link->SerialNumber();
    r.Firmware = link->FirmwareVersion();
    r.Link = link->Name();
    return true;
}

bool HistoryRecorder::save(JobRecord &r)
{
    // A record with an id is updated in place; a new one is added and takes the store's id, or 0
    // when adding fails, so a later save of the same record tries to add it again.
    if (r.Id > 0 ? Store.Update(r) : [&] {
            const std::optional<qint64> id = Store.Add(r);
            r.Id = id.value_or(0);
            return id.has_value();
        }()) {
        // Fires on every add and update, so one write can be reported three times: at its start,
        // its end and its check.
        emit recorded(r.Id);
        return true;
    }
    // The history never stops a job: the log says what was not recorded.
    qCWarning(lcHistory, "not recorded (%s %s): %s", qUtf8Printable(JobRecord::KindName(r.JobKind)),
              qUtf8Printable(r.Serial), qUtf8Printable(Store.Error()));
    return false;
}

// The car step as the record shows it: nothing when the module keeps its car.
static QString CarStepOf(const WritePlan &plan)
{
    switch (plan.car) {
    case WritePlan::CarStep::Keep: return {};
    case WritePlan::CarStep::Reset: return WideMess(CarAutoMessage);
    case WritePlan::CarStep::SetCar: break;
    }
    // SetCar shows group and subgroup, e.g. "3/7", or the car's name before them in brackets.
    const QString pair = QString::number(plan.group) + u'/' + QString::number(plan.subgroup);
    return plan.carName.isEmpty() ? pair : plan.carName + QStringLiteral(" (") + pair + u')';
}

// The plan's own word for where it came from; "history" when a record was written again.
static QString SourceName(const WritePlan &plan, const QString &noted)
{
    // "Write these settings again" loads the record's settings as a template would.
    if (noted == QLatin1String("history"))
        return noted;
    return plan.SourceName();
}

void HistoryRecorder::writeStarted(const WritePlan &plan)
{
    const bool fromDefaults = plan.restoresDefaults;
    JobRecord r;
    // A new write drops the check of an earlier one; without a module neither the write nor a
    // check is recorded.
    checking_.reset();
    if (!describeModule(r)) {
        writing_.reset();
        return;
    }
    if (fromDefaults) {
        r.JobKind = JobRecord::Kind::Defaults;
        r.Source = QStringLiteral("defaults");
    } else {
        r.Source = SourceName(plan, source_);
        // A history source keeps the record's "#id"; otherwise only the file name of the plan's
        // source path is kept.
        r.SourceFile = r.Source == QLatin1String("history") ? sourceFile_
                       : plan.sourceFile.isEmpty()           ? QString()
                                                             : QFileInfo(plan.sourceFile).fileName();
        // A backup, an unwritten backup or a history record makes the write a Restore; any other
        // source a Write.
        const bool restore = r.Source == QLatin1String("backup") || r.Source == QLatin1String("unwritten") ||
                             r.Source == QLatin1String("history");
        r.JobKind = restore ? JobRecord::Kind::Restore : JobRecord::Kind::Write;
    }
    r.CarStep = CarStepOf(plan);
    // Kept for writeEnded and for the "Set default" check in readingEnded, which both compare
    // against it.
    before_ = plan.reading;
    // Recorded before anything is sent, as not finished: a program that ends during the write
    // leaves a record of what it was writing. The end of the write completes it.
    r.JobResult = JobRecord::Result::Incomplete;
    // "Set default" records get no changes or settings here: what it changes shows only in the
    // next reading.
    if (!fromDefaults) {
        const TFnMap &intended = plan.map;
        r.Changes = Changes(trees_, before_, intended);
        r.Settings = SettingsOf(intended);
        r.Verdict = QStringLiteral("not checked");
    }
    save(r);
    // Set even when save failed, so the end of the write still tries to record it.
    writing_ = r;
}

void HistoryRecorder::writeEnded(const WritePlan &plan, bool cutShort)
{
    const bool fromDefaults = plan.restoresDefaults;
    if (!writing_)
        return;
    // Taking writing_ out first means a second end of the same write finds nothing and returns.
    JobRecord r = *std::exchange(writing_, std::nullopt);
    source_ = QStringLiteral("edits");
    sourceFile_.clear();
    if (!fromDefaults) {
        // What the plan meant to send (a cut-short write too).
        const TFnMap &intended = plan.map;
        r.Changes = Changes(trees_, before_, intended);
        // The PIN is added as a bare changed row when the plan sends one that differs from the PIN
        // read before.
        if (plan.pin && PinOf(before_) != plan.pin)
            r.Changes << JobChange{0, true, WideMess(PinMessage), std::nullopt, std::nullopt};
        r.Settings = SettingsOf(intended);
        r.Written = writer_.SettingsWritten;
        r.ToWrite = writer_.SettingsToWrite;
    } else {
        // For "Set default" the settings from before stand until the check reading replaces them.
        r.Settings = SettingsOf(before_);
    }
    if (cutShort) {
        // A cut-short write that sent some settings stays Incomplete, e.g. 12 of 40; one that sent
        // none is Failed. The failure text is the writer's message, or the disconnect message when
        // it has none.
        r.JobResult = writer_.SettingsWritten > 0 ? JobRecord::Result::Incomplete : JobRecord::Result::Failed;
        r.Failure = WideMess(writer_.WriteFailure ? writer_.WriteFailure : int(ModuleDisconnectedMessage));
        r.Verdict = fromDefaults ? QString() : QStringLiteral("not checked");
    } else {
        r.JobResult = JobRecord::Result::Done;
        // The next reading decides; until it has, the record says the check is still to come.
        r.Verdict = fromDefaults ? QString() : QStringLiteral("not checked");
    }
    // Only a write that ran to its end and was saved waits for a check.
    if (!save(r))
        return;
    if (!cutShort) {
        checking_ = r;
        written_ = plan;
    }
}

void HistoryRecorder::readingEnded(bool ok)
{
    source_ = QStringLiteral("edits");
    sourceFile_.clear();
    if (checking_) {
        JobRecord r = *std::exchange(checking_, std::nullopt);
        // A failed reading saves the waiting record as it was, so it keeps "not checked".
        if (ok && r.JobKind == JobRecord::Kind::Defaults) {
            // What "Set default" changed shows only in the reading after it.
            r.Changes = Changes(trees_, before_, trees_.ModuleMap());
            r.Settings = SettingsOf(trees_.ModuleMap());
        } else if (ok) {
            const ReadBackCheck check(written_, trees_.FnMap());
            r.Compared = check.Compared;
            r.Differing = int(check.Differences.size());
            // Compared above 0 with Passed gives "passed", compared above 0 without it "differs",
            // and Compared 0 "not checked" whatever Passed says.
            r.Checked = check.Compared > 0 && check.Passed();
            r.Verdict = r.Checked ? QStringLiteral("passed")
                                  : (check.Compared > 0 ? QStringLiteral("differs") : QStringLiteral("not checked"));
            r.Settings = SettingsOf(trees_.ModuleMap());
        }
        save(r);
        return;
    }
    // A reading with no write waiting is its own Read record; a failed one is saved as Failed with
    // no settings.
    JobRecord r;
    if (!describeModule(r))
        return;
    r.JobKind = JobRecord::Kind::Read;
    r.Source = QStringLiteral("module");
    r.JobResult = ok ? JobRecord::Result::Done : JobRecord::Result::Failed;
    if (ok)
        r.Settings = SettingsOf(trees_.ModuleMap());
    save(r);
}
