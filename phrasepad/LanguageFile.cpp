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

// Where the line from begin ends: at its CR or LF. Two scans for one character each beat one
// scan for either, byte by byte.
qsizetype LineEnd(const char *data, qsizetype begin, qsizetype size)
{
    const void *lf = memchr(data + begin, '\n', size_t(size - begin));
    const qsizetype end = lf ? static_cast<const char *>(lf) - data : size;
    const void *cr = memchr(data + begin, '\r', size_t(end - begin));
    return cr ? static_cast<const char *>(cr) - data : end;
}

// The fields of one line after its first character, TAB-separated, as SplitFirst gives them.
struct LineFields {
    QByteArrayView line;
    qsizetype pos = 1;

    QByteArrayView Next(qsizetype limit = -1)
    {
        const qsizetype stop = pos < line.size() ? line.indexOf('\t', pos) : -1;
        const qsizetype end = stop < 0 ? line.size() : stop;
        QByteArrayView field = pos < end ? line.sliced(pos, end - pos) : QByteArrayView();
        if (limit >= 0 && field.size() > limit)
            field = field.first(limit);
        pos = stop < 0 ? line.size() : stop + 1;
        return field;
    }
    QByteArrayView Rest()
    {
        QByteArrayView rest = pos < line.size() ? line.sliced(pos) : QByteArrayView();
        pos = line.size();
        return rest;
    }
};

using ComponentParts = PadLanguage::ComponentView;

ComponentParts ParseComponent(QByteArrayView line)
{
    LineFields rest{line};
    ComponentParts c;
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
    return c;
}

QByteArray FormLine(QByteArrayView name, QByteArrayView caption)
{
    QByteArray line;
    line.reserve(name.size() + caption.size() + 2);
    line.append('=').append(name).append('\t').append(caption);
    return line;
}

// As the file has it: a combo box's items are the rest of its line, so it has no hint field.
QByteArray ComponentLine(QByteArrayView name, QByteArrayView className, QByteArrayView text, QByteArrayView hint)
{
    QByteArray line;
    line.reserve(name.size() + className.size() + text.size() + hint.size() + 4);
    line.append('&').append(name).append('\t').append(className).append('\t').append(text);
    if (!IsComboBoxClass(className))
        line.append('\t').append(hint);
    return line;
}

QByteArray MessageLine(QByteArrayView text)
{
    QByteArray line;
    line.reserve(text.size() + 1);
    line.append('$').append(text);
    return line;
}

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

namespace {
bool SameLetters(QByteArrayView a, const char *b)
{
    const qsizetype n = qsizetype(strlen(b));
    return a.size() == n && qstrnicmp(a.data(), n, b, n) == 0;
}
} // namespace

bool IsComboBoxClass(QByteArrayView className)
{
    return SameLetters(className, "tcombobox") || SameLetters(className, "ttntcombobox") ||
           SameLetters(className, "tflatcombobox");
}

