#include "WritePreview.h"
#include "LanguageEngine.h"
#include "MessageNumbers.h"
#include "ParameterTrees.h"

#include <functional>
#include <map>

namespace {

const ParamNode *FindNode(const TParameterTrees &trees, const std::function<bool(const ParamNode *)> &wanted)
{
    const ParamNode *found = nullptr;
    for (const ParamTree *tree : {&trees.VT, &trees.VST2}) {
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

QList<const ParamNode *> Flags(const TParameterTrees &trees, uint8_t fn)
{
    QList<const ParamNode *> flags;
    for (const ParamTree *tree : {&trees.VT, &trees.VST2})
        for (const auto &chapter : tree->root()->children())
            for (const auto &n : chapter->children())
                if (n->Data.IsFlag && n->Data.Number == fn && n->Data.AssignedFn1 != 0)
                    flags << n.get();
    return flags;
}

QString Shown(double value, const QStringList &captions, int lang)
{
    return (TParameterTrees::FormatNumber(value) + u' ' + LangText(captions, lang)).trimmed();
}

} // namespace

QString SettingTexts::Number(uint8_t fn)
{
    return QStringLiteral("FN%1").arg(fn, 2, 16, QChar(u'0')).toUpper();
}

QString SettingTexts::functionValue(const ParamNode *function, uint8_t value) const
{
    const int lang = trees_.FuncLang.Current;
    if (function->childCount() > 0 && function->child(0)->Data.IsValueParameter) {
        const TDescriptionNode &d = function->child(0)->Data;
        return Shown(value * d.Step1, d.Fn1Captions, lang);
    }
    // Options are numbered from 1, as the trees number them.
    if (value >= 1 && value <= function->childCount())
        return QString::number(value) + QStringLiteral(" - ") + LangText(function->child(value - 1)->Data.Names, lang);
    return QString::number(value);
}

QList<SettingRow> SettingTexts::Rows(uint8_t fn, std::optional<uint8_t> a, std::optional<uint8_t> b) const
{
    const int lang = trees_.FuncLang.Current;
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
        const bool first = d.AssignedFn1 == fn;
        const auto shown = [&](uint8_t v) {
            return first ? Shown(v * d.Step1, d.Fn1Captions, lang) : Shown(v * d.Step2, d.Fn2Captions, lang);
        };
        const QString name = LangText(option->parent()->Data.Names, lang) + QStringLiteral(": ") + LangText(d.Names, lang);
        return {SettingRow{Number(fn), name, text(a, shown), text(b, shown)}};
    }
    // FN57 as the car page's choosers name its values: 1 is "Auto", others a variant number.
    if (fn == 0x57) {
        const auto variant = [](uint8_t v) { return v == 1 ? WideMess(88) : WideMess(89) + QString::number(v); };
        return {SettingRow{Number(fn), QString(), text(a, variant), text(b, variant)}};
    }
    return {SettingRow{Number(fn), QString(), text(a, number), text(b, number)}};
}

WritePreview::WritePreview(const TParameterTrees &trees, const TFnMap &before, const TFnMap &after, bool pinChanges,
                           const std::optional<CarChange> &car)
{
    if (car)
        Changes << SettingRow{QString(), WideMess(CarProgramMessage), car->before, car->after};
    const SettingTexts texts(trees);
    // The last entry of a function is the value the module keeps; rows go by function number.
    std::map<uint8_t, uint8_t> sent;
    for (const TFnMapEntry &e : after.Entries)
        if (WrittenFromMap(e.Fn))
            sent[e.Fn] = e.Value;
    for (const auto &[fn, value] : sent) {
        const int was = before.find(fn);
        const std::optional<uint8_t> old = was >= 0 ? std::optional<uint8_t>(before[was].Value) : std::nullopt;
        if (old != value)
            Changes << texts.Rows(fn, old, value);
    }
    if (pinChanges)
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
        return WideMess(NothingChangedMessage) + u'\n';
    QString out = WideMess(WritePreviewTextMessage) + u'\n';
    for (const SettingRow &r : Changes) {
        QString line = QStringLiteral("  ") + QStringList{r.Number, r.Name}.join(u' ').trimmed();
        if (!r.First.isEmpty() || !r.Second.isEmpty())
            line += QStringLiteral(": ") + r.First + QStringLiteral(" -> ") + r.Second;
        out += line + u'\n';
    }
    return out;
}

bool WritePreview::PinChanges(const std::optional<std::array<uint8_t, 4>> &pin, const TFnMap &module)
{
    if (!pin)
        return false;
    for (int k = 0; k < 4; ++k) {
        const int i = module.find(uint8_t(k + 1));
        if (i < 0 || module[i].Value != (*pin)[size_t(k)])
            return true;
    }
    return false;
}
