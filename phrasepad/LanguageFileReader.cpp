/*
 * Parses a language file's bytes line by line into new PadLanguage entries appended to the file's
 * list. ReadLanguageBytes finds each line and passes it with its byte offset to readLine, which
 * dispatches on the first character. A record's entry is that offset, and it goes to the last
 * language read in this pass. In strict mode the first bad line ends the read; with a TFileDamage,
 * bad lines are listed and finish adds skipped runs, languages listed but absent, and a cut-off
 * last line.
 */
#include "LanguageFile.h"
#include "LanguageLines.h"
#include <algorithm>
#include <cstring>

using namespace LanguageLines;

// Takes the records of a language file's bytes, line by line, into the file's languages.
class LanguageBytesReader {
public:
    // firstRead_ is the language count before this read; forms, components, messages and Keep keys
    // go only to languages after it.
    LanguageBytesReader(LanguageFile &file, const QByteArray &bytes, TFileDamage *damage)
        : file_(file), languages_(file.Languages), bytes_(bytes), damage_(damage), firstRead_(file.Languages.size())
    {
    }
    // Why line n (0-based) is bad, or nothing.
    const char *readLine(qsizetype n, QByteArrayView line, PadLanguage::Entry entry);
    // After the last line, n lines in all.
    void finish(qsizetype n);

private:
    const char *readVersion(LineFields &rest);
    void readTag(QByteArrayView line);
    const char *readLanguageHeader(qsizetype n, LineFields &rest);
    const char *readForm(LineFields &rest, PadLanguage::Entry entry);
    const char *readComponent(LineFields &rest, PadLanguage::Entry entry);
    const char *readMessage(PadLanguage::Entry entry);
    void endSkip(qsizetype before);

    LanguageFile &file_;
    std::vector<PadLanguage> &languages_;
    const QByteArray &bytes_;
    TFileDamage *damage_;
    // The languages read here share the bytes; their index vectors are trimmed once read.
    const size_t firstRead_;
    // Records after a bad language header have no language to go to: skipped while reading on.
    int skippedFrom_ = 0;
    QList<QByteArray> listedLanguages_;
};

void LanguageBytesReader::endSkip(qsizetype before)
{
    if (skippedFrom_ && before >= skippedFrom_)
        damage_->BadLines.push_back({skippedFrom_, int(before),
                                     QStringLiteral("records of the bad language header above, skipped")});
    skippedFrom_ = 0;
}

// Empty lines never reach here, so line[0] exists; unknown first characters are ignored. While
// skipping, records are not listed one by one but in endSkip's range.
const char *LanguageBytesReader::readLine(qsizetype n, QByteArrayView line, PadLanguage::Entry entry)
{
    LineFields rest{line};
    switch (line[0]) {
    case '@':
        return readVersion(rest);
    case '#':
        readTag(line);
        return nullptr;
    case '%':
        return readLanguageHeader(n, rest);
    case '=':
        return skippedFrom_ ? nullptr : readForm(rest, entry);
    case '&':
        return skippedFrom_ ? nullptr : readComponent(rest, entry);
    case '$':
        return skippedFrom_ ? nullptr : readMessage(entry);
    default:
        return nullptr;
    }
}

// The first field (the tag word) is dropped and the rest is the version: "3.00" has major "3" and
// gives LMT3.
const char *LanguageBytesReader::readVersion(LineFields &rest)
{
    rest.Next();
    const QByteArrayView version = rest.Rest();
    const qsizetype dot = version.indexOf('.');
    const QByteArrayView major = dot < 0 ? version : version.first(dot);
    if (major.contains('3'))
        file_.Generation = TModuleGeneration::LMT3;
    else if (major.contains('2'))
        file_.Generation = TModuleGeneration::LMT2;
    else
        return "a version line that names neither generation 2 nor 3";
    return nullptr;
}

// The last #Languages line read wins. Keep keys go to the language just read, not while skipping;
// empty keys from doubled TABs are dropped.
void LanguageBytesReader::readTag(QByteArrayView line)
{
    if (line.startsWith(LanguageListTag)) {
        listedLanguages_ = SplitItems(line.sliced(qsizetype(strlen(LanguageListTag))).toByteArray());
    } else if (line.startsWith(KeepTag) && !skippedFrom_ && languages_.size() > firstRead_) {
        for (const QByteArray &key : SplitItems(line.sliced(qsizetype(strlen(KeepTag))).toByteArray()))
            if (!key.isEmpty())
                languages_.back().Keep.insert(key);
    }
}

