// Functions.csv: TAB-separated UTF-8 lines; "#TOPLINE" names the columns, "#LANGUAGE" names the
// description languages and starts node creation.
#include "ByteHelpers.h"
#include "Dialogs.h"
#include "LanguageEngine.h"
#include "Logging.h"
#include "MessageNumbers.h"
#include "ParameterTrees.h"
#include "CodePages.h"
#include "FreeMemory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>


namespace {

// The 1-based column positions of one language's texts.
struct LanguageColumns {
    int name, fn1Caption, fn2Caption, hint;
};

// Until a #TOPLINE line fills it, every position is 0 and every field reads empty.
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
    // Only the low 8 bits of the hex value are kept.
    return uint8_t(HexToInt(field.toUtf8()));
}

// Decimal digits of the field, everything else skipped, cut to the low 8 bits.
uint8_t digitsByte(const QString &field)
{
    // Masking at each step keeps v in one byte: "300" goes 3, 30, then 300 & 0xFF = 44; "-5" reads
    // 5.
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
    // The current locale is tried first, then the C locale: under a German locale "0,5" reads 0.5
    // and "0.5" falls through to C. Text neither can read gives 0.0.
    for (QLocale locale : {QLocale(), QLocale::c()}) {
        locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
        const double v = locale.toDouble(field, &ok);
        if (ok)
            return v;
    }
    return 0.0;
}

// A plain box with one of the description's fixed English texts.
void PlainBox(Dialogs &dialogs, const QString &text, Dialogs::Kind kind)
{
    // No title; the three empty strings are the remaining texts messageBox takes.
    dialogs.messageBox(kind, QString(), text, Dialogs::Ok, QString(), QString(), QString());
}

// #TOPLINE: where each column stands (0: missing).
Columns TopLineColumns(const QStringList &fields)
{
    // indexOf gives -1 for a missing name, so positions are 1-based and a missing column is 0.
    auto position = [&](const QString &name) { return int(fields.indexOf(name)) + 1; };
    Columns cols;
    // Languages are numbered 1, 2, … and counting stops at the first number missing any of its
    // four columns; #NAME2 without #HINT2 leaves one language.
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
    // These may be missing (0); only #NUMBER is required, and parseDescriptionLine checks it.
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
    return cols;
}

} // namespace

// One line of the description: its directive and its TAB-separated fields, by column position.
struct TParameterTrees::DescriptionLine {
    QString text, directive, rest;
    QStringList fields;
    const Columns &cols;
    // Node texts repeat ("Off", "On", empty hints): equal lists share one copy.
    QSet<QStringList> *shared = nullptr;
    DescriptionLine(const QString &line, const Columns &columns, QSet<QStringList> *sharedTexts = nullptr)
        : text(line), rest(line), cols(columns), shared(sharedTexts)
    {
        // A line without a TAB keeps an empty field list, so every field() on it reads empty.
        SplitFirst(rest, QChar('\t'), directive);
        if (line.contains('\t'))
            fields = rest.split('\t');
    }
    // Positions are 1-based; 0 or a position past the line's end gives an empty string, which is
    // how missing columns and short lines read.
    QString field(int pos) const { return pos >= 1 && pos <= fields.size() ? fields[pos - 1] : QString(); }
    // One entry per language, in the order #TOPLINE gave.
    QStringList perLanguage(int LanguageColumns::*member) const
    {
        QStringList out;
        out.reserve(qsizetype(cols.languages.size()));
        for (const LanguageColumns &l : cols.languages)
            out << field(l.*member);
        if (!shared)
            return out;
        // Returning the stored equal list lets the implicitly shared QStringList data be held once
        // for all equal lists.
        if (const auto known = shared->constFind(out); known != shared->cend())
            return *known;
        shared->insert(out);
        return out;
    }
};

// Where the parse stands: the columns, the chapter and function new rows go under.
struct TParameterTrees::DescriptionParse {
    Columns cols;
    // The last #CHAPTER accepted, under which #FUNCTION and #FLAG rows go.
    ParamNode *chapter = nullptr;
    // The last #FUNCTION or #FLAG, under which parameter rows go.
    ParamNode *function = nullptr;
    bool started = false; // after #LANGUAGE
    // Counts functions and flags; zero makes the description Empty.
    int functions = 0;
    QSet<QStringList> sharedTexts;
};

