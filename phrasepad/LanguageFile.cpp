#include "LanguageFile.h"
#include "ByteHelpers.h"
#include "FileUtil.h"
#include <QFile>
#include <QCryptographicHash>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Named by the letters a translator needs, in the loader's order. Charsets 255, 238 and 0 all store
// their texts in the Central European code page (as the loader decodes them), so each says so.
const struct {
    const char *item;
    int charset;
} CharsetList[] = {
    {"Central European letters, older files (255)", 255},
    {"Central European: Polish, Czech, Slovak, Hungarian, Romanian (238)", 238},
    {"Baltic: Lithuanian, Latvian, Estonian (186)", 186},
    {"Cyrillic: Russian, Ukrainian, Belarusian, Bulgarian, Serbian (204)", 204},
    {"English and other languages in plain Latin letters (0)", 0},
    {"Greek (161)", 161},
    {"Turkish (162)", 162},
    {"Vietnamese (163)", 163},
};

// A decimal integer with an optional sign that fits 32 bits; nothing else.
std::optional<int> ParseDecimal(const QByteArray &s)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    if (i == s.size())
        return std::nullopt;
    long long v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9')
            return std::nullopt;
        v = v * 10 + (s[i] - '0');
        if (v > (long long)std::numeric_limits<int>::max() + 1)
            return std::nullopt;
    }
    v = negative ? -v : v;
    if (v > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(v);
}

// The file's bytes, handed out in pieces that share them instead of copying: a million-row file
// stays one block in memory, not one block per field. A piece that is changed gets its own copy.
class SharedBytes {
public:
    explicit SharedBytes(const QByteArray &bytes)
        : buf_(const_cast<QByteArray &>(bytes).data_ptr().d_ptr() ? bytes : QByteArray(bytes.constData(), bytes.size()))
    {
    }
    const QByteArray &Bytes() const { return buf_; }
    QByteArray Slice(qsizetype from, qsizetype n) const
    {
        if (n <= 0)
            return QByteArray();
        QByteArray::DataPointer &all = const_cast<QByteArray &>(buf_).data_ptr();
        all.d_ptr()->ref();
        return QByteArray(QByteArray::DataPointer(all.d_ptr(), const_cast<char *>(buf_.constData()) + from, n));
    }

private:
    QByteArray buf_;
};

// The fields of one line, TAB-separated, as SplitFirst gives them.
struct LineFields {
    const SharedBytes &file;
    qsizetype pos, end;

    QByteArray Next(qsizetype limit = -1)
    {
        const char *data = file.Bytes().constData();
        const void *tab = memchr(data + pos, '\t', size_t(end - pos));
        const qsizetype stop = tab ? static_cast<const char *>(tab) - data : end;
        const qsizetype n = limit >= 0 ? std::min(limit, stop - pos) : stop - pos;
        QByteArray field = file.Slice(pos, n);
        pos = tab ? stop + 1 : end;
        return field;
    }
    QByteArray Rest()
    {
        QByteArray rest = file.Slice(pos, end - pos);
        pos = end;
        return rest;
    }
    bool Empty() const { return pos >= end; }
};

} // namespace

QByteArrayList SplitItems(QByteArray list)
{
    QByteArrayList items;
    while (!list.isEmpty()) {
        QByteArray head;
        SplitFirst(list, '\t', head);
        items << head;
    }
    return items;
}

