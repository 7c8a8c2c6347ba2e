#pragma once
// The editor's window: source tree on the left, destination tree on the right, rows paired by position.
#include "PhraseEditor.h"
#include <QMainWindow>

class PhraseTreeView;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TNLForm;

class TFRForm : public QMainWindow {
    Q_OBJECT
public:
    // Opens the language file at once (none when empty); an unreadable one leaves the window empty.
    TFRForm(PadPrompts &prompts, const QString &languageFilePath, QWidget *parent = nullptr);
    ~TFRForm() override;

    PhraseEditor Editor;
    PhraseTreeView *VST2; // source
    PhraseTreeView *VST1; // destination
    QComboBox *ComboBox1; // source language
    QComboBox *ComboBox3; // destination language
    QLineEdit *TntEdit2;  // source filter
    QLineEdit *TntEdit1;  // destination filter
    QCheckBox *UntranslatedCheck;
    QPushButton *NewButton;
    QPushButton *SaveButton;
    QLabel *StatusLabel;
    QLabel *FileLabel;
    QAction *OpenAction;
    QAction *SaveAction;

    // The new-language dialog, created on first use.
    TNLForm *NLForm();
    // File > Open: finishes or keeps the current work first, then opens the file the person picks.
    void OpenClicked();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void FillSelectors();
    void FocusedRowChanged(TSide side, int row);
    void NewClicked();

    PadPrompts &prompts_;
    TNLForm *nlForm_ = nullptr;
    bool syncing_ = false;
};
