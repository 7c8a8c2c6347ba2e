// The language engine: reads comps.txt into the language list and translates live widgets.
#include "Kalbos.h"
#include "ByteHelpers.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMetaProperty>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include <optional>

extern const unsigned char BuiltInEnglishTexts[];
extern const int BuiltInEnglishTextsSize;

namespace Kalbos {
namespace {
// A language as loaded: its header and its record lines, packed (zlib). Only the applied language
// is decoded into a tkalba: decoded, every record is a string of its own, and the bench's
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
std::optional<tkalba> decodedCurrent;
TKalbos decodedAll;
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
bool ParseLine(TKalbos &list, char kind, QByteArray rest)
{
    switch (kind) {
    case '%': {
        tkalba lang;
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
        tforma form;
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
        tkomponentas comp;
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

// Stored, decoded and widened texts all end up as Unicode through the current language's
// code page here: there is no other ANSI code page on this platform. Built-in English texts
// that stand in for missing ones decode through their own code page instead.
const CodePageTable *shownPage = nullptr;
QString Shown(const QByteArray &text)
{
    return AnsiToWide(text, shownPage ? *shownPage : CurrentCodePage());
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

bool ParseBytes(TKalbos &list, const QByteArray &data, QByteArray *error)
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

tkalba Decode(const StoredLanguage &lang)
{
    TKalbos one{tkalba{lang.Name, lang.Charset, lang.DeviceCodePage, {}, {}}};
    for (const QByteArray &packed : lang.records)
        ParseBytes(one, qUncompress(packed), nullptr);
    return one.first();
}

enum class Target {
    ToolButton, PushButton, TabPage, Panel, GroupBox, Label, CheckBox, RadioButton, Led,
    LabeledEdit, MenuItem, ShrinkPanel, ComboBox, RadioGroup
};

struct ClassRow {
    const char *name;
    bool anyCase;
    Target target;
};

// The record's class name picks the row; the row decides which widget kind it expects.
const ClassRow ClassTable[] = {
    {"TToolButton", false, Target::ToolButton},
    {"ttnttabsheet", true, Target::TabPage},
    {"TSpeedButton", false, Target::PushButton},
    {"TPanel", false, Target::Panel},
    {"TGroupBox", false, Target::GroupBox},
    {"TLabel", false, Target::Label},
    {"TCheckBox", false, Target::CheckBox},
    {"TButton", false, Target::PushButton},
    {"TRadioButton", false, Target::RadioButton},
    {"ttntgroupbox", true, Target::GroupBox},
    {"ttntcheckbox", true, Target::CheckBox},
    {"TTntLabel", false, Target::Label},
    {"TTntButton", false, Target::PushButton},
    {"TTntRadioButton", false, Target::RadioButton},
    {"tflatbutton", true, Target::PushButton},
    {"tflatcheckbox", true, Target::CheckBox},
    {"tflatradiobutton", true, Target::RadioButton},
    {"TVrLed", false, Target::Led},
    {"TTabSheet", false, Target::TabPage},
    {"TLabeledEdit", false, Target::LabeledEdit},
    {"TMenuItem", false, Target::MenuItem},
    {"tschrinkpanel", true, Target::ShrinkPanel},
    {"TComboBox", false, Target::ComboBox},
    {"ttntcombobox", true, Target::ComboBox},
    {"tflatcombobox", true, Target::ComboBox},
    {"TRadioGroup", false, Target::RadioGroup},
};

const ClassRow *FindRow(const QByteArray &cls)
{
    for (const ClassRow &row : ClassTable)
        if (row.anyCase ? cls.compare(row.name, Qt::CaseInsensitive) == 0 : cls == row.name)
            return &row;
    return nullptr;
}

// Push, tool and speed buttons; check boxes and radio buttons are other kinds.
QAbstractButton *PlainButton(QObject *c)
{
    if (qobject_cast<QCheckBox *>(c) || qobject_cast<QRadioButton *>(c))
        return nullptr;
    return qobject_cast<QAbstractButton *>(c);
}

void TranslateTabPage(QWidget *page, const QString &text, const QString &hint)
{
    // A page sits in the tab widget's stack: page -> QStackedWidget -> QTabWidget.
    QWidget *stack = page->parentWidget();
    auto *tabs = stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr;
    if (!tabs)
        return;
    const int index = tabs->indexOf(page);
    if (index < 0)
        return;
    tabs->setTabText(index, text);
    tabs->setTabToolTip(index, hint);
    // Kept on the page too, for whoever takes a tab out and puts it back.
    page->setWindowTitle(text);
}

void FillCombo(QComboBox *combo, const QList<QByteArray> &items)
{
    // No change event: the handler must not run for a translation.
    const QSignalBlocker block(combo);
    const int index = combo->currentIndex();
    combo->clear();
    for (const QByteArray &item : items)
        combo->addItem(Shown(item));
    if (index < 0)
        combo->setCurrentIndex(-1);
    else
        combo->setCurrentIndex(index < combo->count() ? index : 0);
}

void FillRadioGroup(QGroupBox *group, const QString &title, const QList<QByteArray> &items)
{
    group->setTitle(title);
    for (QRadioButton *old : group->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly))
        delete old;
    QLayout *layout = group->layout();
    if (!layout)
        layout = new QVBoxLayout(group);
    for (const QByteArray &item : items) {
        auto *button = new QRadioButton(Shown(item), group);
        layout->addWidget(button);
    }
}

void SetCaptionText(QGroupBox *w, const QString &text) { w->setTitle(text); }
void SetCaptionText(QFrame *, const QString &) {}
template <class W> void SetCaptionText(W *w, const QString &text) { w->setText(text); }

// Caption and hint onto a widget or action of the expected kind; false when c was not one.
template <class W> bool Caption(W *c, const QString &text, const QString &hint)
{
    if (!c)
        return false;
    SetCaptionText(c, text);
    c->setToolTip(hint);
    return true;
}

QLabel *AttachedLabel(QLineEdit *edit)
{
    for (QLabel *label : edit->window()->findChildren<QLabel *>())
        if (label->buddy() == edit)
            return label;
    return nullptr;
}

QObject *FindIn(QObject *parent, const QString &name)
{
    const QObjectList children = parent->children();
    for (QObject *c : children)
        if (c->objectName() == name)
            return c;
    for (QObject *c : children) {
        // Dialogs that a form owns are forms of their own; popup menus belong to the form.
        auto *w = qobject_cast<QWidget *>(c);
        if (w && w->isWindow() && !qobject_cast<QMenu *>(w))
            continue;
        if (QObject *found = FindIn(c, name))
            return found;
    }
    return nullptr;
}
} // namespace

const tkomponentas *FindRecord(const tforma &form, const QByteArray &name)
{
    for (const tkomponentas &k : form.Components)
        if (k.Name == name)
            return &k;
    return nullptr;
}

const tforma *FindForm(const tkalba &lang, const QByteArray &name)
{
    for (const tforma &f : lang.Forms)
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

const TKalbos &Languages()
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
const tkalba *CurrentKalba()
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

const tkalba &BuiltInEnglish()
{
    static const TKalbos builtIn = [] {
        TKalbos list;
        ParseBytes(list,
                   QByteArray::fromRawData(reinterpret_cast<const char *>(BuiltInEnglishTexts), BuiltInEnglishTextsSize),
                   nullptr);
        if (list.isEmpty())
            list.append(tkalba{});
        return list;
    }();
    return builtIn.first();
}

int MissingTexts(const tkalba &lang)
{
    const tkalba &english = BuiltInEnglish();
    int missing = 0;
    for (int n = 0; n < english.Messages.size(); ++n)
        missing += n >= lang.Messages.size() || lang.Messages[n].isEmpty();
    for (const tforma &form : english.Forms) {
        const tforma *own = FindForm(lang, form.Name);
        for (const tkomponentas &k : form.Components)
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

void TranslateComponent(const tkomponentas &record, QObject *c)
{
    const ClassRow *row = FindRow(record.ClassName);
    if (!row || !c)
        return;
    const QString text = Shown(record.Text);
    const QString hint = Shown(record.Hint);
    switch (row->target) {
    case Target::ToolButton:
        Caption(qobject_cast<QAction *>(c), text, hint) || Caption(PlainButton(c), text, hint);
        return;
    case Target::PushButton:
        Caption(PlainButton(c), text, hint);
        return;
    case Target::TabPage:
        if (auto *page = qobject_cast<QWidget *>(c))
            TranslateTabPage(page, text, hint);
        return;
    case Target::Panel:
        // A bare frame has no caption to show; its hint still applies.
        Caption(qobject_cast<QLabel *>(c), text, hint) || Caption(qobject_cast<QGroupBox *>(c), text, hint) ||
            Caption(qobject_cast<QFrame *>(c), text, hint);
        return;
    case Target::GroupBox:
        Caption(qobject_cast<QGroupBox *>(c), text, hint);
        return;
    case Target::Label:
        Caption(qobject_cast<QLabel *>(c), text, hint);
        return;
    case Target::CheckBox:
        Caption(qobject_cast<QCheckBox *>(c), text, hint);
        return;
    case Target::RadioButton:
        Caption(qobject_cast<QRadioButton *>(c), text, hint);
        return;
    case Target::Led: {
        // Lamps are our own widgets: their class itself declares a writable "text" property,
        // which keeps labels, buttons and check boxes out of this row.
        auto *w = qobject_cast<QWidget *>(c);
        if (!w || qobject_cast<QLabel *>(c))
            return;
        const QMetaObject *meta = w->metaObject();
        const int index = meta->indexOfProperty("text");
        if (index < meta->propertyOffset() || !meta->property(index).isWritable())
            return;
        w->setProperty("text", text);
        w->setToolTip(hint);
        return;
    }
    case Target::LabeledEdit:
        if (auto *edit = qobject_cast<QLineEdit *>(c)) {
            if (QLabel *label = AttachedLabel(edit))
                label->setText(text);
            edit->setToolTip(hint);
        }
        return;
    case Target::MenuItem:
        if (!Caption(qobject_cast<QAction *>(c), text, hint))
            if (auto *menu = qobject_cast<QMenu *>(c)) {
                menu->setTitle(text);
                menu->menuAction()->setToolTip(hint);
            }
        return;
    case Target::ShrinkPanel: {
        // The panel's button caption is 8-bit: the decoded text goes back through the ANSI code page.
        const QString caption = Shown(ToAnsi(text));
        Caption(qobject_cast<QGroupBox *>(c), caption, hint) || Caption(PlainButton(c), caption, hint);
        return;
    }
    case Target::ComboBox:
        if (auto *combo = qobject_cast<QComboBox *>(c))
            FillCombo(combo, SplitItems(record.Text));
        return;
    case Target::RadioGroup:
        if (auto *group = qobject_cast<QGroupBox *>(c))
            FillRadioGroup(group, text, SplitItems(record.Hint));
        return;
    }
}

QObject *FindComponent(QWidget *form, const QString &name)
{
    return form ? FindIn(form, name) : nullptr;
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

bool ApplyLanguage(const QByteArray &name, const QList<QWidget *> &forms)
{
    if (!SelectLanguage(name))
        return false;
    const tkalba &lang = *CurrentKalba();
    for (const tforma &formRecord : lang.Forms) {
        const QString formName = QString::fromLatin1(formRecord.Name);
        QWidget *form = nullptr;
        for (QWidget *w : forms)
            if (w && w->objectName() == formName) {
                form = w;
                break;
            }
        if (!form)
            continue;
        form->setWindowTitle(Shown(formRecord.Caption));
        for (const tkomponentas &record : formRecord.Components)
            TranslateComponent(record, FindComponent(form, QString::fromLatin1(record.Name)));
    }
    // What the language lacks is shown in built-in English rather than left in another language.
    const tkalba &english = BuiltInEnglish();
    shownPage = &CodePageForCharset(english.Charset);
    for (const tforma &formRecord : english.Forms) {
        const QString formName = QString::fromLatin1(formRecord.Name);
        QWidget *form = nullptr;
        for (QWidget *w : forms)
            if (w && w->objectName() == formName)
                form = w;
        if (!form)
            continue;
        const tforma *own = FindForm(lang, formRecord.Name);
        if (!own)
            form->setWindowTitle(Shown(formRecord.Caption));
        for (const tkomponentas &record : formRecord.Components)
            if (!own || !FindRecord(*own, record.Name))
                TranslateComponent(record, FindComponent(form, QString::fromLatin1(record.Name)));
    }
    shownPage = nullptr;
    return true;
}

bool ApplyLanguage(const QByteArray &name)
{
    return ApplyLanguage(name, QApplication::topLevelWidgets());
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
} // namespace Kalbos

QByteArray MessageText(int n)
{
    const tkalba *lang = Kalbos::CurrentKalba();
    if (!lang || n < 1 || n > lang->Messages.size())
        return {};
    return lang->Messages[n - 1];
}

QString WideMess(int n)
{
    const QByteArray own = MessageText(n);
    if (!own.isEmpty())
        return AnsiToWide(own, Kalbos::CurrentCodePage());
    // A message the language lacks (or no language file at all) is shown in built-in English.
    const tkalba &english = Kalbos::BuiltInEnglish();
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
