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
class QStackedWidget;
class NewLanguageDialog;

class TranslationWindow : public QMainWindow {
    Q_OBJECT
public:
    // Opens the language file at once (none when empty); an unreadable one leaves the window empty.
    TranslationWindow(PadPrompts &prompts, const QString &languageFilePath, QWidget *parent = nullptr);
    ~TranslationWindow() override;

    PhraseEditor Editor;
    PhraseTreeView *VST2; // source
    PhraseTreeView *VST1; // destination
    QComboBox *sourceLanguageCombo; // source language
    QComboBox *destinationLanguageCombo; // destination language
    QLineEdit *sourceFilterEdit;  // source filter
    QLineEdit *destinationFilterEdit;  // destination filter
    QCheckBox *UntranslatedCheck;
    QPushButton *NewButton;
    QPushButton *SaveButton;
    QLabel *StatusLabel;
    QLabel *FileLabel;
    QAction *OpenAction;
    QAction *SaveAction;
    QAction *SaveAsAction;
    QAction *KeepAction; // "Keep as it is" for the destination tree's current row

    // Shown instead of the trees while no file is open: why, and a way to open another.
    QStackedWidget *Pages;
    QWidget *OpenFailedPage;
    QLabel *OpenFailedReason;
    QPushButton *OpenAnotherButton;

    // The new-language dialog, created on first use.
    NewLanguageDialog *NewLanguageForm();
    // File > Open: finishes or keeps the current work first, then opens the file the person picks.
    void OpenClicked();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // The window's parts: the two sides with their legend, the page shown when a file cannot
    // be opened, the menus, and what follows the editor.
    QWidget *buildEditorPage();
    QWidget *buildOpenFailedPage();
    void buildMenus();
    void connectEditor();
    void FillSelectors();
    void FocusedRowChanged(TSide side, int viewRow);
    void NewClicked();
    void ShowOpenFailed(const QString &path, const QString &why);
    void UpdateTitle();
    void UpdateKeepAction();

    PadPrompts &prompts_;
    NewLanguageDialog *newLanguageDialog_ = nullptr;
    QWidget *centralSplitter_ = nullptr;
    bool syncing_ = false;
};
