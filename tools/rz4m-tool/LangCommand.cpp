// lang FILE: the language file read by the loader's reader, and a report for translators.
#include "ByteHelpers.h"
#include "CarList.h"
#include "LanguageEngine.h"
#include "RzTool.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

namespace {

// Numbered messages the loader shows: status and reading (26, 33, 41, 42), box titles and
// button captions (34-40), write-all, templates and PIN (47, 52-56, 60, 61, 63-66), tree column
// titles (57-59), "Last events" codes 0-18 (67-85), car page (62, 86, 88-91), function captions
// (87), update offers (92, 93).
QList<int> MessagesTheLoaderUses()
{
    // The list is built from scattered numbers plus the run 67-85, so it is not ascending until
    // sorted.
    QList<int> used{26, 27, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 47, 52, 53, 54, 55, 56, 57, 58, 59,
                    60, 61, 62, 63, 64, 65, 66, 86, 87, 88, 89, 90, 91, 92, 93};
    for (int n = 67; n <= 85; ++n)
        used << n;
    // Sorting is needed because Ranges folds only neighbouring numbers; unsorted input would split
    // runs.
    std::sort(used.begin(), used.end());
    return used;
}

// Both limits count raw bytes of the undecoded text, matching how the cut check measures caption
// and message sizes.
constexpr int CaptionLimit = 100;
constexpr int MessageLimit = 200;

// Bytes a code page leaves undefined. Below 0xA0 they are the ones the table does not list;
// above, only Greek and Baltic have gaps (from the Windows code page definitions).
bool UndefinedIn(const CodePageTable &table, uint8_t b)
{
    // Bytes below 0x80 are never undefined in any of these code pages.
    if (b < 0x80)
        return false;
    // From 0x80 to 0x9F a byte counts as undefined when the table gives back the code unit of the
    // same number, meaning the table has no entry for it.
    if (b < 0xA0)
        return AnsiCharToWide(b, table) == char16_t(b);
    switch (table.codePage) {
    case 1253: return b == 0xAA || b == 0xD2 || b == 0xFF;
    case 1257: return b == 0xA1 || b == 0xA5;
    default: return false;
    }
}

QString Hex2(uint8_t b)
{
    // The result is "0x" and two upper-case hex digits, so 10 gives 0x0A.
    return "0x" + QString::number(b, 16).toUpper().rightJustified(2, u'0');
}

// Report gathers every line of the text report, which is printed once, joined by newlines, at the
// end.
struct Report {
    QStringList lines;
    void add(const QString &l) { lines << l; }
};

QString Decoded(const QByteArray &text, const LanguageRecord &lang)
{
    // Each language's bytes are decoded with the table of that language's own charset, not with
    // one table shared by all languages.
    return AnsiToWide(text, CodePageForCharset(lang.Charset));
}

QJsonObject LanguageJson(const LanguageRecord &lang)
{
    QJsonArray forms;
    for (const FormRecord &f : lang.Forms) {
        QJsonArray comps;
        for (const ComponentRecord &c : f.Components)
            comps.append(QJsonObject{{"name", Decoded(c.Name, lang)},
                                     {"className", Decoded(c.ClassName, lang)},
                                     {"text", Decoded(c.Text, lang)},
                                     {"hint", Decoded(c.Hint, lang)}});
        forms.append(QJsonObject{{"name", Decoded(f.Name, lang)}, {"caption", Decoded(f.Caption, lang)}, {"components", comps}});
    }
    QJsonArray messages;
    for (const QByteArray &m : lang.Messages)
        messages.append(Decoded(m, lang));
    return QJsonObject{{"name", Decoded(lang.Name, lang)},
                       {"charset", lang.Charset},
                       {"deviceCodePage", lang.DeviceCodePage},
                       {"forms", forms},
                       {"messages", messages}};
}

// The match is on the exact byte name; the first matching form wins, and nullptr means the
// language has no such form.
const FormRecord *FindForm(const LanguageRecord &lang, const QByteArray &name)
{
    for (const FormRecord &f : lang.Forms)
        if (f.Name == name)
            return &f;
    return nullptr;
}

bool HasComponent(const FormRecord &form, const QByteArray &name)
{
    for (const ComponentRecord &c : form.Components)
        if (c.Name == name)
            return true;
    return false;
}

QString Ranges(const QList<int> &numbers)
{
    QStringList parts;
    // Runs of consecutive numbers fold into spans: [3,4,5,8,10,11] gives "3-5, 8, 10-11". The
    // input must be ascending, and empty input gives an empty string.
    for (qsizetype i = 0; i < numbers.size();) {
        qsizetype j = i;
        while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1)
            ++j;
        parts << (i == j ? QString::number(numbers[i]) : QString::number(numbers[i]) + '-' + QString::number(numbers[j]));
        i = j + 1;
    }
    return parts.join(", ");
}