namespace {

// A parameter row's data; the value attributes only with #PARAMETER_WITH_ATTRIBUTES.
TDescriptionNode ParameterData(const TParameterTrees::DescriptionLine &line, uint8_t mask, bool withAttributes)
{
    const Columns &cols = line.cols;
    // Without attributes the step, range and assigned-function fields keep TDescriptionNode's
    // defaults.
    TDescriptionNode d;
    d.Names = line.perLanguage(&LanguageColumns::name);
    d.Hints = line.perLanguage(&LanguageColumns::hint);
    d.TableMask = mask;
    if (withAttributes) {
        d.Step1 = readStep(line.field(cols.step1));
        d.Min1 = digitsByte(line.field(cols.min1));
        d.Max1 = digitsByte(line.field(cols.max1));
        d.Step2 = readStep(line.field(cols.step2));
        d.Min2 = digitsByte(line.field(cols.min2));
        d.Max2 = digitsByte(line.field(cols.max2));
        d.AssignedFn1 = strictHex(line.field(cols.assignedFn1));
        d.AssignedFn2 = strictHex(line.field(cols.assignedFn2));
        d.Fn1Captions = line.perLanguage(&LanguageColumns::fn1Caption);
        d.Fn2Captions = line.perLanguage(&LanguageColumns::fn2Caption);
        // A parameter that assigns neither function holds a value, and is shown without a radio
        // button.
        d.IsValueParameter = d.AssignedFn1 == 0 && d.AssignedFn2 == 0;
    }
    return d;
}

} // namespace

// NotLoaded and Loaded give an empty text.
QString TParameterTrees::DescriptionProblemText() const
{
    const QString path = QDir::toNativeSeparators(description_.path);
    switch (description_.kind) {
    case DescriptionStatus::NotFound: return WideMess(DescriptionNotFoundMessage).arg(path);
    case DescriptionStatus::Unreadable: return WideMess(DescriptionUnreadableMessage).arg(path);
    case DescriptionStatus::Faulty: return WideMess(DescriptionFaultyMessage).arg(path).arg(description_.line);
    case DescriptionStatus::Empty: return WideMess(DescriptionEmptyMessage).arg(path);
    case DescriptionStatus::ColumnMissing: return WideMess(DescriptionColumnMissingMessage).arg(path, description_.column);
    case DescriptionStatus::TooLarge:
        // The size is shown in MiB with one decimal: 3,145,728 bytes shows as "3.0".
        return WideMess(DescriptionTooLargeMessage)
            .arg(path, QString::number(double(description_.size) / (1024 * 1024), 'f', 1),
                 QString::number(DescriptionLimit / (1024 * 1024)));
    case DescriptionStatus::NotLoaded:
    case DescriptionStatus::Loaded: break;
    }
    return {};
}

void TParameterTrees::LoadFunctionsDescription(const QString &fileName, Dialogs &dialogs)
{
    // A missing file only sets NotFound; the trees and language names are left as they were.
    description_ = {DescriptionStatus::NotFound, QFileInfo(fileName).absoluteFilePath(), 0, {}, 0};
    if (!QFileInfo::exists(fileName))
        return;
    // Assumed loaded until a later step records a fault.
    description_.kind = DescriptionStatus::Loaded;

    funcLang_.Names.clear();
    referencedFns_.clear();
    vt_.beginRebuild();
    vst2_.beginRebuild();
    vt_.clear();
    vst2_.clear();
    // The destructor ends both rebuilds on every return below, including the early ones.
    struct EndRebuild {
        TParameterTrees *t;
        ~EndRebuild()
        {
            t->vt_.endRebuild();
            t->vst2_.endRebuild();
        }
    } endRebuild{this};

    // Refused unread rather than freeze the window; said by the empty tree like any other fault.
    if (const qint64 size = QFileInfo(fileName).size(); size > DescriptionLimit) {
        // Checked before reading, so a file over DescriptionLimit is never read into memory.
        description_.kind = DescriptionStatus::TooLarge;
        description_.size = size;
        KeepDescriptionState();
        return;
    }
    QFile file(fileName);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    // Covers both a failed open and a read error after opening.
    if (!file.isOpen() || file.error() != QFileDevice::NoError) {
        description_.kind = DescriptionStatus::Unreadable;
        PlainBox(dialogs, "Error opening file (" + fileName + ")", Dialogs::Kind::Custom);
        return;
    }
    {
        // The scope frees the lines before ResetTrees and ReturnFreeMemory run.
        const QList<QByteArray> lines = SplitTextLines(bytes);
        bytes = QByteArray(); // the lines hold their own copies
        if (!parseDescription(lines, fileName, dialogs))
            return;
    }
    ResetTrees();
    KeepDescriptionState();
    // The file's lines and fields are free once the trees are built; their pages go back to the
    // system rather than stay with the heap.
    ReturnFreeMemory();
}

