/*
 * Makes the texts the history dialog shows: column titles, a record's six cells, its changes as
 * rows of the parameter trees, and the function map its settings give back for a new write. The
 * words stored in a record, such as its source, kind and result, become messages from the
 * catalogue here.
 */
#include "HistoryTexts.h"
#include "LanguageEngine.h"
#include "MessageNumbers.h"

#include <QLocale>
#include <algorithm>

QStringList HistoryTexts::Headers()
{
    return {WideMess(HistoryTimeColumnMessage), WideMess(HistorySerialColumnMessage), WideMess(HistoryJobColumnMessage),
            WideMess(HistorySourceColumnMessage), WideMess(HistoryResultColumnMessage), WideMess(HistoryCheckColumnMessage)};
}

namespace {

QString JobText(JobRecord::Kind k)
{
    switch (k) {
    case JobRecord::Kind::Read: return WideMess(JobReadMessage);
    case JobRecord::Kind::Write: return WideMess(JobWriteMessage);
    case JobRecord::Kind::Restore: return WideMess(JobRestoreMessage);
    case JobRecord::Kind::Defaults: return WideMess(JobDefaultsMessage);
    }
    return {};
}

QString SourceText(const JobRecord &r)
{
    const struct {
        const char *source;
        int message;
    } sources[] = {{"module", SourceModuleMessage},     {"edits", SourceEditsMessage},
                   {"template", SourceTemplateMessage}, {"backup", SourceBackupMessage},
                   {"unwritten", SourceUnwrittenMessage}, {"history", SourceHistoryMessage},
                   {"defaults", JobDefaultsMessage}};
    for (const auto &s : sources)
        if (r.Source == QLatin1String(s.source)) {
            const QString text = WideMess(s.message);
            // A message with %1 takes the source file, e.g. a template's file name; trimming stops
            // an empty file name from leaving a stray space. A source word missing from the table
            // is shown as stored.
            return text.contains(QLatin1String("%1")) ? text.arg(r.SourceFile).trimmed() : text;
        }
    return r.Source;
}

QString ResultText(const JobRecord &r)
{
    switch (r.JobResult) {
    case JobRecord::Result::Done: return WideMess(ResultDoneMessage);
    case JobRecord::Result::Incomplete:
        // Missing counts go in as 0: settings written first, then settings to write.
        return WideMess(ResultIncompleteMessage).arg(r.Written.value_or(0)).arg(r.ToWrite.value_or(0));
    case JobRecord::Result::Failed: return WideMess(ResultFailedMessage);
    }
    return {};
}

QString CheckText(const JobRecord &r)
{
    // An empty verdict means no check applies; Checked wins over the verdict text, and any verdict
    // other than "differs" reads as not checked.
    if (r.Verdict.isEmpty())
        return {};
    if (r.Checked)
        return WideMess(CheckHeldMessage);
    if (r.Verdict == QLatin1String("differs"))
        return WideMess(CheckDifferedMessage).arg(r.Differing);
    return WideMess(NotCheckedMessage);
}

} // namespace

QStringList HistoryTexts::Cells(const JobRecord &r)
{
    // The stored UTC time is shown in local time.
    return {QLocale().toString(r.Time.toLocalTime(), QStringLiteral("yyyy-MM-dd HH:mm:ss")), r.Serial, JobText(r.JobKind),
            SourceText(r), ResultText(r), CheckText(r)};
}

QList<JobRecord> HistoryTexts::ConnectedFirst(QList<JobRecord> records, const QString &serial)
{
    // An empty serial would match every record that has no serial, so the list is then left as
    // given.
    if (!serial.isEmpty())
        std::stable_partition(records.begin(), records.end(), [&](const JobRecord &r) { return r.Serial == serial; });
    return records;
}

QList<SettingRow> HistoryTexts::ChangeRows(const TParameterTrees &trees, const JobRecord &record)
{
    const SettingTexts texts(trees);
    QList<SettingRow> rows;
    for (const JobChange &c : record.Changes) {
        if (c.Pin) {
            // The record holds no PIN values, so a PIN change becomes a fixed row with no values.
            rows << SettingRow{QString(), WideMess(PinChangesMessage), QString(), QString()};
            continue;
        }
        QList<SettingRow> shown = texts.Rows(c.Fn, c.Before, c.After);
        // Without the description the recorded name stands in.
        for (SettingRow &row : shown)
            if (row.Name.isEmpty())
                row.Name = c.Name;
        rows << shown;
    }
    return rows;
}

TFnMap HistoryTexts::SettingsMap(const JobRecord &record)
{
    TFnMap map;
    // Settings fill the map from its first entry in stored order; any beyond TFnMap::Size are
    // dropped, and the entries after the last setting keep their default.
    for (int i = 0; i < record.Settings.size() && i < TFnMap::Size; ++i)
        map.Entries[size_t(i)] = TFnMapEntry{record.Settings[i].first, record.Settings[i].second};
    return map;
}
