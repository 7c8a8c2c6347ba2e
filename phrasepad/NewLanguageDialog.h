#pragma once
// "New language section": adds a copy of the first language under a new name and charset.
#include <QDialog>

class PhraseEditor;
class PadPrompts;
class QComboBox;
class QLineEdit;
class QPushButton;

class NewLanguageDialog : public QDialog {
    Q_OBJECT
public:
    NewLanguageDialog(PhraseEditor &editor, PadPrompts &prompts, QWidget *parent = nullptr);
    QLineEdit *NameEdit() const { return nameEdit_; }
    QComboBox *CharsetList() const { return charsetList_; }
    QPushButton *OkButton() const { return okButton_; }
    QPushButton *CancelButton() const { return cancelButton_; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void OkClicked();

    PhraseEditor &editor_;
    PadPrompts &prompts_;
    QLineEdit *nameEdit_;
    QComboBox *charsetList_;
    QPushButton *okButton_;
    QPushButton *cancelButton_;
};
