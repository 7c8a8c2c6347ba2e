// The language engine: reads comps.txt into the language list; FormTranslation.cpp puts it on widgets.
#include "LanguageEngine.h"
#include "ByteHelpers.h"
#include "MessageNumbers.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <zlib.h>
#include <optional>

extern const unsigned char BuiltInEnglishTexts[];
extern const int BuiltInEnglishTextsSize;

namespace LanguageEngine {
namespace {
// A language as loaded: its header and its record lines, packed (zlib). Only the applied language
// is decoded into a LanguageRecord: decoded, every record is a string of its own, and the bench's
// 12-language file of 1.5 MB took 5.5 MB; packed it is kept in 0.15 MB (plain text packs to about
// a third). Unpacking and decoding one language takes a few milliseconds.
struct StoredLanguage {
    QByteArray Name;
    int Charset = 0;
    int DeviceCodePage = 0;
    bool hasForm = false;        // a component record may follow
    QList<QByteArray> records;   // more than one piece when a later file goes on with this language
};
QList<StoredLanguage> stored;
// The applied language decoded. Every language decoded only once someone asked for them all;
// from then on later loads keep that list up to date, as a reference to it is held on to.
std::optional<LanguageRecord> decodedCurrent;
LanguageList decodedAll;
bool allWanted = false;
int current = 0;
const CodePageTable *codePage = &CodePage1257;
bool loaded = false;

constexpr int NameLimit = 30;
constexpr int CaptionLimit = 100;
constexpr int MessageLimit = 200;

// The TAB-separated fields of one record line in a decoded piece. Each field shares the piece's
// memory rather than taking an allocation of its own: a language has thousands of short texts.
// The piece is the parser's own, so each field's end is marked with a NUL in place, as a
// QByteArray's data ends; it is written through the piece's data directly, since the piece is
// shared by the fields already taken and must not be copied for that.
class Fields {
public:
    // The line runs from begin to end in piece; piece[end] is made NUL (a NUL ends the last line).
    Fields(QByteArray::DataPointer &piece, qsizetype begin, qsizetype end) : piece_(piece), pos_(begin), end_(end)
    {
        piece_.data()[end] = '\0';
    }
    // Up to the next TAB, or all that is left; longer than limit (when given) cut to limit.
    QByteArray Next(qsizetype limit = -1)
    {
        char *data = piece_.data();
        qsizetype tab = pos_;
        while (tab < end_ && data[tab] != '\t')
            ++tab;
        data[tab] = '\0';
        const QByteArray field = slice(pos_, tab - pos_, limit);
        pos_ = tab < end_ ? tab + 1 : end_;
        return field;
    }
    QByteArray Rest()
    {
        const QByteArray rest = slice(pos_, end_ - pos_, -1);
        pos_ = end_;
        return rest;
    }

private:
    QByteArray slice(qsizetype from, qsizetype size, qsizetype limit)
    {
        if (limit >= 0 && size > limit)
            return QByteArray(piece_.data() + from, limit);
        piece_.d_ptr()->ref();
        return QByteArray(QByteArray::DataPointer(piece_.d_ptr(), piece_.data() + from, size));
    }
    QByteArray::DataPointer &piece_;
    qsizetype pos_, end_;
};

// A decimal integer with an optional sign that fits 32 bits; nothing else.
bool ParseInt(const QByteArray &s, int &value)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    if (i == s.size())
        return false;
    qint64 v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        v = v * 10 + (s[i] - '0');
        if (v > qint64(INT32_MAX) + 1)
            return false;
    }
    if (negative)
        v = -v;
    if (v > INT32_MAX || v < INT32_MIN)
        return false;
    value = int(v);
    return true;
}

bool IsComboClass(const QByteArray &cls)
{
    const QByteArray lower = cls.toLower();
    return lower == "tcombobox" || lower == "ttntcombobox" || lower == "tflatcombobox";
}