void TParameterTrees::descriptionUnusable(DescriptionStatus::Kind kind, const QString &column)
{
    // The trees stay empty, as for a missing file; the view says why.
    description_.kind = kind;
    description_.column = column;
    funcLang_.Names.clear();
    referencedFns_.clear();
    vt_.clear();
    vst2_.clear();
    KeepDescriptionState();
}

bool TParameterTrees::parseDescription(const QList<QByteArray> &lines, const QString &fileName, Dialogs &dialogs)
{
    DescriptionParse parse;
    for (qsizetype lineIndex = 0; lineIndex < lines.size(); ++lineIndex) {
        // Each line is decoded as UTF-8; equal text lists are shared across the whole file through
        // parse.sharedTexts.
        const DescriptionLine line(QString::fromUtf8(lines[lineIndex]), parse.cols, &parse.sharedTexts);
        try {
            // false means the line already recorded why the description is unusable; the parse
            // ends there.
            if (!parseDescriptionLine(parse, line))
                return false;
        } catch (const NoParent &) {
            // Records the 1-based line number for DescriptionProblemText.
            description_.kind = DescriptionStatus::Faulty;
            description_.line = int(lineIndex + 1);
            PlainBox(dialogs, "Error in line: " + line.rest + "\n\r" + "Item has no parent", Dialogs::Kind::Error);
            KeepDescriptionState();
            return false;
        } catch (...) {
            // Any other failure records the line, shows a box and leaves the loop. Because the
            // kind is now Faulty, neither the Empty check nor the log runs, true is returned, and
            // the rows read before this line are kept and the trees reset.
            description_.kind = DescriptionStatus::Faulty;
            description_.line = int(lineIndex + 1);
            PlainBox(dialogs,
                     "Error while parsing file (" + fileName + ") line (" + QString::number(lineIndex + 1) +
                         "): " + line.text,
                     Dialogs::Kind::Custom);
            break;
        }
    }
    // Empty only when nothing else went wrong and no #FUNCTION or #FLAG was counted.
    if (parse.functions == 0 && description_.kind == DescriptionStatus::Loaded) {
        descriptionUnusable(DescriptionStatus::Empty);
        return false;
    }
    if (description_.kind == DescriptionStatus::Loaded)
        qCInfo(lcSettings, "%s: %d functions and flags in %lld lines", qUtf8Printable(fileName), parse.functions,
               qlonglong(lines.size()));
    return true;
}