void LacksAgainstFirst(const LanguageList &langs, Report &r)
{
    // The first language is the reference. The caller calls this only when the list is not empty,
    // so first() is valid.
    const LanguageRecord &first = langs.first();
    // Comparison starts at index 1, so the reference is never compared with itself.
    for (qsizetype i = 1; i < langs.size(); ++i) {
        const LanguageRecord &lang = langs[i];
        QStringList lacks;
        for (const FormRecord &f : first.Forms) {
            const FormRecord *own = FindForm(lang, f.Name);
            if (!own) {
                lacks << "  form " + QString::fromLatin1(f.Name);
                continue;
            }
            for (const ComponentRecord &c : f.Components)
                if (!HasComponent(*own, c.Name))
                    lacks << "  component " + QString::fromLatin1(f.Name) + '.' + QString::fromLatin1(c.Name);
        }
        // Messages are positional, so only a shorter tail is reported: reference 93 and this
        // language 90 gives "messages 91-93". Empty entries inside the range are left to
        // MissingUsedMessages.
        if (lang.Messages.size() < first.Messages.size()) {
            QList<int> missing;
            for (qsizetype n = lang.Messages.size() + 1; n <= first.Messages.size(); ++n)
                missing << int(n);
            lacks << "  messages " + Ranges(missing);
        }
        r.add(Decoded(lang.Name, lang) + " lacks against " + Decoded(first.Name, first) + ": " +
              (lacks.isEmpty() ? QStringLiteral("nothing") : QString::number(lacks.size()) + " item(s)"));
        r.lines << lacks;
    }
}

void MissingUsedMessages(const LanguageList &langs, Report &r)
{
    for (const LanguageRecord &lang : langs) {
        QList<int> missing;
        // Message n is stored at index n-1. Any number past the end, or an empty entry, counts as
        // missing: with 60 messages, 61-93 are reported.
        for (int n : MessagesTheLoaderUses())
            if (n > lang.Messages.size() || lang.Messages[n - 1].isEmpty())
                missing << n;
        r.add(Decoded(lang.Name, lang) + ": messages the loader uses that are missing or empty: " +
              (missing.isEmpty() ? QStringLiteral("none") : Ranges(missing)));
    }
}

// The reader cuts captions and messages; it keeps the cut text only, so the file is read again.
void TextsTheLoaderCuts(const QString &path, const LanguageList &langs, Report &r)
{
    // If the file cannot be opened again, this section is left out of the report without a word.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    // langIndex stays -1 until the first '%' line, so lines before any language are labelled by
    // line number alone.
    int lineNumber = 0, langIndex = -1;
    QStringList cuts;
    // Split as the reader splits, so line numbers agree with its messages.
    for (const QByteArray &line : SplitTextLines(f.readAll())) {
        ++lineNumber;
        if (line.isEmpty())
            continue;
        // The first byte gives the line's kind. The rest is split at the first tab: on '=' lines
        // that first field is the form name and the next one the caption, and on '$' lines it is
        // the message itself.
        const char kind = line[0];
        QByteArray rest = line.mid(1), first;
        SplitFirst(rest, '\t', first);
        // The label is worked out before a '%' line moves langIndex on, so that line is labelled
        // with the previous language.
        const QString where = langIndex >= 0 && langIndex < langs.size()
                                  ? Decoded(langs[langIndex].Name, langs[langIndex]) + ", line " + QString::number(lineNumber)
                                  : "line " + QString::number(lineNumber);
        if (kind == '%') {
            ++langIndex;
        } else if (kind == '=') {
            QByteArray caption;
            SplitFirst(rest, '\t', caption);
            // Only sizes strictly over the limit are reported: a caption of 101 bytes is listed,
            // one of 100 is not.
            if (caption.size() > CaptionLimit)
                cuts << QStringLiteral("  %1: caption of form %2 has %3 bytes, the loader keeps %4")
                            .arg(where, QString::fromLatin1(first))
                            .arg(caption.size())
                            .arg(CaptionLimit);
        } else if (kind == '$') {
            if (first.size() > MessageLimit)
                cuts << QStringLiteral("  %1: message has %2 bytes, the loader keeps %3")
                            .arg(where)
                            .arg(first.size())
                            .arg(MessageLimit);
        }
    }
    r.add("Texts the loader cuts: " + (cuts.isEmpty() ? QStringLiteral("none") : QString::number(cuts.size())));
    r.lines << cuts;
}