// One line without its first character into the list; false when the line is bad.
bool ParseLine(LanguageList &list, char kind, Fields &rest)
{
    switch (kind) {
    case '%': {
        LanguageRecord lang;
        lang.Name = rest.Next(NameLimit);
        if (!ParseInt(rest.Next(), lang.Charset) || !ParseInt(rest.Next(), lang.DeviceCodePage)) {
            list.clear();
            return false;
        }
        list.append(lang);
        return true;
    }
    case '=': {
        // A form before any language header has nowhere to go.
        if (list.isEmpty())
            return false;
        FormRecord form;
        form.Name = rest.Next(NameLimit);
        form.Caption = rest.Next(CaptionLimit);
        if (form.Name.isEmpty())
            return false;
        list.last().Forms.append(form);
        return true;
    }
    case '&': {
        if (list.isEmpty() || list.last().Forms.isEmpty())
            return false;
        ComponentRecord comp;
        comp.Name = rest.Next(NameLimit);
        comp.ClassName = rest.Next(NameLimit);
        if (comp.Name.isEmpty() || comp.ClassName.isEmpty())
            return false;
        if (IsComboClass(comp.ClassName)) {
            comp.Text = rest.Rest();
        } else if (comp.ClassName == "TRadioGroup" || comp.ClassName == "TTntRadioGroup") {
            comp.Text = rest.Next();
            comp.Hint = rest.Rest();
        } else {
            comp.Text = rest.Next();
            comp.Hint = rest.Next();
        }
        list.last().Forms.last().Components.append(comp);
        return true;
    }
    case '$':
        if (list.isEmpty())
            return false;
        list.last().Messages.append(rest.Next(MessageLimit));
        return true;
    default:
        return true;
    }
}

// Every line of data: CR LF, LF and CR each end one. f(line number, first byte, end) for the
// non-empty ones; f returns false to stop at that line.
template <class F>
void ForEachLine(const QByteArray &data, F &&f)
{
    int lineNo = 0;
    qsizetype pos = 0;
    const qsizetype size = data.size();
    while (pos < size) {
        qsizetype end = pos;
        while (end < size && data[end] != '\r' && data[end] != '\n')
            ++end;
        ++lineNo;
        const qsizetype lineBegin = pos;
        if (end < size && data[end] == '\r' && end + 1 < size && data[end + 1] == '\n')
            pos = end + 2;
        else
            pos = end + 1;
        if (end > lineBegin && !f(lineNo, lineBegin, end))
            return;
    }
}

// The texts taken from piece share its memory (see Fields).
bool ParseBytes(LanguageList &list, QByteArray piece)
{
    piece.detach();
    if (piece.isNull())
        return true;
    bool ok = true;
    ForEachLine(piece, [&](int, qsizetype begin, qsizetype end) {
        const char kind = piece.at(begin);
        Fields rest(piece.data_ptr(), begin + 1, end);
        ok = ParseLine(list, kind, rest);
        return ok;
    });
    return ok;
}

// The field of a record line after its first skip TABs, without copying the line.
QByteArrayView FieldOf(QByteArrayView rest, int skip)
{
    for (; skip > 0; --skip) {
        const qsizetype tab = rest.indexOf('\t');
        if (tab < 0)
            return {};
        rest = rest.sliced(tab + 1);
    }
    const qsizetype tab = rest.indexOf('\t');
    return tab < 0 ? rest : rest.first(tab);
}

// Takes in a file line by line: checks every line as ParseLine would read it and packs each
// language's records, decoding none. The outcome is ParseBytes' own: on a bad line the records
// before it stay, and a bad language header forgets every language.
class Storer {
public:
    // Pieces are packed on the way, so that no more than this of the file is held unpacked.
    static constexpr qsizetype PieceSize = 64 * 1024;

    // One line without its line end; false when it is bad (*fault says why).
    bool Line(QByteArrayView line, int *fault)
    {
        if (line.isEmpty())
            return true;
        const QByteArrayView rest = line.sliced(1);
        switch (line[0]) {
        case '%': {
            Close();
            StoredLanguage lang;
            const QByteArrayView name = FieldOf(rest, 0);
            lang.Name = name.first(std::min<qsizetype>(name.size(), NameLimit)).toByteArray();
            if (!ParseInt(FieldOf(rest, 1).toByteArray(), lang.Charset)
                || !ParseInt(FieldOf(rest, 2).toByteArray(), lang.DeviceCodePage)) {
                stored.clear();
                *fault = LanguageHeaderFault;
                return false;
            }
            stored.append(lang);
            return true;
        }
        case '=':
            if (stored.isEmpty())
                return Bad(fault, LanguageMissingFault);
            if (FieldOf(rest, 0).isEmpty())
                return Bad(fault, NameMissingFault);
            stored.last().hasForm = true;
            break;
        case '&':
            if (stored.isEmpty())
                return Bad(fault, LanguageMissingFault);
            if (!stored.last().hasForm)
                return Bad(fault, FormMissingFault);
            if (FieldOf(rest, 0).isEmpty() || FieldOf(rest, 1).isEmpty())
                return Bad(fault, NameMissingFault);
            break;
        case '$':
            if (stored.isEmpty())
                return Bad(fault, LanguageMissingFault);
            break;
        default:
            return true; // not a record: nothing to keep
        }
        // Records before the file's first header go on with the last language already loaded.
        pending.append(line.data(), line.size());
        pending.append('\n');
        if (pending.size() >= PieceSize)
            Close();
        return true;
    }