// A new header ends any skip run before it. A header without a charset number starts a skip run
// from the line after it, or in strict mode empties the whole language list.
const char *LanguageBytesReader::readLanguageHeader(qsizetype n, LineFields &rest)
{
    if (damage_)
        endSkip(n);
    PadLanguage k;
    k.Name = rest.Next(MaxNameLength).toByteArray();
    const auto charset = ParseDecimal(rest.Next().toByteArray());
    if (!charset) {
        if (damage_) {
            skippedFrom_ = int(n + 2);
        } else {
            languages_.clear();
        }
        return "a language header without a charset number";
    }
    k.Charset = *charset;
    // Everything after the charset; a value that does not parse leaves 0.
    const QByteArray deviceCodePage = rest.Rest().toByteArray();
    k.DeviceCodePage = deviceCodePage.isEmpty() ? 0 : ParseDecimal(deviceCodePage).value_or(0);
    k.CodePageRow = &CodePageForCharset(k.Charset);
    k.source_ = bytes_;
    languages_.push_back(std::move(k));
    return nullptr;
}

// The entry stores where its components start in components_; a form with no components yet starts
// at the current end.
const char *LanguageBytesReader::readForm(LineFields &rest, PadLanguage::Entry entry)
{
    if (languages_.size() <= firstRead_)
        return "a form before any language";
    if (rest.Next().isEmpty())
        return "a form without a name";
    languages_.back().forms_.push_back({entry, quint32(languages_.back().components_.size())});
    return nullptr;
}

// Both fields are read before the checks; the text and hint are not checked.
const char *LanguageBytesReader::readComponent(LineFields &rest, PadLanguage::Entry entry)
{
    const QByteArrayView name = rest.Next(), className = rest.Next();
    if (languages_.size() <= firstRead_ || languages_.back().forms_.empty())
        return "a component before any form";
    if (name.isEmpty() || className.isEmpty())
        return "a component without a name or class name";
    languages_.back().components_.push_back(entry);
    return nullptr;
}

const char *LanguageBytesReader::readMessage(PadLanguage::Entry entry)
{
    if (languages_.size() <= firstRead_)
        return "a message before any language";
    languages_.back().messages_.push_back(entry);
    return nullptr;
}

// Only languages read in this pass are trimmed. In strict mode nothing more is recorded. Listed
// names are compared with every language, including ones there before.
void LanguageBytesReader::finish(qsizetype n)
{
    for (size_t k = firstRead_; k < languages_.size(); ++k) {
        languages_[k].forms_.shrink_to_fit();
        languages_[k].components_.shrink_to_fit();
        languages_[k].messages_.shrink_to_fit();
    }
    if (!damage_)
        return;
    endSkip(n + 1);
    for (const QByteArray &name : listedLanguages_)
        if (std::none_of(languages_.begin(), languages_.end(), [&](const PadLanguage &k) { return k.Name == name; }))
            damage_->MissingLanguages << name;
    // Both writers end every line; a last line without its end is where a copy stopped.
    if (!bytes_.isEmpty() && !bytes_.endsWith('\n') && !bytes_.endsWith('\r'))
        damage_->CutLine = int(n + 1);
}

bool LanguageFile::ReadLanguageBytes(const QByteArray &bytes, const QString &fileName, QString *error,
                                     TFileDamage *damage)
{
    if (bytes.size() > MaxLanguageFileSize) {
        *error = fileName + " is too large to be a language file";
        return false;
    }
    LanguageBytesReader reader(*this, bytes, damage);
    const char *data = bytes.constData();
    const qsizetype size = bytes.size();
    qsizetype n = -1; // 0-based line number
    for (qsizetype begin = 0; begin < size;) {
        const qsizetype end = LineEnd(data, begin, size);
        // A CR LF pair counts as one break, but a lone CR or LF ends a line each: "a\r\nb" gives
        // "a" at 0 and "b" at 3, while "\n\r" leaves an empty line between, counted in n but
        // skipped.
        const qsizetype next = end < size && data[end] == '\r' && end + 1 < size && data[end + 1] == '\n' ? end + 2 : end + 1;
        ++n;
        const qsizetype lineBegin = begin;
        begin = next;
        if (end == lineBegin)
            continue;
        const QByteArrayView line(data + lineBegin, end - lineBegin);
        // The line's offset fits a 31-bit entry because of the size check above.
        if (const char *why = reader.readLine(n, line, PadLanguage::Entry(lineBegin))) {
            if (!damage) {
                *error = fileName + ": error in line " + QString::number(n + 1);
                return false;
            }
            damage->BadLines.push_back({int(n + 1), int(n + 1), QString::fromLatin1(why)});
        }
    }
    reader.finish(n);
    return true;
}
