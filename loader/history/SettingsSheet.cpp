/*
 * Builds a settings sheet by loading the description into trees of its own, applying the values
 * and walking both trees chapter by chapter. Each chapter becomes a heading row. Each flag shows
 * on or off, and each other function its value cell or its checked option. A row is marked when
 * the job changed its function or a function that its checked option assigns. Text lays the same
 * sheet out as plain lines.
 */
#include "SettingsSheet.h"
#include "HistoryTexts.h"
#include "LanguageEngine.h"
#include "MessageNumbers.h"
#include "ParameterTrees.h"
#include "ScriptedDialogs.h"

#include <QLocale>

namespace {

// The checked option of a function, with the values it keeps, as the tree's cells show them.
QString FunctionValue(const TParameterTrees &t, const ParamNode *function)
{
    // A function without children has no value; when the first child is a value parameter, its
    // cell stands for the whole function.
    if (function->childCount() == 0)
        return {};
    const ParamNode *first = function->child(0);
    if (first->Data.IsValueParameter)
        return t.CellText(first, TParameterTrees::Param1Column).trimmed();
    // Otherwise the first checked radio option gives the collapsed summary plus its non-empty
    // parameter cells in brackets, e.g. "Summary (5, 2)"; with no checked radio the value is
    // empty.
    for (int i = 0; i < function->childCount(); ++i) {
        const ParamNode *option = function->child(i);
        if (option->Check != CheckType::Radio || !option->Checked)
            continue;
        QString text = t.CollapsedSummary(function);
        QStringList kept;
        for (const int column : {TParameterTrees::Param1Column, TParameterTrees::Param2Column})
            if (const QString cell = t.CellText(option, column).trimmed(); !cell.isEmpty())
                kept << cell;
        if (!kept.isEmpty())
            text += QStringLiteral(" (") + kept.join(QStringLiteral(", ")) + u')';
        return text;
    }
    return {};
}

bool FunctionChanged(const ParamNode *function, const QSet<uint8_t> &changed)
{
    // Unchecked options never mark a function, even when they assign a changed function.
    if (changed.contains(function->Data.Number))
        return true;
    for (const auto &option : function->children())
        if (option->Checked && (changed.contains(option->Data.AssignedFn1) || changed.contains(option->Data.AssignedFn2)))
            return true;
    return false;
}

} // namespace

SettingsSheet SettingsSheet::Make(const TParameterTrees &described, const TFnMap &values, const QSet<uint8_t> &changed,
                                  const About &about)
{
    SettingsSheet sheet;
    sheet.Title = WideMess(SheetTitleMessage);
    sheet.Facts = {{WideMess(SheetModuleMessage), about.module},
                   {WideMess(SheetFirmwareMessage), about.firmware},
                   {WideMess(SheetDateMessage), about.date},
                   {WideMess(SheetCarMessage), about.car}};
    sheet.Signature = WideMess(SheetSignatureMessage);

    // Trees of their own, from the same description, show these values and nothing of the window's edits.
    TParameterTrees t;
    // Only a loaded description is read again; otherwise the trees stay without one.
    if (described.Description().kind == TParameterTrees::DescriptionStatus::Loaded) {
        ScriptedDialogs quiet;
        t.LoadFunctionsDescription(described.Description().path, quiet);
    }
    t.SelectDescriptionLanguage(described.FuncLang().Current);
    t.ApplyMap(values);

    bool marked = false;
    // VT comes before VST2, and only two levels are walked: chapters and their direct children.
    for (const ParamTree *tree : {&t.VT(), &t.VST2()}) {
        for (const auto &chapter : tree->root()->children()) {
            sheet.Rows << SheetRow{t.CellText(chapter.get(), TParameterTrees::NameColumn), QString(), true, false};
            for (const auto &n : chapter->children()) {
                SheetRow row;
                if (n->Data.IsFlag) {
                    row.Name = LangText(n->Data.Names, t.FuncLang().Current);
                    row.Value = WideMess(n->Checked ? FlagOnMessage : FlagOffMessage);
                    row.Changed = changed.contains(n->Data.Number);
                } else {
                    row.Name = t.CellText(n.get(), TParameterTrees::NameColumn);
                    row.Value = FunctionValue(t, n.get());
                    row.Changed = FunctionChanged(n.get(), changed);
                }
                marked = marked || row.Changed;
                sheet.Rows << row;
            }
        }
    }
    if (marked)
        sheet.ChangedNote = WideMess(SheetChangedNoteMessage);
    return sheet;
}

SettingsSheet SettingsSheet::ForRecord(const TParameterTrees &described, const JobRecord &record)
{
    QSet<uint8_t> changed;
    // PIN changes carry no function, so they mark nothing.
    for (const JobChange &c : record.Changes)
        if (!c.Pin)
            changed.insert(c.Fn);
    About about;
    about.module = record.Serial;
    about.firmware = record.Firmware ? QString::number(*record.Firmware) : QString();
    // The record's UTC time in local time, short form.
    about.date = QLocale().toString(record.Time.toLocalTime(), QLocale::ShortFormat);
    about.car = record.CarStep;
    return Make(described, HistoryTexts::SettingsMap(record), changed, about);
}

QString SettingsSheet::Text() const
{
    QString out = Title + u'\n';
    for (const auto &[caption, value] : Facts)
        out += caption + QStringLiteral(": ") + value + u'\n';
    // A setting line is indented two spaces, a changed one with "* " as well, e.g. "  * Name:
    // Value".
    for (const SheetRow &r : Rows)
        out += r.Chapter ? r.Name + u'\n'
                         : QStringLiteral("  ") + (r.Changed ? QStringLiteral("* ") : QString()) + r.Name +
                               QStringLiteral(": ") + r.Value + u'\n';
    if (!ChangedNote.isEmpty())
        out += ChangedNote + u'\n';
    return out + Signature + QStringLiteral(": ________________\n");
}