    Storer() { pending.reserve(PieceSize + 4096); }
    ~Storer()
    {
        if (packerReady)
            deflateEnd(&packer);
    }
    Storer(const Storer &) = delete;
    Storer &operator=(const Storer &) = delete;

    // Packs what is pending into the current language.
    void Close()
    {
        if (!stored.isEmpty() && !pending.isEmpty())
            stored.last().records.append(Pack(pending));
        pending.resize(0); // keeps its room for the next piece
    }

private:
    bool Bad(int *fault, int why)
    {
        Close();
        *fault = why;
        return false;
    }
    // In qCompress's form (the unpacked size, 4 bytes big-endian, then a zlib stream), so that
    // qUncompress reads it. One packer of some 34 KB serves every piece, where qCompress would set
    // up one of 256 KB for each beside everything else that start-up holds; an 8 KB window and a
    // small hash at level 6 pack a language file as tightly, and as fast, as qCompress at level 3.
    QByteArray Pack(const QByteArray &plain)
    {
        if (!packerReady) {
            packer = {};
            packerReady = deflateInit2(&packer, 6, Z_DEFLATED, 13, 2, Z_DEFAULT_STRATEGY) == Z_OK;
            if (!packerReady)
                return qCompress(plain, 3);
        } else {
            deflateReset(&packer);
        }
        const uLong bound = deflateBound(&packer, uLong(plain.size()));
        QByteArray packed(qsizetype(4 + bound), Qt::Uninitialized);
        const quint32 size = quint32(plain.size());
        for (int i = 0; i < 4; ++i)
            packed[i] = char(size >> (24 - 8 * i));
        packer.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(plain.constData()));
        packer.avail_in = uInt(plain.size());
        packer.next_out = reinterpret_cast<Bytef *>(packed.data() + 4);
        packer.avail_out = uInt(bound);
        if (deflate(&packer, Z_FINISH) != Z_STREAM_END)
            return qCompress(plain, 3);
        packed.resize(qsizetype(4 + packer.total_out));
        packed.squeeze();
        return packed;
    }
    QByteArray pending;
    z_stream packer;
    bool packerReady = false;
};

// Every line of what source delivers, read a piece at a time: CR LF, LF and CR each end one.
// Lines are counted from 1; false and *error when a line is bad or the source fails.
bool StoreFrom(QIODevice &source, LanguageFileError *error)
{
    constexpr qint64 ChunkSize = 64 * 1024;
    Storer storer;
    // The piece read and the unfinished line before it; read into in place, so that it stays at
    // about one piece whatever the file's size.
    QByteArray buffer;
    buffer.reserve(2 * ChunkSize);
    qsizetype kept = 0;
    int lineNo = 0;
    bool atEnd = false;
    while (!atEnd) {
        buffer.resize(kept + ChunkSize);
        const qint64 got = source.read(buffer.data() + kept, ChunkSize);
        buffer.resize(kept + std::max<qint64>(got, 0));
        if (got <= 0) {
            if (auto *file = qobject_cast<QFileDevice *>(&source); file && file->error() != QFileDevice::NoError) {
                storer.Close();
                if (error) {
                    error->kind = LanguageFileError::Kind::Unreadable;
                    error->reason = source.errorString();
                }
                return false;
            }
            atEnd = true;
        }
        qsizetype pos = 0;
        const qsizetype size = buffer.size();
        while (pos < size) {
            qsizetype end = pos;
            while (end < size && buffer[end] != '\r' && buffer[end] != '\n')
                ++end;
            // A line not ended yet, or a CR whose LF may come with the next piece.
            if (!atEnd && (end == size || (buffer[end] == '\r' && end + 1 == size)))
                break;
            ++lineNo;
            int fault = 0;
            if (!storer.Line(QByteArrayView(buffer).sliced(pos, end - pos), &fault)) {
                if (error) {
                    error->kind = LanguageFileError::Kind::BadLine;
                    error->line = lineNo;
                    error->fault = fault;
                }
                return false;
            }
            pos = end < size && buffer[end] == '\r' && end + 1 < size && buffer[end + 1] == '\n' ? end + 2 : end + 1;
        }
        pos = std::min(pos, size);
        kept = size - pos;
        std::memmove(buffer.data(), buffer.constData() + pos, size_t(kept));
    }
    storer.Close();
    return true;
}

