/*
 * Collects a language name and a charset choice and hands them to PhraseEditor::AddLanguage. The
 * form is reset each time it is shown, with no charset selected. On OK the editor either accepts,
 * and the dialog closes, or returns a refusal message, which is shown through PadPrompts. The
 * dialog then runs CheckLanguageName itself to find which character to select.
 */
#include "NewLanguageDialog.h"
#include "PhraseEditor.h"
#include "LanguageFile.h"
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

NewLanguageDialog::NewLanguageDialog(PhraseEditor &editor, PadPrompts &prompts, QWidget *parent)
    : QDialog(parent), editor_(editor), prompts_(prompts)
{
    setObjectName("NLForm");
    setWindowTitle("New language section");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    nameEdit_ = new QLineEdit;
    nameEdit_->setObjectName("Edit1");
    charsetList_ = new QComboBox;
    charsetList_->setObjectName("ComboBox1");
    // Combo positions are those of CharsetList. OkClicked passes the position on, not a charset
    // number.
    charsetList_->addItems(CharsetListItems());
    okButton_ = new QPushButton("&OK");
    // As the default button, OK is triggered by Enter in the name field.
    okButton_->setDefault(true);
    cancelButton_ = new QPushButton("&Cancel");

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel("Language name"), 0, 0);
    grid->addWidget(nameEdit_, 1, 0);
    grid->addWidget(new QLabel("Letters of the language"), 2, 0);
    grid->addWidget(charsetList_, 3, 0);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton_);
    grid->addLayout(buttons, 4, 0);
    // Wide enough for the letters' descriptions in plain words.
    setFixedSize(440, 147);

    // OK goes through OkClicked, which calls accept only when the editor took the language; Cancel
    // rejects at once.
    connect(okButton_, &QPushButton::clicked, this, &NewLanguageDialog::OkClicked);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
}

void NewLanguageDialog::showEvent(QShowEvent *event)
{
    nameEdit_->clear();
    // Index -1 leaves no charset chosen, which CharsetListToCharset turns into no charset at all.
    charsetList_->setCurrentIndex(-1);
    nameEdit_->setFocus();
    QDialog::showEvent(event);
}

void NewLanguageDialog::OkClicked()
{
    const QString name = nameEdit_->text();
    // AddLanguage returns the refusal message, or nothing when the language was added.
    if (const auto refused = editor_.AddLanguage(name, charsetList_->currentIndex())) {
        prompts_.ShowError(*refused);
        nameEdit_->setFocus();
        // Point at the character that was refused, as the phrase editor does.
        const auto charset = CharsetListToCharset(charsetList_->currentIndex());
        // With no charset chosen, the check uses the code page of charset 0.
        const auto where = CheckLanguageName(name, CodePageForCharset(charset.value_or(0)));
        // The selection is made only when this check gives the same message the editor returned,
        // so a refusal this check does not produce leaves the text unselected.
        if (where && where->Message == *refused)
            nameEdit_->setSelection(int(where->Position), int(where->Length));
        return;
    }
    accept();
}