void UndefinedBytes(const LanguageList &langs, Report &r)
{
    QStringList found;
    for (const LanguageRecord &lang : langs) {
        // The byte check uses the same table as the decoding, so a byte reported here is one that
        // the language's own charset leaves undefined.
        const CodePageTable &table = CodePageForCharset(lang.Charset);
        const QString name = Decoded(lang.Name, lang);
        auto check = [&](const QByteArray &text, const QString &where) {
            QStringList bytes;
            // Each undefined byte is listed once per text, however often it appears in that text.
            for (char c : text)
                if (UndefinedIn(table, uint8_t(c)) && !bytes.contains(Hex2(uint8_t(c))))
                    bytes << Hex2(uint8_t(c));
            if (!bytes.isEmpty())
                found << QStringLiteral("  %1 (code page %2), %3: %4").arg(name).arg(table.codePage).arg(where, bytes.join(' '));
        };
        check(lang.Name, "language name");
        for (const FormRecord &f : lang.Forms) {
            const QString form = QString::fromLatin1(f.Name);
            check(f.Caption, "caption of form " + form);
            for (const ComponentRecord &c : f.Components) {
                const QString comp = form + '.' + QString::fromLatin1(c.Name);
                check(c.Text, "text of " + comp);
                check(c.Hint, "hint of " + comp);
            }
        }
        // Messages are reported with 1-based numbers, the same numbering MissingUsedMessages uses.
        for (qsizetype n = 0; n < lang.Messages.size(); ++n)
            check(lang.Messages[n], "message " + QString::number(n + 1));
    }
    r.add("Bytes undefined in the language's code page: " +
          (found.isEmpty() ? QStringLiteral("none") : QString::number(found.size()) + " text(s)"));
    r.lines << found;
}

} // namespace

int LangCommand(const ToolArgs &args, ToolIo &io)
{
    const QString file = args.positional[0];
    // Reset first, so languages from an earlier load in the same process do not mix into this one.
    LanguageEngine::Reset();
    LanguageFileError error;
    if (!LanguageEngine::LoadLanguageFile(file, &error)) {
        // The same words as the start-up box.
        io.printError(error.Text() + '\n');
        return ExitRefused;
    }
    const LanguageList langs = LanguageEngine::Languages();
    if (args.json) {
        QJsonArray out;
        for (const LanguageRecord &lang : langs)
            out.append(LanguageJson(lang));
        io.printJson(QJsonDocument(QJsonObject{{"languages", out}}));
        return ExitOk;
    }
    Report r;
    for (const LanguageRecord &lang : langs) {
        int components = 0;
        for (const FormRecord &f : lang.Forms)
            components += int(f.Components.size());
        r.add(QStringLiteral("%1: charset %2 (code page %3), device code page %4, %5 forms, %6 components, %7 messages")
                  .arg(Decoded(lang.Name, lang))
                  .arg(lang.Charset)
                  .arg(CodePageForCharset(lang.Charset).codePage)
                  .arg(lang.DeviceCodePage)
                  .arg(lang.Forms.size())
                  .arg(components)
                  .arg(lang.Messages.size()));
    }
    // The comparisons need a first language, so they run only when the file yields at least one.
    if (langs.isEmpty())
        r.add("No languages in " + file);
    else {
        LacksAgainstFirst(langs, r);
        MissingUsedMessages(langs, r);
    }
    // The cut and byte checks run even when no language loaded; the cut check still reads the file
    // line by line.
    TextsTheLoaderCuts(file, langs, r);
    UndefinedBytes(langs, r);
    io.print(r.lines.join('\n') + '\n');
    return ExitOk;
}