LanguageRecord Decode(const StoredLanguage &lang)
{
    LanguageList one{LanguageRecord{lang.Name, lang.Charset, lang.DeviceCodePage, {}, {}}};
    for (const QByteArray &packed : lang.records)
        ParseBytes(one, qUncompress(packed));
    // The lists grew a record at a time; nothing is added to a decoded language.
    LanguageRecord &decoded = one.first();
    for (FormRecord &form : decoded.Forms)
        form.Components.squeeze();
    decoded.Forms.squeeze();
    decoded.Messages.squeeze();
    return std::move(decoded);
}

} // namespace

const ComponentRecord *FindRecord(const FormRecord &form, const QByteArray &name)
{
    for (const ComponentRecord &k : form.Components)
        if (k.Name == name)
            return &k;
    return nullptr;
}

const FormRecord *FindForm(const LanguageRecord &lang, const QByteArray &name)
{
    for (const FormRecord &f : lang.Forms)
        if (f.Name == name)
            return &f;
    return nullptr;
}

// Unicode to the current code page, a '?' for what it cannot hold (as the system would).
QByteArray ToAnsi(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text) {
        const auto b = WideToAnsi(QString(c), *codePage);
        out.append(b ? *b : QByteArray("?"));
    }
    return out;
}

namespace {
void DecodeAll()
{
    decodedAll.clear();
    decodedAll.reserve(stored.size());
    for (const StoredLanguage &lang : stored)
        decodedAll.append(Decode(lang));
}
} // namespace

const LanguageList &Languages()
{
    if (!allWanted) {
        allWanted = true;
        DecodeAll();
    }
    return decodedAll;
}
QList<LanguageHeader> LanguageHeaders()
{
    QList<LanguageHeader> headers;
    headers.reserve(stored.size());
    for (const StoredLanguage &lang : stored)
        headers.append(LanguageHeader{lang.Name, lang.Charset, lang.DeviceCodePage});
    return headers;
}
int CurrentLanguage() { return current; }
const CodePageTable &CurrentCodePage() { return *codePage; }
const LanguageRecord *CurrentLanguageRecord()
{
    if (current < 0 || current >= stored.size())
        return nullptr;
    if (!decodedCurrent)
        decodedCurrent = Decode(stored[current]);
    return &*decodedCurrent;
}
int CurrentCharset()
{
    return current >= 0 && current < stored.size() ? stored[current].Charset : 0;
}
bool LanguagesLoaded() { return loaded; }
void SetLanguagesLoaded(bool l) { loaded = l; }

namespace {
bool Store(QIODevice &source, LanguageFileError *error)
{
    // What was decoded may have changed: a file can go on with the last language or forget all.
    decodedCurrent.reset();
    const bool ok = StoreFrom(source, error);
    if (allWanted)
        DecodeAll();
    return ok;
}
} // namespace

bool LoadLanguageBytes(const QByteArray &data, LanguageFileError *error)
{
    QByteArray bytes = data;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return Store(buffer, error);
}

const LanguageRecord &BuiltInEnglish()
{
    static const LanguageList builtIn = [] {
        LanguageList list;
        ParseBytes(list,
                   QByteArray::fromRawData(reinterpret_cast<const char *>(BuiltInEnglishTexts), BuiltInEnglishTextsSize));
        if (list.isEmpty())
            list.append(LanguageRecord{});
        return list;
    }();
    return builtIn.first();
}

int MissingTexts(const LanguageRecord &lang)
{
    const LanguageRecord &english = BuiltInEnglish();
    int missing = 0;
    for (int n = 0; n < english.Messages.size(); ++n)
        missing += n >= lang.Messages.size() || lang.Messages[n].isEmpty();
    for (const FormRecord &form : english.Forms) {
        const FormRecord *own = FindForm(lang, form.Name);
        for (const ComponentRecord &k : form.Components)
            missing += !own || !FindRecord(*own, k.Name);
    }
    return missing;
}

