// Functions.csv: TAB-separated UTF-8 lines; "#TOPLINE" names the columns, "#LANGUAGE" names the
// description languages and starts node creation.
#include "ByteHelpers.h"
#include "Dialogs.h"
#include "LanguageEngine.h"
#include "Logging.h"
#include "MessageNumbers.h"
#include "ParameterTrees.h"
#include "asciiTOunicode.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

struct LanguageColumns {
    int name, fn1Caption, fn2Caption, hint;
};

struct Columns {
    std::vector<LanguageColumns> languages;
    int number = 0, step1 = 0, min1 = 0, max1 = 0, step2 = 0, min2 = 0, max2 = 0;
    int assignedFn1 = 0, assignedFn2 = 0, table2 = 0; // 0: no such column
};

// A function or parameter whose parent is in the other tree.
struct NoParent {};
// Any other failure on a line.
struct ParseFailure {};

uint8_t strictHex(const QString &field)
{
    return uint8_t(HexToInt(field.toUtf8()));
}

// Decimal digits of the field, everything else skipped, cut to the low 8 bits.
uint8_t digitsByte(const QString &field)
{
    unsigned v = 0;
    for (QChar c : field)
        if (c >= u'0' && c <= u'9')
            v = (v * 10u + unsigned(c.unicode() - u'0')) & 0xFFu;
    return uint8_t(v);
}

// The system's decimal separator or a point; a thousands separator makes the step unreadable,
// or "0,100" under an English locale would read as 100.
double readStep(const QString &field)
{
    bool ok = false;
    for (QLocale locale : {QLocale(), QLocale::c()}) {
        locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
        const double v = locale.toDouble(field, &ok);
        if (ok)
            return v;
    }
    return 0.0;
}

} // namespace

QString TParameterTrees::DescriptionProblemText() const
{
    const QString path = QDir::toNativeSeparators(Description.path);
    switch (Description.kind) {
    case DescriptionStatus::NotFound: return WideMess(DescriptionNotFoundMessage).arg(path);
    case DescriptionStatus::Unreadable: return WideMess(DescriptionUnreadableMessage).arg(path);
    case DescriptionStatus::Faulty: return WideMess(DescriptionFaultyMessage).arg(path).arg(Description.line);
    case DescriptionStatus::Empty: return WideMess(DescriptionEmptyMessage).arg(path);
    case DescriptionStatus::ColumnMissing: return WideMess(DescriptionColumnMissingMessage).arg(path, Description.column);
    case DescriptionStatus::TooLarge:
        return WideMess(DescriptionTooLargeMessage)
            .arg(path, QString::number(double(Description.size) / (1024 * 1024), 'f', 1),
                 QString::number(DescriptionLimit / (1024 * 1024)));
    case DescriptionStatus::NotLoaded:
    case DescriptionStatus::Loaded: break;
    }
    return {};
}

