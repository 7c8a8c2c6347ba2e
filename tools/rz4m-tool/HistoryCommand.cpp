// history: the job history of the data folder, newest first, as text or JSON.
#include "History.h"
#include "RzTool.h"
#include "WritePreview.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

QJsonValue Byte(const std::optional<uint8_t> &v)
{
    // A missing value becomes JSON null rather than 0, so an unknown byte stays distinct from a
    // real zero.
    return v ? QJsonValue(int(*v)) : QJsonValue(QJsonValue::Null);
}

QJsonValue Number(const std::optional<int> &v)
{
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

QJsonObject RecordJson(const JobRecord &r)
{
    QJsonArray changes;
    for (const JobChange &c : r.Changes) {
        // The PIN is only ever "changed": its digits are not in the history.
        if (c.Pin)
            changes.append(QJsonObject{{"fn", "PIN"}, {"name", c.Name}, {"before", QJsonValue::Null}, {"after", "changed"}});
        else
            changes.append(QJsonObject{{"fn", int(c.Fn)}, {"name", c.Name}, {"before", Byte(c.Before)}, {"after", Byte(c.After)}});
    }
    return QJsonObject{{"id", r.Id},
                       {"time", r.Time.toUTC().toString(Qt::ISODate)},
                       {"serial", r.Serial},
                       {"firmware", Number(r.Firmware)},
                       {"link", r.Link},
                       {"kind", JobRecord::KindName(r.JobKind)},
                       {"source", r.Source},
                       {"sourceFile", r.SourceFile},
                       {"carStep", r.CarStep},
                       {"result", JobRecord::ResultName(r.JobResult)},
                       {"checked", r.Checked},
                       {"verdict", r.Verdict},
                       {"written", Number(r.Written)},
                       {"toWrite", Number(r.ToWrite)},
                       {"failure", r.Failure},
                       {"changes", changes}};
}

QString ValueText(const std::optional<uint8_t> &v)
{
    return v ? QString::number(*v) : QStringLiteral("-");
}

QString RecordText(const JobRecord &r)
{
    // The header fields are time, serial, kind, source and result, joined by two spaces. Source
    // and file are trimmed together, so an empty file name leaves no stray space.
    QStringList head{r.Time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), r.Serial,
                     JobRecord::KindName(r.JobKind), (r.Source + u' ' + r.SourceFile).trimmed(),
                     JobRecord::ResultName(r.JobResult)};
    // Progress is shown only for jobs that did not finish and only when both counts are known, for
    // example "3 of 5 written".
    if (r.JobResult != JobRecord::Result::Done && r.Written && r.ToWrite)
        head << QStringLiteral("%1 of %2 written").arg(*r.Written).arg(*r.ToWrite);
    // When there is a verdict, a checked job shows just "checked" and any other job shows the
    // verdict text; an empty verdict adds nothing.
    if (!r.Verdict.isEmpty())
        head << (r.Checked ? QStringLiteral("checked") : r.Verdict);
    QString out = head.join(QStringLiteral("  ")) + u'\n';
    for (const JobChange &c : r.Changes) {
        if (c.Pin)
            out += QStringLiteral("    PIN: changed\n");
        else
            out += QStringLiteral("    ") + (SettingTexts::Number(c.Fn) + u' ' + c.Name).trimmed() + QStringLiteral(": ") +
                   ValueText(c.Before) + QStringLiteral(" -> ") + ValueText(c.After) + u'\n';
    }
    return out;
}

} // namespace

int HistoryCommand(const ToolArgs &args, ToolIo &io)
{
    History history;
    // When the history cannot be opened, its path and the reason are printed and the command is
    // refused.
    if (!history.IsOpen()) {
        io.printError(QStringLiteral("%1: %2\n").arg(history.Path(), history.Error()));
        return ExitRefused;
    }
    // Records are filtered by the serial given on the command line, matched exactly rather than by
    // part.
    History::Query query;
    query.serial = args.serial;
    query.exact = true;
    // The records are printed in the order Records returns them; no sorting happens here.
    const QList<JobRecord> records = history.Records(query);
    if (args.json) {
        QJsonArray list;
        for (const JobRecord &r : records)
            list.append(RecordJson(r));
        io.printJson(QJsonDocument(list));
        return ExitOk;
    }
    for (const JobRecord &r : records)
        io.print(RecordText(r));
    return ExitOk;
}