bool LoadLanguageFile(const QString &path, LanguageFileError *error)
{
    if (error) {
        *error = LanguageFileError{};
        error->path = path;
    }
    const auto fail = [error](LanguageFileError::Kind kind, const QString &reason = QString()) {
        if (error) {
            error->kind = kind;
            error->reason = reason;
        }
        return false;
    };
    QFile file(path);
    const QFileInfo info(path);
    if (!info.exists())
        return fail(LanguageFileError::Kind::NotFound);
    if (!info.isFile())
        return fail(LanguageFileError::Kind::Unreadable, QStringLiteral("not a file"));
    // Above this the window would stand still while it reads; real files are a few hundred KB.
    if (info.size() > LanguageFileLimit) {
        if (error)
            error->size = info.size();
        return fail(LanguageFileError::Kind::TooLarge);
    }
    if (!file.open(QIODevice::ReadOnly))
        return fail(LanguageFileError::Kind::Unreadable, file.errorString());
    // Read a piece at a time: the file is never held whole, only its packed languages are.
    return Store(file, error);
}

QList<QByteArray> SplitItems(QByteArray text)
{
    QList<QByteArray> items;
    while (!text.isEmpty()) {
        QByteArray head;
        SplitFirst(text, '\t', head);
        items.append(head);
    }
    return items;
}

bool SelectLanguage(const QByteArray &name)
{
    int index = -1;
    for (int i = 0; i < stored.size(); ++i)
        if (stored[i].Name == name) {
            index = i;
            break;
        }
    if (index < 0)
        return false;
    if (index != current)
        decodedCurrent.reset(); // the language left is not kept decoded
    current = index;
    codePage = &CodePageForCharset(stored[index].Charset);
    return true;
}

void Reset()
{
    stored.clear();
    decodedCurrent.reset();
    decodedAll.clear();
    current = 0;
    codePage = &CodePage1257;
    loaded = false;
}
} // namespace LanguageEngine

QString LanguageFileError::Text() const
{
    const QString name = path.isEmpty() ? QStringLiteral("comps.txt") : QFileInfo(path).fileName();
    const QString file = QDir::toNativeSeparators(path.isEmpty() ? name : QFileInfo(path).absoluteFilePath());
    switch (kind) {
    case Kind::None: break;
    case Kind::NotFound: {
        QStringList places;
        for (const QString &place : placesLooked.isEmpty() ? QStringList{path} : placesLooked)
            places << QDir::toNativeSeparators(QFileInfo(place).absolutePath());
        places.removeDuplicates();
        return WideMess(LanguageFileMissingMessage).arg(name, places.join(QStringLiteral(", ")));
    }
    case Kind::Unreadable: return WideMess(CouldNotReadMessage).arg(file, reason);
    case Kind::TooLarge:
        return WideMess(LanguageFileTooLargeMessage)
            .arg(file, QString::number(double(size) / (1024 * 1024), 'f', 1),
                 QString::number(LanguageEngine::LanguageFileLimit / (1024 * 1024)));
    case Kind::BadLine: return WideMess(LanguageFileBadLineMessage).arg(name, QString::number(line), WideMess(fault), file);
    }
    return {};
}

QByteArray MessageText(int n)
{
    const LanguageRecord *lang = LanguageEngine::CurrentLanguageRecord();
    if (!lang || n < 1 || n > lang->Messages.size())
        return {};
    return lang->Messages[n - 1];
}

QString WideMess(int n)
{
    const QByteArray own = MessageText(n);
    if (!own.isEmpty())
        return AnsiToWide(own, LanguageEngine::CurrentCodePage());
    // A message the language lacks (or no language file at all) is shown in built-in English.
    const LanguageRecord &english = LanguageEngine::BuiltInEnglish();
    if (n < 1 || n > english.Messages.size())
        return {};
    return AnsiToWide(english.Messages[n - 1], CodePageForCharset(english.Charset));
}

int TranslatedMessageBox(Dialogs &dialogs, const QString &text, Dialogs::Kind kind, int buttons)
{
    int titleMessage = 0;
    switch (kind) {
    case Dialogs::Kind::Warning: titleMessage = 37; break;
    case Dialogs::Kind::Error: titleMessage = 34; break;
    case Dialogs::Kind::Information: titleMessage = 35; break;
    case Dialogs::Kind::Confirmation: titleMessage = 36; break;
    case Dialogs::Kind::Custom: break;
    }
    const QString title = titleMessage ? WideMess(titleMessage) : QString();
    const QString yes = (buttons & Dialogs::Yes) ? WideMess(38) : QString();
    const QString no = (buttons & Dialogs::No) ? WideMess(39) : QString();
    const QString cancel = (buttons & Dialogs::Cancel) ? WideMess(40) : QString();
    return dialogs.messageBox(kind, title, text, buttons, yes, no, cancel);
}
