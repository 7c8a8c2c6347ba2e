/*
 * Turns a write plan into readable rows and asks the person to confirm it. SettingTexts names a
 * function and its two values from the parameter trees. It tries flag nodes, a function node, an
 * option storing the value, the FN57 names, then plain numbers, in that order. WritePreview
 * collects a car row, the rows of each value change from ChangesFrom, and a PIN row, and renders
 * them as a table or text. ConfirmWritePlan shows the table and applies the ticked box: the
 * don't-ask setting for edits, or another module's PIN put into the plan.
 */
#include "WritePreview.h"
#include "ReadBackCheck.h"
#include "AppSettings.h"
#include "Dialogs.h"
#include "LanguageEngine.h"
#include "MessageNumbers.h"
#include "ParameterTrees.h"
#include "WritePlan.h"

#include <QFileInfo>
#include <QLocale>

#include <functional>
#include <map>

namespace {

// Depth-first over VT, then VST2; a matching node is not descended into, and the found check ends
// the walk at the first match, leaving null when none matches.
const ParamNode *FindNode(const TParameterTrees &trees, const std::function<bool(const ParamNode *)> &wanted)
{
    const ParamNode *found = nullptr;
    for (const ParamTree *tree : {&trees.VT(), &trees.VST2()}) {
        std::function<void(const ParamNode *)> walk = [&](const ParamNode *n) {
            for (const auto &c : n->children()) {
                if (found)
                    return;
                if (wanted(c.get()))
                    found = c.get();
                else
                    walk(c.get());
            }
        };
        walk(tree->root());
        if (found)
            break;
    }
    return found;
}

// Only the chapters' direct children are searched; AssignedFn1 serves as the flag's bit mask, and
// a zero mask excludes it.
QList<const ParamNode *> Flags(const TParameterTrees &trees, uint8_t fn)
{
    QList<const ParamNode *> flags;
    for (const ParamTree *tree : {&trees.VT(), &trees.VST2()})
        for (const auto &chapter : tree->root()->children())
            for (const auto &n : chapter->children())
                if (n->Data.IsFlag && n->Data.Number == fn && n->Data.AssignedFn1 != 0)
                    flags << n.get();
    return flags;
}

// Trimmed so an empty caption leaves the number alone, without a trailing space.
QString Shown(double value, const QStringList &captions, int lang)
{
    return (TParameterTrees::FormatNumber(value) + u' ' + LangText(captions, lang)).trimmed();
}

} // namespace

// Two upper-case hex digits: 0x57 gives "FN57", 0x0A "FN0A".
QString SettingTexts::Number(uint8_t fn)
{
    return QStringLiteral("FN%1").arg(fn, 2, 16, QChar(u'0')).toUpper();
}

QString SettingTexts::functionValue(const ParamNode *function, uint8_t value) const
{
    const int lang = trees_.FuncLang().Current;
    // A first child that is a value parameter means a scaled number: value 4 with Step1 0.5 shows
    // 2 with its caption.
    if (function->childCount() > 0 && function->child(0)->Data.IsValueParameter) {
        const TDescriptionNode &d = function->child(0)->Data;
        return Shown(value * d.Step1, d.Fn1Captions, lang);
    }
    // Options are numbered from 1, as the trees number them.
    if (value >= 1 && value <= function->childCount())
        return QString::number(value) + QStringLiteral(" - ") + LangText(function->child(value - 1)->Data.Names, lang);
    // A value of 0 or beyond the options shows as the bare number.
    return QString::number(value);
}