void TParameterTrees::LoadFunctionsDescription(const QString &fileName, Dialogs &dialogs)
{
    Description = {DescriptionStatus::NotFound, QFileInfo(fileName).absoluteFilePath(), 0, {}, 0};
    if (!QFileInfo::exists(fileName))
        return;
    Description.kind = DescriptionStatus::Loaded;

    auto plainBox = [&](const QString &text, Dialogs::Kind kind) {
        dialogs.messageBox(kind, QString(), text, Dialogs::Ok, QString(), QString(), QString());
    };

    FuncLang.Names.clear();
    ReferencedFns.clear();
    VT.beginRebuild();
    VST2.beginRebuild();
    VT.clear();
    VST2.clear();
    struct EndRebuild {
        TParameterTrees *t;
        ~EndRebuild()
        {
            t->VT.endRebuild();
            t->VST2.endRebuild();
        }
    } endRebuild{this};

    // Refused unread rather than freeze the window; said by the empty tree like any other fault.
    if (const qint64 size = QFileInfo(fileName).size(); size > DescriptionLimit) {
        Description.kind = DescriptionStatus::TooLarge;
        Description.size = size;
        KeepDescriptionState();
        return;
    }
    QFile file(fileName);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    if (!file.isOpen() || file.error() != QFileDevice::NoError) {
        Description.kind = DescriptionStatus::Unreadable;
        plainBox("Error opening file (" + fileName + ")", Dialogs::Kind::Custom);
        return;
    }

    Columns cols;
    ParamNode *chapter = nullptr;
    ParamNode *function = nullptr;
    bool started = false;
    const QList<QByteArray> lines = SplitTextLines(bytes);
    bytes = QByteArray(); // the lines hold their own copies
    int functions = 0;
    QSet<QStringList> sharedTexts;
    // The trees stay empty, as for a missing file; the view says why.
    const auto unusable = [this](DescriptionStatus::Kind kind, const QString &column = QString()) {
        Description.kind = kind;
        Description.column = column;
        FuncLang.Names.clear();
        ReferencedFns.clear();
        VT.clear();
        VST2.clear();
        KeepDescriptionState();
    };

    for (qsizetype lineIndex = 0; lineIndex < lines.size(); ++lineIndex) {
        const QString line = QString::fromUtf8(lines[lineIndex]);
        QString rest = line, directive;
        SplitFirst(rest, QChar('\t'), directive);
        QStringList fields;
        if (line.contains('\t'))
            fields = rest.split('\t');
        auto field = [&](int pos) { return pos >= 1 && pos <= fields.size() ? fields[pos - 1] : QString(); };
        auto perLanguage = [&](int LanguageColumns::*member) {
            QStringList out;
            out.reserve(qsizetype(cols.languages.size()));
            for (const LanguageColumns &l : cols.languages)
                out << field(l.*member);
            return out;
        };
        // Node texts repeat ("Off", "On", empty hints): equal lists share one copy.
        auto nodeTexts = [&](int LanguageColumns::*member) {
            QStringList out = perLanguage(member);
            const auto known = sharedTexts.constFind(out);
            if (known != sharedTexts.cend())
                return *known;
            sharedTexts.insert(out);
            return out;
        };
        auto isTopOf = [](ParamTree &tree, ParamNode *n) { return n && n->parent() == tree.root(); };

        try {
            if (directive == "#TOPLINE") {
                auto position = [&](const QString &name) { return int(fields.indexOf(name)) + 1; };
                cols = Columns{};
                for (int n = 1;; ++n) {
                    const QString s = QString::number(n);
                    LanguageColumns l{position("#NAME" + s), position("#ASSIGNED_FN1_CAPTION" + s),
                                      position("#ASSIGNED_FN2_CAPTION" + s), position("#HINT" + s)};
                    // Language positions are kept in one byte; a column beyond that counts as missing.
                    auto usable = [](int p) { return p >= 1 && p <= 255; };
                    if (!usable(l.name) || !usable(l.fn1Caption) || !usable(l.fn2Caption) || !usable(l.hint))
                        break;
                    cols.languages.push_back(l);
                }
                cols.number = position("#NUMBER");
                cols.step1 = position("#STEP1");
                cols.min1 = position("#MIN1");
                cols.max1 = position("#MAX1");
                cols.step2 = position("#STEP2");
                cols.min2 = position("#MIN2");
                cols.max2 = position("#MAX2");
                cols.assignedFn1 = position("#ASSIGNED_FN1");
                cols.assignedFn2 = position("#ASSIGNED_FN2");
                cols.table2 = position("#TABLE2");
                // Without it no setting can be written.
                if (cols.number == 0)
                    return unusable(DescriptionStatus::ColumnMissing, QStringLiteral("#NUMBER"));
                continue;
            }
            // A function line that ends before its number (a file cut short) cannot be written.
            if (started && (directive == "#FUNCTION" || directive == "#FLAG") && fields.size() < cols.number)
                throw ParseFailure{};

            const uint8_t mask = strictHex(field(cols.table2));
            ParamTree &tree = mask > 0 ? VST2 : VT;

            if (directive == "#LANGUAGE") {
                started = true;
                FuncLang.Names = perLanguage(&LanguageColumns::name);
            } else if (directive == "#CHAPTER") {
                if (!started)
                    continue;
                ParamNode *n = tree.addChild(tree.root());
                n->Data.Names = nodeTexts(&LanguageColumns::name);
                n->Data.Hints = nodeTexts(&LanguageColumns::hint);
                n->Data.TableMask = mask;
                chapter = n;
            } else if (directive == "#FUNCTION") {
                const QString numberField = field(cols.number);
                const qsizetype eq = numberField.indexOf('=');
                const uint8_t number =
                    eq < 0 ? 0 : uint8_t(HexToInt(HexDigitsOnly(numberField.mid(eq + 1)).toLatin1()));
                if (!started)
                    continue;
                if (!chapter)
                    throw ParseFailure{};
                if (!isTopOf(tree, chapter))
                    throw NoParent{};
                ParamNode *n = tree.addChild(chapter);
                n->Data.Names = nodeTexts(&LanguageColumns::name);
                n->Data.Hints = nodeTexts(&LanguageColumns::hint);
                n->Data.Number = number;
                n->Data.TableMask = mask;
                n->MultiLine = true;
                function = n;
                ++functions;
            } else if (directive == "#FLAG") {
                QString numberField = field(cols.number);
                const qsizetype eq = numberField.indexOf('=');
                if (eq >= 0)
                    numberField = numberField.mid(eq + 1);
                const uint8_t number = strictHex(numberField);
                if (!started)
                    continue;
                if (!chapter)
                    throw ParseFailure{};
                const uint8_t bitMask = strictHex(field(cols.assignedFn1));
                const bool fixedOn = strictHex(field(cols.step1)) > 0;
                ParamTree &chapterTree = treeOf(chapter);
                ParamNode *n = chapterTree.addChild(chapter);
                n->Data.IsFlag = true;
                n->Data.Names = nodeTexts(&LanguageColumns::name);
                n->Data.Hints = nodeTexts(&LanguageColumns::hint);
                n->Data.Number = number;
                n->Data.AssignedFn1 = bitMask;
                n->Data.TableMask = mask;
                n->Check = CheckType::CheckBox;
                n->Checked = fixedOn;
                n->Enabled = !fixedOn;
                n->MultiLine = true;
                addReferenced(number);
                function = n;
                ++functions;
            } else if (directive == "#PARAMETER" || directive == "#PARAMETER_WITH_ATTRIBUTES") {
                if (!started)
                    continue;
                if (!function)
                    throw ParseFailure{};
                if (!isTopOf(tree, function->parent()))
                    throw NoParent{};
                TDescriptionNode d;
                d.Names = nodeTexts(&LanguageColumns::name);
                d.Hints = nodeTexts(&LanguageColumns::hint);
                d.TableMask = mask;
                const bool withAttributes = directive == "#PARAMETER_WITH_ATTRIBUTES";
                if (withAttributes) {
                    d.Step1 = readStep(field(cols.step1));
                    d.Min1 = digitsByte(field(cols.min1));
                    d.Max1 = digitsByte(field(cols.max1));
                    d.Step2 = readStep(field(cols.step2));
                    d.Min2 = digitsByte(field(cols.min2));
                    d.Max2 = digitsByte(field(cols.max2));
                    d.AssignedFn1 = strictHex(field(cols.assignedFn1));
                    d.AssignedFn2 = strictHex(field(cols.assignedFn2));
                    d.Fn1Captions = nodeTexts(&LanguageColumns::fn1Caption);
                    d.Fn2Captions = nodeTexts(&LanguageColumns::fn2Caption);
                    d.IsValueParameter = d.AssignedFn1 == 0 && d.AssignedFn2 == 0;
                    addReferenced(d.AssignedFn1);
                    addReferenced(d.AssignedFn2);
                }
                ParamNode *n = tree.addChild(function);
                n->Data = d;
                n->MultiLine = true;
                n->Check = d.IsValueParameter ? CheckType::None : CheckType::Radio;
            }
        } catch (const NoParent &) {
            Description.kind = DescriptionStatus::Faulty;
            Description.line = int(lineIndex + 1);
            plainBox("Error in line: " + rest + "\n\r" + "Item has no parent", Dialogs::Kind::Error);
            KeepDescriptionState();
            return;
        } catch (...) {
            Description.kind = DescriptionStatus::Faulty;
            Description.line = int(lineIndex + 1);
            plainBox("Error while parsing file (" + fileName + ") line (" + QString::number(lineIndex + 1) +
                         "): " + line,
                     Dialogs::Kind::Custom);
            break;
        }
    }
    if (functions == 0 && Description.kind == DescriptionStatus::Loaded)
        return unusable(DescriptionStatus::Empty);
    if (Description.kind == DescriptionStatus::Loaded)
        qCInfo(lcSettings, "%s: %d functions and flags in %lld lines", qUtf8Printable(fileName), functions,
               qlonglong(lines.size()));
    ResetTrees();
    KeepDescriptionState();
#ifdef __GLIBC__
    // The file's lines and fields are free now; their pages go back rather than stay with the heap.
    malloc_trim(0);
#endif
}