bool IsRadioGroupClass(QByteArrayView className)
{
    return SameLetters(className, "tradiogroup") || SameLetters(className, "ttntradiogroup");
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

// The line of a record: up to its CR or LF in the file, or the whole of a line of its own.
QByteArrayView PadLanguage::Line(Entry entry) const
{
    if (entry & OwnedBit)
        return owned_[entry & ~OwnedBit];
    const char *data = source_.constData();
    return QByteArrayView(data + entry, LineEnd(data, entry, source_.size()) - entry);
}

PadLanguage::Entry PadLanguage::Own(QByteArray line)
{
    owned_.push_back(std::move(line));
    return Entry(owned_.size() - 1) | OwnedBit;
}

PadLanguage::Entry PadLanguage::Adopt(const PadLanguage &from, Entry entry)
{
    if (!(entry & OwnedBit) && from.source_.constData() == source_.constData())
        return entry;
    return Own(from.Line(entry).toByteArray());
}

size_t PadLanguage::ComponentCount(size_t form) const
{
    const size_t end = form + 1 < forms_.size() ? forms_[form + 1].firstComponent : components_.size();
    return end - forms_[form].firstComponent;
}

PadForm PadLanguage::Form(size_t form) const
{
    LineFields rest{Line(forms_[form].line)};
    PadForm f;
    f.Name = rest.Next(MaxNameLength).toByteArray();
    f.Caption = rest.Next().toByteArray();
    return f;
}

QByteArrayView PadLanguage::CaptionView(size_t form) const
{
    LineFields rest{Line(forms_[form].line)};
    rest.Next();
    return rest.Next();
}

PadComponent PadLanguage::Component(size_t form, size_t index) const
{
    const ComponentParts c = ParseComponent(Line(components_[ComponentAt(form, index)]));
    return {c.Name.toByteArray(), c.ClassName.toByteArray(), c.Text.toByteArray(), c.Hint.toByteArray()};
}

PadLanguage::ComponentView PadLanguage::ComponentFields(size_t form, size_t index) const
{
    return ParseComponent(Line(components_[ComponentAt(form, index)]));
}

QByteArrayView PadLanguage::ClassNameView(size_t form, size_t index) const
{
    return ParseComponent(Line(components_[ComponentAt(form, index)])).ClassName;
}

QByteArrayView PadLanguage::TextView(size_t form, size_t index) const
{
    return ParseComponent(Line(components_[ComponentAt(form, index)])).Text;
}

QByteArrayView PadLanguage::HintView(size_t form, size_t index) const
{
    return ParseComponent(Line(components_[ComponentAt(form, index)])).Hint;
}

QByteArrayView PadLanguage::MessageView(size_t index) const
{
    LineFields rest{Line(messages_[index])};
    return rest.Next();
}

// A changed record replaces its own line when it has one already: editing a row again and again
// keeps one line.
void PadLanguage::Replace(Entry &entry, QByteArray line)
{
    if (entry & OwnedBit)
        owned_[entry & ~OwnedBit] = std::move(line);
    else
        entry = Own(std::move(line));
}

void PadLanguage::SetCaption(size_t form, const QByteArray &caption)
{
    const PadForm f = Form(form);
    Replace(forms_[form].line, FormLine(f.Name, caption));
}

void PadLanguage::SetComponent(size_t form, size_t index, const PadComponent &c)
{
    Replace(components_[ComponentAt(form, index)], ComponentLine(c.Name, c.ClassName, c.Text, c.Hint));
}

void PadLanguage::SetMessage(size_t index, const QByteArray &text)
{
    Replace(messages_[index], MessageLine(text));
}

void PadLanguage::AppendForm(const PadForm &form)
{
    forms_.push_back({Own(FormLine(form.Name, form.Caption)), quint32(components_.size())});
}

void PadLanguage::AppendComponent(const PadComponent &c)
{
    if (!forms_.empty())
        components_.push_back(Own(ComponentLine(c.Name, c.ClassName, c.Text, c.Hint)));
}

void PadLanguage::AppendMessage(const QByteArray &text)
{
    messages_.push_back(Own(MessageLine(text)));
}

bool LanguageFile::ReadLanguageFile(const QString &path, QString *error, TFileDamage *damage)
{
    const QString fileName = QFileInfo(path).fileName();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = "Not found " + fileName;
        return false;
    }
    if (f.size() > MaxLanguageFileSize) {
        *error = fileName + " is too large to be a language file";
        return false;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        *error = "Not found " + fileName;
        return false;
    }
    FileState.DiskFingerprint = FingerprintLater(bytes);
    return ReadLanguageBytes(bytes, fileName, error, damage);
}

QByteArray LanguageFile::Fingerprint(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
}

std::shared_future<QByteArray> LanguageFile::FingerprintLater(const QByteArray &bytes)
{
    return std::async(std::launch::async, [bytes] { return Fingerprint(bytes); }).share();
}