QList<SettingRow> SettingTexts::Rows(uint8_t fn, std::optional<uint8_t> a, std::optional<uint8_t> b) const
{
    const int lang = trees_.FuncLang().Current;
    const QString missing = WideMess(NotInModuleMessage);
    const auto text = [&](std::optional<uint8_t> v, const std::function<QString(uint8_t)> &shown) {
        return v ? shown(*v) : missing;
    };

    if (const QList<const ParamNode *> flags = Flags(trees_, fn); !flags.isEmpty()) {
        QList<SettingRow> rows;
        uint8_t covered = 0;
        const auto onOff = [](uint8_t mask) {
            return [mask](uint8_t v) { return WideMess((v & mask) ? FlagOnMessage : FlagOffMessage); };
        };
        for (const ParamNode *flag : flags) {
            const uint8_t mask = flag->Data.AssignedFn1;
            covered |= mask;
            // A flag whose bits agree gets no row but still counts as covered. With masks 0x01 and
            // 0x04, a 0x03 and b 0x01, both flags are skipped and the uncovered bit 0x02 gives one
            // numeric row, "3" to "1". A missing value gives every flag a row.
            if (a && b && (*a & mask) == (*b & mask))
                continue;
            rows << SettingRow{Number(fn), LangText(flag->Data.Names, lang), text(a, onOff(mask)), text(b, onOff(mask))};
        }
        // Bits that no flag shows still travel: say so in numbers.
        if (a && b && ((*a ^ *b) & ~covered) != 0)
            rows << SettingRow{Number(fn), QString(), QString::number(*a), QString::number(*b)};
        return rows;
    }

    const auto number = [](uint8_t v) { return QString::number(v); };
    if (const ParamNode *function = FindNode(trees_, [fn](const ParamNode *n) { return n->isFunction() && n->Data.Number == fn; })) {
        const auto shown = [&](uint8_t v) { return functionValue(function, v); };
        return {SettingRow{Number(fn), LangText(function->Data.Names, lang), text(a, shown), text(b, shown)}};
    }
    // A value that an option of another function keeps (a delay, a level).
    if (const ParamNode *option = FindNode(trees_, [fn](const ParamNode *n) {
            return n->isParameter() && (n->Data.AssignedFn1 == fn || n->Data.AssignedFn2 == fn);
        })) {
        const TDescriptionNode &d = option->Data;
        // Whichever of AssignedFn1 or AssignedFn2 matched picks the step and captions.
        const bool first = d.AssignedFn1 == fn;
        const auto shown = [&](uint8_t v) {
            return first ? Shown(v * d.Step1, d.Fn1Captions, lang) : Shown(v * d.Step2, d.Fn2Captions, lang);
        };
        const QString name = LangText(option->parent()->Data.Names, lang) + QStringLiteral(": ") + LangText(d.Names, lang);
        // Numbered as the tree shows the row: under its function.
        return {SettingRow{Number(option->parent()->Data.Number), name, text(a, shown), text(b, shown)}};
    }
    // FN57 as the car page's choosers name its values: 1 is "Auto", others a variant number.
    if (fn == 0x57) {
        const auto variant = [](uint8_t v) { return v == 1 ? WideMess(88) : WideMess(89) + QString::number(v); };
        return {SettingRow{Number(fn), QString(), text(a, variant), text(b, variant)}};
    }
    return {SettingRow{Number(fn), QString(), text(a, number), text(b, number)}};
}

// The group alone, or "group/subgroup" when FN07 holds one, such as "12/3".
QString WritePreview::LearnedText(const WritePlan &plan)
{
    const auto car = plan.LearnedCar();
    if (!car)
        return WideMess(62);
    QString text = QString::number(car->first);
    if (car->second != 0xFF)
        text += u'/' + QString::number(car->second);
    return text;
}

QString WritePreview::TitleOf(const WritePlan &plan)
{
    // Only Backup and Unwritten titles use the time; a template shows its file name without the
    // folder.
    const QString when = QLocale().toString(plan.sourceTime, QStringLiteral("dd.MM.yyyy HH:mm"));
    switch (plan.source) {
    case WritePlan::Source::Template:
        return WideMess(PlanTemplateTitleMessage).arg(QFileInfo(plan.sourceFile).fileName());
    case WritePlan::Source::Backup:
        return WideMess(PlanBackupTitleMessage).arg(when);
    case WritePlan::Source::Unwritten:
        return WideMess(PlanUnwrittenTitleMessage).arg(when);
    case WritePlan::Source::Defaults:
    case WritePlan::Source::Edits:
        break;
    }
    return WideMess(WritePreviewTitleMessage);
}

