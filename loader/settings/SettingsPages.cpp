/*
 * Builds the widgets above and inside the settings pages, which read and change everything through
 * TParameterTrees and redraw from its signals (editMarksChanged, languageChanged, pinFieldChanged,
 * lastEventsChanged). TreeSearchBar turns the search text and "Changed only" into one ApplyFilter
 * call and shows the edited-row legend, the undo button and a language note. AlarmSettingsPage
 * holds the PIN field, the three last events, "Expand" and the VT tree view. TemplatesPage only
 * raises a signal per button; TSettingsFlows::ConnectTemplatesPage routes those signals to the
 * flows and copies the check boxes' starting states into them.
 */
#include "SettingsPages.h"
#include "ParamTreeView.h"
#include "ParameterTrees.h"
#include "SettingsFlows.h"
#include "LanguageEngine.h"
#include "Logging.h"
#include "MessageNumbers.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

// The layout ends up as three lines: the search row, then the legend and undo row, then the
// language note.
TreeSearchBar::TreeSearchBar(TParameterTrees &trees, QWidget *parent) : QWidget(parent), trees_(trees)
{
    setObjectName("TreeSearchBar");
    auto *lines = new QVBoxLayout(this);
    lines->setContentsMargins(4, 2, 4, 2);
    lines->setSpacing(2);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    lines->addLayout(row);
    // The trees in another language than the window's: said once, under the search field.
    languageNote_ = new QLabel(this);
    languageNote_->setObjectName("DescriptionLanguageNote");
    languageNote_->setWordWrap(true);
    lines->addWidget(languageNote_);
    auto *label = new QLabel("Search:", this);
    label->setObjectName("SearchLabel");
    search_ = new QLineEdit(this);
    search_->setObjectName("SearchEdit");
    search_->setClearButtonEnabled(true);
    label->setBuddy(search_);
    changedOnly_ = new QCheckBox("Changed only", this);
    changedOnly_->setObjectName("ChangedOnlyCheckBox");
    auto *legend = new QLabel("Edited, not saved", this);
    legend->setObjectName("EditedLegendLabel");
    legend->setAutoFillBackground(true);
    QPalette pal = legend->palette();
    pal.setColor(QPalette::Window, EditedRowColour());
    legend->setPalette(pal);
    legend->setContentsMargins(4, 1, 4, 1);
    // Only while some row is edited: the legend and the way back to the module's reading.
    undoAll_ = new QPushButton(this);
    undoAll_->setObjectName("UndoAllEditsButton");
    legend_ = legend;
    row->addWidget(label);
    row->addWidget(search_, 1);
    row->addWidget(changedOnly_);
    // On a line of their own: beside the search field they would widen the window.
    auto *edits = new QHBoxLayout;
    edits->setContentsMargins(0, 0, 0, 0);
    edits->addWidget(legend);
    edits->addWidget(undoAll_);
    edits->addStretch(1);
    // Index 1 puts this row between the search row and the language note added before it, so the
    // note comes last.
    lines->insertLayout(1, edits);
    connect(undoAll_, &QPushButton::clicked, this, [this] { trees_.RevertAllToModule(); });
    // Both signals redraw the edit row and the note: the undo button's text and the note both come
    // from the description language.
    connect(&trees_, &TParameterTrees::editMarksChanged, this, &TreeSearchBar::showEdits);
    connect(&trees_, &TParameterTrees::languageChanged, this, &TreeSearchBar::showEdits);
    // Run once so the legend and the undo button start hidden when nothing is edited, and the
    // button gets its text.
    showEdits();
    connect(search_, &QLineEdit::textChanged, this, &TreeSearchBar::apply);
    connect(changedOnly_, &QCheckBox::toggled, this, &TreeSearchBar::apply);
    // Names and hints are searched in the description language in use.
    connect(&trees_, &TParameterTrees::languageChanged, this, [this] {
        // With no filter active, rows shown do not depend on the language, so nothing is filtered
        // again.
        if (trees_.FilterActive())
            apply();
    });
}