bool IsComboBoxClass(const QByteArray &className)
{
    for (const char *name : {"tcombobox", "ttntcombobox", "tflatcombobox"})
        if (className.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool IsRadioGroupClass(const QByteArray &className)
{
    return className.compare("tradiogroup", Qt::CaseInsensitive) == 0 ||
           className.compare("ttntradiogroup", Qt::CaseInsensitive) == 0;
}

namespace {

TextRefusal RefusalAt(const QString &text, qsizetype position, const QString &message)
{
    return {message, position, text.at(position).isHighSurrogate() && position + 1 < text.size() ? 2 : 1};
}

std::optional<TextRefusal> CheckCodePage(const QString &text, const CodePageTable &table, const QString &what)
{
    QChar bad;
    if (WideToAnsi(text, table, &bad))
        return std::nullopt;
    const qsizetype at = text.indexOf(bad);
    return RefusalAt(text, at < 0 ? 0 : at,
                     QStringLiteral("The character \"%1\" (U+%2) cannot be stored in the code page %3 of %4.")
                         .arg(bad)
                         .arg(bad.unicode(), 4, 16, QChar(u'0'))
                         .arg(table.codePage)
                         .arg(what));
}

} // namespace

std::optional<TextRefusal> CheckPhrase(const QString &text, const CodePageTable &table, const QString &languageName,
                                       bool allowTabs)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n' || (c == u'\t' && !allowTabs))
            return RefusalAt(text, i, QStringLiteral("A phrase cannot hold a TAB or a line break."));
    }
    return CheckCodePage(text, table, "the language " + languageName);
}

std::optional<TextRefusal> CheckLanguageName(const QString &name, const CodePageTable &table)
{
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        if (c == u'\t')
            return RefusalAt(name, i, QStringLiteral("A language name cannot hold a TAB: it would split the "
                                                     "language's header line in comps.txt."));
        if (c == u'\r' || c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return RefusalAt(name, i, QStringLiteral("A language name cannot hold a line break: it would end the "
                                                     "language's header line in comps.txt."));
        if (c.category() == QChar::Other_Control)
            return RefusalAt(name, i, QStringLiteral("A language name cannot hold the control character U+%1.")
                                          .arg(c.unicode(), 4, 16, QChar(u'0')));
    }
    return CheckCodePage(name, table, "the chosen charset");
}

QStringList CharsetListItems()
{
    QStringList items;
    for (const auto &c : CharsetList)
        items << QString::fromLatin1(c.item);
    return items;
}

std::optional<int> CharsetListToCharset(int position)
{
    if (position < 0 || position >= int(std::size(CharsetList)))
        return std::nullopt;
    return CharsetList[position].charset;
}

bool LanguageFile::ReadLanguageFile(const QString &path, QString *error, TFileDamage *damage)
{
    const QString fileName = QFileInfo(path).fileName();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = "Not found " + fileName;
        return false;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        *error = "Not found " + fileName;
        return false;
    }
    FileState.DiskFingerprint = Fingerprint(bytes);
    return ReadLanguageBytes(bytes, fileName, error, damage);
}

QByteArray LanguageFile::Fingerprint(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
}

