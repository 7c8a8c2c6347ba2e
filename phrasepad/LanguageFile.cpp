/*
 * Reads a language file into per-language indexes, pads later languages to the first one's shape,
 * writes the model back as text, and adds language sections copied from the first.
 * ReadLanguageFile hands the bytes to ReadLanguageBytes and starts the fingerprint that
 * ChangedOnDisk later compares with. WriteLanguageFile refreshes that fingerprint from the bytes
 * it wrote and clears Changed. PadToReference and AddLanguageSection both take the first language
 * as the reference. TFileDamage gathers what a tolerant read found, and Describe turns it into the
 * question shown before opening.
 */
#include "LanguageFile.h"
#include "LanguageLines.h"
#include "ByteHelpers.h"
#include "FileUtil.h"
#include <QFile>
#include <QCryptographicHash>
#include <QFileInfo>
#include <algorithm>
#include <cstring>

using namespace LanguageLines;

// Takes the list by value because each SplitFirst call is left to shorten it from the front; an
// empty list gives an empty result.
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
// The lengths must agree before the case-blind compare, so "TComboBox" matches "tcombobox" but
// "tcomboboxes" does not.
bool SameLetters(QByteArrayView a, const char *b)
{
    const qsizetype n = qsizetype(strlen(b));
    return a.size() == n && qstrnicmp(a.data(), n, b, n) == 0;
}
} // namespace

// ParseComponent and Serialize use this to treat the rest of the line as the item list, with no
// hint field after it.
bool IsComboBoxClass(QByteArrayView className)
{
    return SameLetters(className, "tcombobox") || SameLetters(className, "ttntcombobox") ||
           SameLetters(className, "tflatcombobox");
}

// For these, ParseComponent takes one text field and then the rest of the line as the hint's
// items.
bool IsRadioGroupClass(QByteArrayView className)
{
    return SameLetters(className, "tradiogroup") || SameLetters(className, "ttntradiogroup");
}

// Error texts name only the file, not its folder.
bool LanguageFile::ReadLanguageFile(const QString &path, QString *error, TFileDamage *damage)
{
    const QString fileName = QFileInfo(path).fileName();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = "Not found " + fileName;
        return false;
    }
    // Checked before readAll, so an oversize file is never loaded.
    if (f.size() > MaxLanguageFileSize) {
        *error = fileName + " is too large to be a language file";
        return false;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        *error = "Not found " + fileName;
        return false;
    }
    // Hashing runs on a worker thread while the bytes are parsed, and it is set even when the
    // parse then fails.
    FileState.DiskFingerprint = FingerprintLater(bytes);
    return ReadLanguageBytes(bytes, fileName, error, damage);
}

QByteArray LanguageFile::Fingerprint(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
}

// The lambda holds its own QByteArray, so the hash does not depend on the caller's array; share()
// lets several readers get() one result.
std::shared_future<QByteArray> LanguageFile::FingerprintLater(const QByteArray &bytes)
{
    return std::async(std::launch::async, [bytes] { return Fingerprint(bytes); }).share();
}
// For example, the first language has form A with 3 components and form B with 2 components and a
// caption, plus 5 messages. A later language has only form A with 1 component and 4 messages. It
// gets 2 components in A, then B's line and 2 components (counted 2 + 1 for the caption), then 1
// message: 6 in all.
std::vector<int> LanguageFile::PadToReference()
{
    std::vector<int> filled(Languages.size(), 0);
    if (Languages.empty())
        return filled;
    const PadLanguage &first = Languages.front();
    for (size_t k = 1; k < Languages.size(); ++k) {
        PadLanguage &lang = Languages[k];
        const size_t myForms = lang.FormCount(), refForms = first.FormCount();
        // Only counts are compared: a language with enough entries is left as it is, even where
        // its forms differ from the first one's.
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
            // firstComponent is where this form's components start in the rebuilt vector; Adopt
            // turns the reference's entry into one of this language's.
            forms.push_back({mine ? lang.forms_[f].line : lang.Adopt(first, first.forms_[f].line),
                             quint32(components.size())});
            // The components this language has are copied whole, so any beyond the reference's
            // count are kept.
            const size_t have = mine ? lang.ComponentCount(f) : 0;
            if (mine)
                components.insert(components.end(), lang.components_.begin() + qsizetype(lang.forms_[f].firstComponent),
                                  lang.components_.begin() + qsizetype(lang.forms_[f].firstComponent + have));
            else
                filled[k] += int(first.ComponentCount(f)) + (first.CaptionView(f).isEmpty() ? 0 : 1);
            // Forms past the reference's count keep only their own components.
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
        // Messages are appended at the end, so index m lines up with the first language's message
        // m.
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
    // Languages read together share source_, so dividing each one's size by the language count
    // counts the shared bytes about once: 3 languages of a 9 MB file reserve about 9 MB.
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
            // std::set gives the keys in sorted order.
            out += KeepTag;
            bool first = true;
            for (const QByteArray &key : k.Keep) {
                out += (first ? "" : "\t") + key;
                first = false;
            }
            out += "\r\n";
        }
        for (size_t f = 0; f < k.FormCount(); ++f) {
            // The form line is cut anew: the name to MaxNameLength bytes, then one caption field;
            // anything after a second TAB is not written.
            LineFields form{k.Line(k.forms_[f].line)};
            const QByteArrayView name = form.Next(MaxNameLength);
            out.append('=').append(name).append('\t').append(form.Next()).append("\r\n");
            for (size_t i = 0; i < k.ComponentCount(f); ++i) {
                // Re-parsed so that names and class names are cut to MaxNameLength and each class
                // gets its own field layout; fields after the hint are not written.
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

// The fingerprint is taken from the bytes written, not read back from disk.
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
    // get() waits for the worker thread. With no fingerprint ever set, known is empty, and any
    // readable file counts as changed.
    const QByteArray known = FileState.DiskFingerprint.valid() ? FileState.DiskFingerprint.get() : QByteArray();
    return Fingerprint(f.readAll()) != known;
}

// Filled entries with a count of 0 count as no damage.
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
        // arg fills the lowest number first: a single line fills %1 with First and %2 with What; a
        // range fills %1 and %2 with its ends and %3 with What.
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

// Checked in order: empty name, a name shown already, no charset, no first language, characters
// the code page refuses, then the encoded name against the others.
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
    // Names are cut to MaxNameLength bytes, so two names that differ only past that point meet in
    // the second check below.
    k.Name = WideToAnsi(name, table)->left(MaxNameLength);
    for (const PadLanguage &other : Languages)
        if (other.Name == k.Name)
            return QStringLiteral("Language already exists");
    k.Charset = *charset;
    k.DeviceCodePage = deviceCodePage.value_or(0);
    k.CodePageRow = &table;
    const PadLanguage &first = Languages.front();
    // The copied entries keep pointing at the first language's lines, in source_ or in owned_, so
    // the new language starts as a copy of its text.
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