WritePreview::WritePreview(const TParameterTrees &trees, const WritePlan &plan) : Title(TitleOf(plan))
{
    const QString learned = LearnedText(plan);
    if (plan.car == WritePlan::CarStep::Reset && plan.LearnedCar()) {
        Changes << SettingRow{QString(), WideMess(CarForgetsMessage).arg(learned), learned, WideMess(CarAutoMessage)};
    } else if (plan.car == WritePlan::CarStep::SetCar) {
        const QString pair = QString::number(plan.group) + u'/' + QString::number(plan.subgroup);
        // Compared as text, so choosing 12/3 while 12/3 is learned adds no row.
        if (pair != learned)
            Changes << SettingRow{QString(), WideMess(CarProgramMessage), learned,
                                  plan.carName.isEmpty() ? pair : plan.carName + " (" + pair + ')'};
    }
    const SettingTexts texts(trees);
    for (const ValueChange &c : ChangesFrom(plan.reading, plan.Sends()))
        if (!(plan.endMarkFollows && c.fn == ReadBackCheck::EndMarkFn))
            Changes << texts.Rows(c.fn, c.before, c.after);
    // The PIN row carries no values, so the digits appear in neither the table nor the text.
    if (plan.pin)
        Changes << SettingRow{QString(), WideMess(PinChangesMessage), QString(), QString()};
}

QStringList WritePreview::Headers()
{
    return {WideMess(SettingNumberColumnMessage), WideMess(SettingNameColumnMessage), WideMess(ModuleValueColumnMessage),
            WideMess(NewValueColumnMessage)};
}

QList<QStringList> WritePreview::TableRows() const
{
    QList<QStringList> rows;
    for (const SettingRow &r : Changes)
        rows << r.cells();
    return rows;
}

QString WritePreview::Text() const
{
    if (NothingChanges())
        return Title + u'\n' + WideMess(NothingChangedMessage) + u'\n';
    QString out = Title + u'\n' + WideMess(WritePreviewTextMessage) + u'\n';
    for (const SettingRow &r : Changes) {
        // trimmed removes the space an empty Number leaves; a row with no values, such as the PIN
        // row, prints its name alone.
        QString line = QStringLiteral("  ") + QStringList{r.Number, r.Name}.join(u' ').trimmed();
        if (!r.First.isEmpty() || !r.Second.isEmpty())
            line += QStringLiteral(": ") + r.First + QStringLiteral(" -> ") + r.Second;
        out += line + u'\n';
    }
    return out;
}

bool ConfirmWritePlan(Dialogs &dialogs, const TParameterTrees &trees, WritePlan &plan)
{
    const QString section = QStringLiteral("Settings");
    const bool editsOnly = plan.source == WritePlan::Source::Edits;
    // Only plain edits can skip the preview; an absent key reads as "1", so the preview is shown.
    if (editsOnly && ReadSetting(section, QString::fromLatin1(PreviewAskKey), QStringLiteral("1")) == QLatin1String("0"))
        return true;
    const WritePreview preview(trees, plan);
    const bool offerPin = plan.pinStep == WritePlan::PinStep::OtherModule && plan.otherModulePin;
    if (preview.NothingChanges() && !offerPin) {
        TranslatedMessageBox(dialogs, WideMess(NothingChangedMessage), Dialogs::Kind::Information, Dialogs::Ok);
        return false;
    }
    // The box means "don't ask again" for edits and "also write that PIN" for another module's
    // backup; otherwise it has no text and checked stays false.
    const QString checkText = editsOnly ? WideMess(DontAskAgainMessage)
                              : offerPin ? WideMess(AlsoWriteOtherPinMessage).arg(plan.sourceSerial)
                                         : QString();
    bool checked = false;
    // Where the plan came from heads the text as well: a title bar may not show it.
    const QString text = editsOnly ? WideMess(WritePreviewTextMessage)
                                   : preview.Title + u'\n' + WideMess(WritePreviewTextMessage);
    const int answer = dialogs.tableBox(Dialogs::Kind::Confirmation, preview.Title, text,
                                        {WritePreview::Headers(), preview.TableRows()}, Dialogs::Yes | Dialogs::No,
                                        WideMess(WriteButtonMessage), WideMess(40), checkText, &checked);
    if (answer != Dialogs::Yes)
        return false;
    if (editsOnly && checked)
        WriteSetting(section, QString::fromLatin1(PreviewAskKey), QStringLiteral("0"));
    // The offered PIN becomes a FromFile PIN, so Expected now includes functions 1 to 4.
    if (offerPin && checked) {
        plan.pin = plan.otherModulePin;
        plan.pinStep = WritePlan::PinStep::FromFile;
    }
    return true;
}