namespace {

// The readers of one record each, after its first character; they say what is wrong with it, or
// nothing.

// "@": the file's version names the module generation.
const char *ReadVersion(LineFields &rest, TModuleGeneration &generation)
{
    rest.Next();
    const QByteArray version = rest.Rest();
    const qsizetype dot = version.indexOf('.');
    const QByteArray major = dot < 0 ? version : version.left(dot);
    if (major.contains('3'))
        generation = TModuleGeneration::LMT3;
    else if (major.contains('2'))
        generation = TModuleGeneration::LMT2;
    else
        return "a version line that names neither generation 2 nor 3";
    return nullptr;
}

// "%": a new language; false (and nothing added) when the header lacks its charset number.
bool ReadLanguageHeader(LineFields &rest, std::vector<PadLanguage> &languages)
{
    PadLanguage k;
    k.Name = rest.Next(MaxNameLength);
    const auto charset = ParseDecimal(rest.Next());
    if (!charset)
        return false;
    k.Charset = *charset;
    // Everything after the charset; a value that does not parse leaves 0.
    const QByteArray deviceCodePage = rest.Rest();
    k.DeviceCodePage = deviceCodePage.isEmpty() ? 0 : ParseDecimal(deviceCodePage).value_or(0);
    k.CodePageRow = &CodePageForCharset(k.Charset);
    languages.push_back(std::move(k));
    return true;
}

// "=": a form of the last language.
const char *ReadForm(LineFields &rest, std::vector<PadLanguage> &languages)
{
    PadForm form;
    form.Name = rest.Next(MaxNameLength);
    form.Caption = rest.Next();
    if (languages.empty())
        return "a form before any language";
    if (form.Name.isEmpty())
        return "a form without a name";
    languages.back().Forms.push_back(std::move(form));
    return nullptr;
}

// "&": a component of the last form.
const char *ReadComponent(LineFields &rest, std::vector<PadLanguage> &languages)
{
    PadComponent c;
    c.Name = rest.Next(MaxNameLength);
    c.ClassName = rest.Next(MaxNameLength);
    if (IsComboBoxClass(c.ClassName)) {
        c.Text = rest.Rest();
    } else if (IsRadioGroupClass(c.ClassName)) {
        c.Text = rest.Next();
        c.Hint = rest.Rest();
    } else {
        c.Text = rest.Next();
        c.Hint = rest.Next();
    }
    if (languages.empty() || languages.back().Forms.empty())
        return "a component before any form";
    if (c.Name.isEmpty() || c.ClassName.isEmpty())
        return "a component without a name or class name";
    languages.back().Forms.back().Components.push_back(std::move(c));
    return nullptr;
}

// "#": the language list, or the keys of the last language kept as they are (languages is null
// while its records are skipped).
void ReadTagLine(QByteArrayView line, QList<QByteArray> &listedLanguages, std::vector<PadLanguage> *languages)
{
    if (line.startsWith(LanguageListTag)) {
        listedLanguages = SplitItems(line.sliced(qsizetype(strlen(LanguageListTag))).toByteArray());
    } else if (line.startsWith(KeepTag) && languages && !languages->empty()) {
        for (const QByteArray &key : SplitItems(line.sliced(qsizetype(strlen(KeepTag))).toByteArray()))
            if (!key.isEmpty())
                languages->back().Keep.insert(key);
    }
}

// The damage only the whole file shows: listed languages it lacks, a last line cut short.
void NoteMissingAndCut(TFileDamage &damage, const std::vector<PadLanguage> &languages,
                       const QList<QByteArray> &listedLanguages, const QByteArray &bytes, int lastLine)
{
    for (const QByteArray &name : listedLanguages)
        if (std::none_of(languages.begin(), languages.end(), [&](const PadLanguage &k) { return k.Name == name; }))
            damage.MissingLanguages << name;
    // Both writers end every line; a last line without its end is where a copy stopped.
    if (!bytes.isEmpty() && !bytes.endsWith('\n') && !bytes.endsWith('\r'))
        damage.CutLine = lastLine;
}

} // namespace