bool TParameterTrees::parseDescriptionLine(DescriptionParse &p, const DescriptionLine &line)
{
    const QString &directive = line.directive;
    // Accepted on any line, and replaces the columns for all lines after it.
    if (directive == "#TOPLINE") {
        p.cols = TopLineColumns(line.fields);
        // Without it no setting can be written.
        if (p.cols.number == 0) {
            descriptionUnusable(DescriptionStatus::ColumnMissing, QStringLiteral("#NUMBER"));
            return false;
        }
        return true;
    }
    // A function line that ends before its number (a file cut short) cannot be written.
    if (p.started && (directive == "#FUNCTION" || directive == "#FLAG") && line.fields.size() < p.cols.number)
        throw ParseFailure{};

    // The #TABLE2 column decides the tree: a nonzero mask puts the row into vst2_, otherwise vt_.
    const uint8_t mask = strictHex(line.field(p.cols.table2));
    ParamTree &tree = mask > 0 ? vst2_ : vt_;
    // A top node is a direct child of the tree's root; chapters sit there.
    auto isTopOf = [](ParamTree &t, ParamNode *n) { return n && n->parent() == t.root(); };

    if (directive == "#LANGUAGE") {
        // From here on, rows create nodes; the language names come from this line's name columns.
        p.started = true;
        funcLang_.Names = line.perLanguage(&LanguageColumns::name);
    } else if (directive == "#CHAPTER") {
        // Rows before #LANGUAGE create nothing.
        if (!p.started)
            return true;
        ParamNode *n = tree.addChild(tree.root());
        n->Data.Names = line.perLanguage(&LanguageColumns::name);
        n->Data.Hints = line.perLanguage(&LanguageColumns::hint);
        n->Data.TableMask = mask;
        p.chapter = n;
    } else if (directive == "#FUNCTION") {
        const QString numberField = line.field(p.cols.number);
        const qsizetype eq = numberField.indexOf('=');
        // The number is read from the text after the first '='; a field without '=' gives 0.
        const uint8_t number = eq < 0 ? 0 : uint8_t(HexToInt(HexDigitsOnly(numberField.mid(eq + 1)).toLatin1()));
        if (!p.started)
            return true;
        // A function before any chapter.
        if (!p.chapter)
            throw ParseFailure{};
        // The chapter must lie in the tree this line's mask chooses: a chapter in vt_ followed by
        // a function with mask 1 is NoParent.
        if (!isTopOf(tree, p.chapter))
            throw NoParent{};
        ParamNode *n = tree.addChild(p.chapter);
        n->Data.Names = line.perLanguage(&LanguageColumns::name);
        n->Data.Hints = line.perLanguage(&LanguageColumns::hint);
        n->Data.Number = number;
        n->Data.TableMask = mask;
        n->MultiLine = true;
        p.function = n;
        ++p.functions;
    } else if (directive == "#FLAG") {
        if (!p.started)
            return true;
        if (!p.chapter)
            throw ParseFailure{};
        // A flag goes into its chapter's tree (treeOf), whatever its own mask says.
        p.function = addDescribedFlag(p.chapter, line, mask);
        ++p.functions;
    } else if (directive == "#PARAMETER" || directive == "#PARAMETER_WITH_ATTRIBUTES") {
        if (!p.started)
            return true;
        if (!p.function)
            throw ParseFailure{};
        // The function's chapter has to be a top node of the tree this parameter's mask chooses.
        if (!isTopOf(tree, p.function->parent()))
            throw NoParent{};
        const TDescriptionNode d = ParameterData(line, mask, directive == "#PARAMETER_WITH_ATTRIBUTES");
        // Both assigned functions are recorded as functions the description refers to.
        addReferenced(d.AssignedFn1);
        addReferenced(d.AssignedFn2);
        ParamNode *n = tree.addChild(p.function);
        n->Data = d;
        n->MultiLine = true;
        // Parameters that assign a function are radio choices under their function.
        n->Check = d.IsValueParameter ? CheckType::None : CheckType::Radio;
    }
    return true;
}

ParamNode *TParameterTrees::addDescribedFlag(ParamNode *chapter, const DescriptionLine &line, uint8_t mask)
{
    // The number is the text after '=' when there is one, and the whole field otherwise.
    QString numberField = line.field(line.cols.number);
    const qsizetype eq = numberField.indexOf('=');
    if (eq >= 0)
        numberField = numberField.mid(eq + 1);
    const uint8_t number = strictHex(numberField);
    // For a flag the #STEP1 column holds a hex value; nonzero means fixed on, so the flag is
    // checked and cannot be changed.
    const bool fixedOn = strictHex(line.field(line.cols.step1)) > 0;
    ParamNode *n = treeOf(chapter).addChild(chapter);
    n->Data.IsFlag = true;
    n->Data.Names = line.perLanguage(&LanguageColumns::name);
    n->Data.Hints = line.perLanguage(&LanguageColumns::hint);
    n->Data.Number = number;
    n->Data.AssignedFn1 = strictHex(line.field(line.cols.assignedFn1));
    n->Data.TableMask = mask;
    n->Check = CheckType::CheckBox;
    n->Checked = fixedOn;
    n->Enabled = !fixedOn;
    n->MultiLine = true;
    // The flag's own number is recorded as referenced, like a parameter's assigned functions.
    addReferenced(number);
    return n;
}