bool LanguageFile::ReadLanguageBytes(const QByteArray &bytes, const QString &fileName, QString *error,
                                     TFileDamage *damage)
{
    if (bytes.size() > MaxLanguageFileSize) {
        *error = fileName + " is too large to be a language file";
        return false;
    }
    const char *data = bytes.constData();
    const qsizetype size = bytes.size();
    // Records after a bad language header have no language to go to: skipped while reading on.
    int skippedFrom = 0;
    auto endSkip = [&](qsizetype before) {
        if (skippedFrom && before >= skippedFrom)
            damage->BadLines.push_back({skippedFrom, int(before),
                                        QStringLiteral("records of the bad language header above, skipped")});
        skippedFrom = 0;
    };
    // The languages read here share the bytes; their index vectors are trimmed once read.
    const size_t firstRead = Languages.size();
    QList<QByteArray> listedLanguages;
    qsizetype n = -1; // 0-based line number
    for (qsizetype begin = 0; begin < size;) {
        const qsizetype end = LineEnd(data, begin, size);
        const qsizetype next = end < size && data[end] == '\r' && end + 1 < size && data[end + 1] == '\n' ? end + 2 : end + 1;
        ++n;
        const qsizetype lineBegin = begin;
        begin = next;
        if (end == lineBegin)
            continue;
        const QByteArrayView line(data + lineBegin, end - lineBegin);
        const auto entry = PadLanguage::Entry(lineBegin);
        LineFields rest{line};
        const char *why = nullptr;
        switch (line[0]) {
        case '@': {
            rest.Next();
            const QByteArrayView version = rest.Rest();
            const qsizetype dot = version.indexOf('.');
            const QByteArrayView major = dot < 0 ? version : version.first(dot);
            if (major.contains('3'))
                Generation = TModuleGeneration::LMT3;
            else if (major.contains('2'))
                Generation = TModuleGeneration::LMT2;
            else
                why = "a version line that names neither generation 2 nor 3";
            break;
        }
        case '#':
            if (line.startsWith(LanguageListTag)) {
                listedLanguages = SplitItems(line.sliced(qsizetype(strlen(LanguageListTag))).toByteArray());
            } else if (line.startsWith(KeepTag) && !skippedFrom && Languages.size() > firstRead) {
                for (const QByteArray &key : SplitItems(line.sliced(qsizetype(strlen(KeepTag))).toByteArray()))
                    if (!key.isEmpty())
                        Languages.back().Keep.insert(key);
            }
            break;
        case '%': {
            if (damage)
                endSkip(n);
            PadLanguage k;
            k.Name = rest.Next(MaxNameLength).toByteArray();
            const auto charset = ParseDecimal(rest.Next().toByteArray());
            if (!charset) {
                if (damage) {
                    skippedFrom = int(n + 2);
                } else {
                    Languages.clear();
                }
                why = "a language header without a charset number";
                break;
            }
            k.Charset = *charset;
            // Everything after the charset; a value that does not parse leaves 0.
            const QByteArray deviceCodePage = rest.Rest().toByteArray();
            k.DeviceCodePage = deviceCodePage.isEmpty() ? 0 : ParseDecimal(deviceCodePage).value_or(0);
            k.CodePageRow = &CodePageForCharset(k.Charset);
            k.source_ = bytes;
            Languages.push_back(std::move(k));
            break;
        }
        case '=': {
            if (skippedFrom)
                break;
            if (Languages.size() <= firstRead)
                why = "a form before any language";
            else if (rest.Next().isEmpty())
                why = "a form without a name";
            else
                Languages.back().forms_.push_back({entry, quint32(Languages.back().components_.size())});
            break;
        }
        case '&': {
            if (skippedFrom)
                break;
            const QByteArrayView name = rest.Next(), className = rest.Next();
            if (Languages.size() <= firstRead || Languages.back().forms_.empty())
                why = "a component before any form";
            else if (name.isEmpty() || className.isEmpty())
                why = "a component without a name or class name";
            else
                Languages.back().components_.push_back(entry);
            break;
        }
        case '$':
            if (skippedFrom)
                break;
            if (Languages.size() <= firstRead)
                why = "a message before any language";
            else
                Languages.back().messages_.push_back(entry);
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
    for (size_t k = firstRead; k < Languages.size(); ++k) {
        Languages[k].forms_.shrink_to_fit();
        Languages[k].components_.shrink_to_fit();
        Languages[k].messages_.shrink_to_fit();
    }
    if (damage) {
        endSkip(n + 1);
        for (const QByteArray &name : listedLanguages)
            if (std::none_of(Languages.begin(), Languages.end(), [&](const PadLanguage &k) { return k.Name == name; }))
                damage->MissingLanguages << name;
        // Both writers end every line; a last line without its end is where a copy stopped.
        if (!bytes.isEmpty() && !bytes.endsWith('\n') && !bytes.endsWith('\r'))
            damage->CutLine = int(n + 1);
    }
    return true;
}

std::vector<int> LanguageFile::PadToReference()
{
    std::vector<int> filled(Languages.size(), 0);
    if (Languages.empty())
        return filled;
    const PadLanguage &first = Languages.front();
    for (size_t k = 1; k < Languages.size(); ++k) {
        PadLanguage &lang = Languages[k];
        const size_t myForms = lang.FormCount(), refForms = first.FormCount();
        if (myForms >= refForms && lang.MessageCount() >= first.MessageCount()) {
            bool complete = true;
            for (size_t f = 0; f < refForms && complete; ++f)
                complete = lang.ComponentCount(f) >= first.ComponentCount(f);
            if (complete)
                continue;
        }
        // Rebuilt in one pass: inserting into the middle form by form would move the rest each time.
        std::vector<PadLanguage::FormEntry> forms;
        std::vector<PadLanguage::Entry> components;
        forms.reserve(std::max(myForms, refForms));
        components.reserve(lang.components_.size());
        for (size_t f = 0; f < std::max(myForms, refForms); ++f) {
            const bool mine = f < myForms;
            forms.push_back({mine ? lang.forms_[f].line : lang.Adopt(first, first.forms_[f].line),
                             quint32(components.size())});
            const size_t have = mine ? lang.ComponentCount(f) : 0;
            if (mine)
                components.insert(components.end(), lang.components_.begin() + qsizetype(lang.forms_[f].firstComponent),
                                  lang.components_.begin() + qsizetype(lang.forms_[f].firstComponent + have));
            else
                filled[k] += int(first.ComponentCount(f)) + (first.CaptionView(f).isEmpty() ? 0 : 1);
            if (f < refForms) {
                const size_t want = first.ComponentCount(f);
                if (mine && want > have)
                    filled[k] += int(want - have);
                for (size_t c = have; c < want; ++c)
                    components.push_back(lang.Adopt(first, first.components_[first.ComponentAt(f, c)]));
            }
        }
        lang.forms_ = std::move(forms);
        lang.components_ = std::move(components);
        if (lang.MessageCount() < first.MessageCount()) {
            filled[k] += int(first.MessageCount() - lang.MessageCount());
            for (size_t m = lang.MessageCount(); m < first.MessageCount(); ++m)
                lang.messages_.push_back(lang.Adopt(first, first.messages_[m]));
        }
    }
    return filled;
}

QByteArray LanguageFile::Serialize() const
{
    QByteArray out;
    qsizetype room = 64;
    for (const PadLanguage &k : Languages)
        room += k.source_.size() / qsizetype(std::max<size_t>(1, Languages.size())) + 64;
    out.reserve(room);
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
        for (size_t f = 0; f < k.FormCount(); ++f) {
            LineFields form{k.Line(k.forms_[f].line)};
            const QByteArrayView name = form.Next(MaxNameLength);
            out.append('=').append(name).append('\t').append(form.Next()).append("\r\n");
            for (size_t i = 0; i < k.ComponentCount(f); ++i) {
                const ComponentParts c = ParseComponent(k.Line(k.components_[k.ComponentAt(f, i)]));
                out.append('&').append(c.Name).append('\t').append(c.ClassName).append('\t').append(c.Text);
                if (!IsComboBoxClass(c.ClassName))
                    out.append('\t').append(c.Hint);
                out.append("\r\n");
            }
        }
        for (size_t m = 0; m < k.MessageCount(); ++m)
            out.append('$').append(k.MessageView(m)).append("\r\n");
    }
    return out;
}

bool LanguageFile::WriteLanguageFile(const QString &path, QString *error)
{
    QString why;
    const QByteArray bytes = Serialize();
    if (!WriteFileAtomically(path, bytes, &why)) {
        if (error)
            *error = "Could not save " + QFileInfo(path).fileName() + ": " + why;
        return false;
    }
    FileState.Changed = false;
    FileState.DiskFingerprint = FingerprintLater(bytes);
    return true;
}

bool LanguageFile::ChangedOnDisk(const QString &path) const
{
    QFile f(path);
    // A file gone since is not overwritten by saving: nothing of anyone's is lost.
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray known = FileState.DiskFingerprint.valid() ? FileState.DiskFingerprint.get() : QByteArray();
    return Fingerprint(f.readAll()) != known;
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
    const PadLanguage &first = Languages.front();
    k.source_ = first.source_;
    k.forms_ = first.forms_;
    k.components_ = first.components_;
    k.messages_ = first.messages_;
    k.owned_ = first.owned_;
    // What needs no translation in the first language (names, numbers) rarely needs one here.
    k.Keep = Languages.front().Keep;
    Languages.push_back(std::move(k));
    return std::nullopt;
}