bool LanguageFile::ReadLanguageBytes(const QByteArray &bytes, const QString &fileName, QString *error,
                                     TFileDamage *damage)
{
    const SharedBytes file(bytes);
    const char *data = file.Bytes().constData();
    const qsizetype size = file.Bytes().size();
    // Records after a bad language header have no language to go to: skipped while reading on.
    int skippedFrom = 0;
    auto endSkip = [&](qsizetype before) {
        if (skippedFrom && before >= skippedFrom)
            damage->BadLines.push_back({skippedFrom, int(before),
                                        QStringLiteral("records of the bad language header above, skipped")});
        skippedFrom = 0;
    };
    QList<QByteArray> listedLanguages;
    qsizetype n = -1; // 0-based line number
    for (qsizetype begin = 0; begin < size;) {
        // A line ends at CR LF, LF or CR.
        qsizetype end = begin;
        while (end < size && data[end] != '\r' && data[end] != '\n')
            ++end;
        const qsizetype next = end < size && data[end] == '\r' && end + 1 < size && data[end + 1] == '\n' ? end + 2 : end + 1;
        ++n;
        const qsizetype lineBegin = begin;
        begin = next;
        if (end == lineBegin)
            continue;
        const QByteArrayView line(data + lineBegin, end - lineBegin);
        LineFields rest{file, lineBegin + 1, end};
        const char *why = nullptr;
        switch (line[0]) {
        case '@':
            why = ReadVersion(rest, Generation);
            break;
        case '#':
            ReadTagLine(line, listedLanguages, skippedFrom ? nullptr : &Languages);
            break;
        case '%': {
            if (damage)
                endSkip(n);
            if (!ReadLanguageHeader(rest, Languages)) {
                if (damage)
                    skippedFrom = int(n + 2);
                else
                    Languages.clear();
                why = "a language header without a charset number";
            }
            break;
        }
        case '=':
            if (!skippedFrom)
                why = ReadForm(rest, Languages);
            break;
        case '&':
            if (!skippedFrom)
                why = ReadComponent(rest, Languages);
            break;
        case '$':
            if (skippedFrom)
                break;
            if (Languages.empty())
                why = "a message before any language";
            else
                Languages.back().Messages.push_back({rest.Next()});
            break;
        default:
            break;
        }
        if (why) {
            if (!damage) {
                *error = fileName + ": error in line " + QString::number(n + 1);
                return false;
            }
            damage->BadLines.push_back({int(n + 1), int(n + 1), QString::fromLatin1(why)});
        }
    }
    if (damage) {
        endSkip(n + 1);
        NoteMissingAndCut(*damage, Languages, listedLanguages, bytes, int(n + 1));
    }
    return true;
}

std::vector<int> LanguageFile::PadToReference()
{
    std::vector<int> filled(Languages.size(), 0);
    if (Languages.empty())
        return filled;
    const PadLanguage &first = Languages.front();
    auto entries = [](const PadForm &f) { return int(f.Components.size()) + (f.Caption.isEmpty() ? 0 : 1); };
    for (size_t k = 1; k < Languages.size(); ++k) {
        PadLanguage &lang = Languages[k];
        for (size_t f = lang.Forms.size(); f < first.Forms.size(); ++f)
            filled[k] += entries(first.Forms[f]);
        if (lang.Forms.size() < first.Forms.size())
            lang.Forms.insert(lang.Forms.end(), first.Forms.begin() + lang.Forms.size(), first.Forms.end());
        if (lang.Messages.size() < first.Messages.size()) {
            filled[k] += int(first.Messages.size() - lang.Messages.size());
            lang.Messages.insert(lang.Messages.end(), first.Messages.begin() + lang.Messages.size(),
                                 first.Messages.end());
        }
        for (size_t f = 0; f < first.Forms.size(); ++f) {
            auto &mine = lang.Forms[f].Components;
            const auto &ref = first.Forms[f].Components;
            if (mine.size() < ref.size()) {
                filled[k] += int(ref.size() - mine.size());
                mine.insert(mine.end(), ref.begin() + mine.size(), ref.end());
            }
        }
    }
    return filled;
}

QByteArray LanguageFile::Serialize() const
{
    QByteArray out;
    out += Generation == TModuleGeneration::LMT3 ? "@FileVersion\t3.00\r\n" : "@FileVersion\t2.00\r\n";
    if (!Languages.empty()) {
        // Both programs skip this line; it lets PhrasePad tell a language lost from the file.
        out += LanguageListTag;
        for (size_t k = 0; k < Languages.size(); ++k)
            out += (k ? "\t" : "") + Languages[k].Name;
        out += "\r\n";
    }
    for (const PadLanguage &k : Languages) {
        out += '%' + k.Name + '\t' + QByteArray::number(k.Charset) + '\t' + QByteArray::number(k.DeviceCodePage) + "\r\n";
        if (!k.Keep.empty()) {
            out += KeepTag;
            bool first = true;
            for (const QByteArray &key : k.Keep) {
                out += (first ? "" : "\t") + key;
                first = false;
            }
            out += "\r\n";
        }
        for (const PadForm &f : k.Forms) {
            out += '=' + f.Name + '\t' + f.Caption + "\r\n";
            for (const PadComponent &c : f.Components) {
                out += '&' + c.Name + '\t' + c.ClassName + '\t' + c.Text;
                if (!IsComboBoxClass(c.ClassName))
                    out += '\t' + c.Hint;
                out += "\r\n";
            }
        }
        for (const PadMessage &m : k.Messages)
            out += '$' + m.Text + "\r\n";
    }
    return out;
}

