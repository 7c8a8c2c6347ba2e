// The language engine: reads comps.txt into the language list; FormTranslation.cpp puts it on widgets.
#include "LanguageEngine.h"
#include "ByteHelpers.h"

#include <QFile>
#include <QFileInfo>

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

QByteArray NextField(QByteArray &rest)
{
    QByteArray head;
    SplitFirst(rest, '\t', head);
    return head;
}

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
bool ParseLine(LanguageList &list, char kind, QByteArray rest)
{
    switch (kind) {
    case '%': {
        LanguageRecord lang;
        lang.Name = NextField(rest).left(NameLimit);
        if (!ParseInt(NextField(rest), lang.Charset) || !ParseInt(NextField(rest), lang.DeviceCodePage)) {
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
        form.Name = NextField(rest).left(NameLimit);
        form.Caption = NextField(rest).left(CaptionLimit);
        if (form.Name.isEmpty())
            return false;
        list.last().Forms.append(form);
        return true;
    }
    case '&': {
        if (list.isEmpty() || list.last().Forms.isEmpty())
            return false;
        ComponentRecord comp;
        comp.Name = NextField(rest).left(NameLimit);
        comp.ClassName = NextField(rest).left(NameLimit);
        if (comp.Name.isEmpty() || comp.ClassName.isEmpty())
            return false;
        if (IsComboClass(comp.ClassName)) {
            comp.Text = rest;
        } else if (comp.ClassName == "TRadioGroup" || comp.ClassName == "TTntRadioGroup") {
            comp.Text = NextField(rest);
            comp.Hint = rest;
        } else {
            comp.Text = NextField(rest);
            comp.Hint = NextField(rest);
        }
        list.last().Forms.last().Components.append(comp);
        return true;
    }
    case '$':
        if (list.isEmpty())
            return false;
        list.last().Messages.append(NextField(rest).left(MessageLimit));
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

QByteArray BadLineText(int lineNo)
{
    return QByteArray::number(lineNo) + " bloga eilute KWXcomps.txt";
}

bool ParseBytes(LanguageList &list, const QByteArray &data, QByteArray *error)
{
    bool ok = true;
    ForEachLine(data, [&](int lineNo, qsizetype begin, qsizetype end) {
        if (ParseLine(list, data[begin], data.mid(begin + 1, end - begin - 1)))
            return true;
        if (error)
            *error = BadLineText(lineNo);
        ok = false;
        return false;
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

// Takes in a file: checks every line as ParseLine would read it and packs each language's records,
// decoding none. The outcome is ParseBytes' own: on a bad line the records before it stay, and a
// bad language header forgets every language.
bool StoreBytes(const QByteArray &data, QByteArray *error)
{
    // Records before the file's first header go on with the last language already loaded.
    qsizetype sliceBegin = 0;
    const auto closeSlice = [&](qsizetype end) {
        if (!stored.isEmpty() && end > sliceBegin) {
            QByteArray packed = qCompress(reinterpret_cast<const uchar *>(data.constData() + sliceBegin), end - sliceBegin, 3);
            packed.squeeze(); // qCompress keeps room for the unpacked size
            stored.last().records.append(packed);
        }
    };
    bool ok = true;
    ForEachLine(data, [&](int lineNo, qsizetype begin, qsizetype end) {
        const QByteArrayView rest = QByteArrayView(data).sliced(begin + 1, end - begin - 1);
        bool good = true;
        switch (data[begin]) {
        case '%': {
            closeSlice(begin);
            StoredLanguage lang;
            lang.Name = FieldOf(rest, 0).first(std::min<qsizetype>(FieldOf(rest, 0).size(), NameLimit)).toByteArray();
            if (!ParseInt(FieldOf(rest, 1).toByteArray(), lang.Charset)
                || !ParseInt(FieldOf(rest, 2).toByteArray(), lang.DeviceCodePage)) {
                stored.clear();
                good = false;
                break;
            }
            stored.append(lang);
            sliceBegin = end;
            break;
        }
        case '=':
            good = !stored.isEmpty() && !FieldOf(rest, 0).isEmpty();
            if (good)
                stored.last().hasForm = true;
            break;
        case '&':
            good = !stored.isEmpty() && stored.last().hasForm && !FieldOf(rest, 0).isEmpty() && !FieldOf(rest, 1).isEmpty();
            break;
        case '$':
            good = !stored.isEmpty();
            break;
        default:
            break;
        }
        if (good)
            return true;
        if (!stored.isEmpty())
            closeSlice(begin);
        if (error)
            *error = BadLineText(lineNo);
        ok = false;
        return false;
    });
    if (ok)
        closeSlice(data.size());
    return ok;
}

LanguageRecord Decode(const StoredLanguage &lang)
{
    LanguageList one{LanguageRecord{lang.Name, lang.Charset, lang.DeviceCodePage, {}, {}}};
    for (const QByteArray &packed : lang.records)
        ParseBytes(one, qUncompress(packed), nullptr);
    return one.first();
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

bool LoadLanguageBytes(const QByteArray &data, QByteArray *error)
{
    // What was decoded may have changed: a file can go on with the last language or forget all.
    decodedCurrent.reset();
    const bool ok = StoreBytes(data, error);
    if (allWanted)
        DecodeAll();
    return ok;
}

const LanguageRecord &BuiltInEnglish()
{
    static const LanguageList builtIn = [] {
        LanguageList list;
        ParseBytes(list,
                   QByteArray::fromRawData(reinterpret_cast<const char *>(BuiltInEnglishTexts), BuiltInEnglishTextsSize),
                   nullptr);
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

bool LoadLanguageFile(const QString &path, QByteArray *error)
{
    QFile file(path);
    const QFileInfo info(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = "Not found " + ToAnsi(info.fileName());
        return false;
    }
    // Read into a buffer of the file's size: readAll would grow past it and copy the file once more.
    QByteArray data(qsizetype(file.size()), Qt::Uninitialized);
    const qint64 got = file.read(data.data(), data.size());
    if (got >= 0) {
        data.truncate(qsizetype(got));
        if (!file.atEnd())
            data += file.readAll();
    }
    if (got < 0 || file.error() != QFileDevice::NoError) {
        if (error)
            *error = "Not found " + ToAnsi(info.fileName());
        return false;
    }
    return LoadLanguageBytes(data, error);
}

QList<QByteArray> SplitItems(QByteArray text)
{
    QList<QByteArray> items;
    while (!text.isEmpty())
        items.append(NextField(text));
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