void TreeSearchBar::showEdits()
{
    // The legend and the undo button share one visibility, so they appear and vanish together.
    const bool edited = trees_.AnyEdited();
    legend_->setVisible(edited);
    undoAll_->setVisible(edited);
    // Set on each call rather than once, so a language change translates the button.
    undoAll_->setText(WideMess(UndoAllEditsMessage));
    const QString note = trees_.DescriptionLanguageNote();
    languageNote_->setText(note);
    // An empty note hides the label, so it takes no room when the trees match the window's
    // language.
    languageNote_->setVisible(!note.isEmpty());
}

void TreeSearchBar::apply()
{
    // Either control's change filters again with both: the text and the check box always go
    // together.
    trees_.ApplyFilter(search_->text(), changedOnly_->isChecked());
}

AlarmSettingsPage::AlarmSettingsPage(TParameterTrees &trees, QWidget *parent) : QWidget(parent), trees_(trees)
{
    setObjectName("AlarmSettingsPage");
    auto *panel = new QWidget(this);
    panel->setObjectName("VTPanel");
    // Two lines: the three last events need the whole width of the window on their own.
    auto *lines = new QVBoxLayout(panel);
    lines->setContentsMargins(4, 2, 4, 2);
    lines->setSpacing(2);
    auto *row = new QHBoxLayout;
    lines->addLayout(row);

    auto *pinLabel = new QLabel("PIN:", panel);
    pinLabel->setObjectName("PinLabel");
    pin_ = new QLineEdit(panel);
    pin_->setObjectName("PinEdit");
    // Up to four digits; the validator also accepts fewer, down to an empty field, so a PIN can be
    // typed digit by digit.
    pin_->setMaxLength(4);
    pin_->setFixedWidth(48);
    pin_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,4}"), pin_));
    row->addWidget(pinLabel);
    row->addWidget(pin_);
    row->addStretch(1);
    expand_ = new QCheckBox("Expand", panel);
    expand_->setObjectName("ExpandCheckBox");
    row->addWidget(expand_);

    auto *events = new QHBoxLayout;
    events->setSpacing(12);
    lines->addLayout(events);
    auto *eventsLabel = new QLabel("Last events:", panel);
    eventsLabel->setObjectName("LastEventsLabel");
    events->addWidget(eventsLabel);
    // Each label shows "-" until lastEventsChanged fills it; their object names are LastEvent1 to
    // LastEvent3.
    for (int i = 0; i < 3; ++i) {
        lastEvents_[size_t(i)] = new QLabel("-", panel);
        lastEvents_[size_t(i)]->setObjectName(QString("LastEvent%1").arg(i + 1));
        events->addWidget(lastEvents_[size_t(i)]);
    }
    events->addStretch(1);

    // The tree takes all the height left under the panel (stretch 1).
    tree_ = new ParamTreeView(trees, trees.VT(), this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panel);
    layout->addWidget(tree_, 1);

    // Expands or collapses every row of VT at once, following the box.
    connect(expand_, &QCheckBox::toggled, this, [this](bool on) { trees_.VT().setAllExpanded(on); });
    // textEdited fires only for typing, not for the setText in showPinField, so a value pushed
    // from the trees is not sent back to them.
    connect(pin_, &QLineEdit::textEdited, this, [this](const QString &t) { trees_.SetPinText(t); });
    connect(&trees_, &TParameterTrees::pinFieldChanged, this, &AlarmSettingsPage::showPinField);
    connect(&trees_, &TParameterTrees::lastEventsChanged, this, [this] {
        for (int i = 0; i < 3; ++i)
            lastEvents_[size_t(i)]->setText(trees_.LastEventTexts()[size_t(i)]);
    });
    // Run once so the field starts with the trees' PIN text, enabled state and colour.
    showPinField();
}

void AlarmSettingsPage::showPinField()
{
    // Only a differing text is set: setText moves the cursor to the end, which would disturb
    // typing when the trees echo back what was just typed.
    if (pin_->text() != trees_.Pin().text)
        pin_->setText(trees_.Pin().text);
    pin_->setEnabled(trees_.Pin().enabled);
    // Disabled it takes the menu colour of the system, enabled it turns white.
    QPalette p = pin_->palette();
    p.setColor(QPalette::Base, trees_.Pin().enabled ? QColor(Qt::white) : palette().color(QPalette::Window));
    pin_->setPalette(p);
}