bool LanguageFile::WriteLanguageFile(const QString &path, QString *error)
{
    QString why;
    if (!WriteFileAtomically(path, Serialize(), &why)) {
        if (error)
            *error = "Could not save " + QFileInfo(path).fileName() + ": " + why;
        return false;
    }
    FileState.Changed = false;
    FileState.DiskFingerprint = Fingerprint(Serialize());
    return true;
}

bool LanguageFile::ChangedOnDisk(const QString &path) const
{
    QFile f(path);
    // A file gone since is not overwritten by saving: nothing of anyone's is lost.
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return Fingerprint(f.readAll()) != FileState.DiskFingerprint;
}

bool TFileDamage::Any() const
{
    return !BadLines.empty() || !MissingLanguages.isEmpty() || CutLine > 0 ||
           std::any_of(Filled.begin(), Filled.end(), [](const auto &f) { return f.second > 0; });
}

QString TFileDamage::Describe(const QString &fileName, const QString &firstLanguage) const
{
    constexpr size_t MaxListed = 12;
    QStringList lines;
    for (size_t i = 0; i < BadLines.size() && i < MaxListed; ++i) {
        const BadLine &b = BadLines[i];
        lines << (b.First == b.Last ? QStringLiteral("Line %1: %2.").arg(b.First)
                                    : QStringLiteral("Lines %1-%2: %3.").arg(b.First).arg(b.Last))
                     .arg(b.What);
    }
    if (BadLines.size() > MaxListed)
        lines << QStringLiteral("... and %1 more bad lines.").arg(BadLines.size() - MaxListed);
    if (CutLine > 0)
        lines << QStringLiteral("Line %1 has no line end: the file may be cut off there.").arg(CutLine);
    for (const QByteArray &name : MissingLanguages)
        lines << QStringLiteral("Language %1 is listed at the top of the file but missing.").arg(QString::fromLatin1(name));
    for (const auto &[language, count] : Filled)
        if (count > 0)
            lines << QStringLiteral("%1: %2 entries missing, filled from %3.").arg(language).arg(count).arg(firstLanguage);
    return QStringLiteral("%1 is damaged or incomplete:\n\n- %2\n\nBad lines are left out and missing entries are "
                          "shown as copies of %3. Nothing is written until you save.\n\nOpen it anyway?")
        .arg(fileName, lines.join("\n- "), firstLanguage);
}

std::optional<QString> LanguageFile::AddLanguageSection(const QString &name, std::optional<int> charset,
                                                        std::optional<int> deviceCodePage)
{
    if (name.isEmpty())
        return QStringLiteral("Enter language name");
    for (const PadLanguage &k : Languages)
        if (k.DisplayName() == name)
            return QStringLiteral("Language already exists");
    if (!charset)
        return QStringLiteral("Select the letters of the language");
    if (Languages.empty())
        return QStringLiteral("The language file has no first language to copy the new language from.");
    const CodePageTable &table = CodePageForCharset(*charset);
    if (const auto refused = CheckLanguageName(name, table))
        return refused->Message;
    PadLanguage k;
    k.Name = WideToAnsi(name, table)->left(MaxNameLength);
    for (const PadLanguage &other : Languages)
        if (other.Name == k.Name)
            return QStringLiteral("Language already exists");
    k.Charset = *charset;
    k.DeviceCodePage = deviceCodePage.value_or(0);
    k.CodePageRow = &table;
    k.Forms = Languages.front().Forms;
    k.Messages = Languages.front().Messages;
    // What needs no translation in the first language (names, numbers) rarely needs one here.
    k.Keep = Languages.front().Keep;
    Languages.push_back(std::move(k));
    return std::nullopt;
}
