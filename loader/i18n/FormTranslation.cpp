// Translation of live widgets: a language's form and component records onto the forms found by name.
#include "FormTranslation.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMetaProperty>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace LanguageEngine {
namespace {
// Stored, decoded and widened texts all end up as Unicode through the current language's
// code page here: there is no other ANSI code page on this platform. Built-in English texts
// that stand in for missing ones decode through their own code page instead.
const CodePageTable *shownPage = nullptr;
QString Shown(const QByteArray &text)
{
    return AnsiToWide(text, shownPage ? *shownPage : CurrentCodePage());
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

void TranslateComponent(const ComponentRecord &record, QObject *c)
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

bool ApplyLanguage(const QByteArray &name, const QList<QWidget *> &forms)
{
    if (!SelectLanguage(name))
        return false;
    const LanguageRecord &lang = *CurrentLanguageRecord();
    for (const FormRecord &formRecord : lang.Forms) {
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
        for (const ComponentRecord &record : formRecord.Components)
            TranslateComponent(record, FindComponent(form, QString::fromLatin1(record.Name)));
    }
    // What the language lacks is shown in built-in English rather than left in another language.
    const LanguageRecord &english = BuiltInEnglish();
    shownPage = &CodePageForCharset(english.Charset);
    for (const FormRecord &formRecord : english.Forms) {
        const QString formName = QString::fromLatin1(formRecord.Name);
        QWidget *form = nullptr;
        for (QWidget *w : forms)
            if (w && w->objectName() == formName)
                form = w;
        if (!form)
            continue;
        const FormRecord *own = FindForm(lang, formRecord.Name);
        if (!own)
            form->setWindowTitle(Shown(formRecord.Caption));
        for (const ComponentRecord &record : formRecord.Components)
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

} // namespace LanguageEngine