// trees is not kept, but the lambda connected at the end captures it by reference, so the trees
// must outlive this page.
TemplatesPage::TemplatesPage(TParameterTrees &trees, QWidget *parent) : QWidget(parent)
{
    setObjectName("TemplatesPage");
    save_ = new QPushButton("Save New Template", this);
    save_->setObjectName("SaveTemplateButton");
    load_ = new QPushButton("Load Template", this);
    load_->setObjectName("LoadTemplateButton");
    savePin_ = new QCheckBox("Save PIN to template", this);
    savePin_->setObjectName("SavePinToTemplate");
    // The PIN box can only be ticked while the trees say the PIN is savable; pinFieldChanged keeps
    // this current.
    savePin_->setEnabled(trees.Pin().savable);
    restore_ = new QPushButton("Restore backup", this);
    restore_->setObjectName("RestoreBackupButton");
    history_ = new QPushButton("History", this);
    history_->setObjectName("HistoryButton");
    changedOnly_ = new QCheckBox("Write only the settings that change", this);
    changedOnly_->setObjectName("WriteChangedOnlyCheckBox");
    eachModule_ = new QPushButton("Write this template to each module plugged in", this);
    eachModule_->setObjectName("EachModuleButton");

    auto *layout = new QVBoxLayout(this);
    for (QWidget *w : {static_cast<QWidget *>(save_), static_cast<QWidget *>(load_), static_cast<QWidget *>(savePin_)})
        layout->addWidget(w, 0, Qt::AlignLeft);
    // Apart from the template buttons: it writes to the module at once.
    layout->addSpacing(12);
    layout->addWidget(restore_, 0, Qt::AlignLeft);
    layout->addWidget(history_, 0, Qt::AlignLeft);
    layout->addSpacing(12);
    layout->addWidget(changedOnly_, 0, Qt::AlignLeft);
    layout->addWidget(eachModule_, 0, Qt::AlignLeft);
    layout->addStretch(1);

    connect(save_, &QPushButton::clicked, this, &TemplatesPage::saveTemplateClicked);
    connect(load_, &QPushButton::clicked, this, &TemplatesPage::loadTemplateClicked);
    connect(restore_, &QPushButton::clicked, this, &TemplatesPage::restoreBackupClicked);
    // ConnectTemplatesPage does not connect historyClicked or eachModuleClicked.
    connect(history_, &QPushButton::clicked, this, &TemplatesPage::historyClicked);
    connect(eachModule_, &QPushButton::clicked, this, &TemplatesPage::eachModuleClicked);
    connect(&trees, &TParameterTrees::pinFieldChanged, this,
            [this, &trees] { savePin_->setEnabled(trees.Pin().savable); });
}

// The flows' wiring to the page lives with the page, so that the flows need no widgets.
void TSettingsFlows::ConnectTemplatesPage(TemplatesPage *page)
{
    connect(page, &TemplatesPage::saveTemplateClicked, &Templates, &TTemplates::SaveTemplate);
    connect(page, &TemplatesPage::loadTemplateClicked, &Templates, &TTemplates::LoadTemplate);
    connect(page, &TemplatesPage::restoreBackupClicked, &Backups, &TBackupFlow::RestoreBackup);
    // Copied before the connection below, since toggled fires only on a change and the starting
    // state would otherwise never reach Templates.
    Templates.SetSavePin(page->savePinBox()->isChecked());
    connect(page->savePinBox(), &QCheckBox::toggled, &Templates, &TTemplates::SetSavePin);
    // The stored choice is set before the toggled connection exists, so loading it does not store
    // it again.
    page->changedOnlyBox()->setChecked(TWriteAll::ChangedOnlySetting());
    Writer.SetChangedOnly(page->changedOnlyBox()->isChecked());
    // With Writer as context the connection ends when Writer is destroyed.
    connect(page->changedOnlyBox(), &QCheckBox::toggled, &Writer, [this](bool on) {
        Writer.SetChangedOnly(on);
        // A choice that cannot be stored is only logged; Writer already uses it for this session.
        if (QString why; !TWriteAll::StoreChangedOnlySetting(on, &why))
            qCWarning(lcSettings, "WriteChangedOnly could not be stored: %s", qUtf8Printable(why));
    });
}
