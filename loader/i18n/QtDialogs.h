#pragma once
// The real Dialogs: Qt message boxes, text prompt, file pickers and the "Select base" chooser.
#include "Dialogs.h"

#include <QDialog>
#include <QSize>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QWidget;

// A small chooser in the loader's look: a line of instruction, one row per item, OK and Cancel;
// OK chooses the selected row (the first at the start). The language engine finds the form and
// its parts by the names given.
class ListChoiceForm : public QDialog {
    Q_OBJECT
public:
    struct Names {
        const char *form, *title, *hint, *hintText, *grid, *ok, *okText, *cancel;
    };
    enum class Pick { Click, DoubleClick }; // what on a row chooses it at once
    ListChoiceForm(const Names &names, Pick pick, QSize size, QWidget *parent = nullptr);
    void setCaptions(const QStringList &captions);
    // The chosen row after exec() returned Accepted; -1 otherwise.
    int chosenRow() const { return chosen; }
    QTableWidget *grid() const { return Grid; }
    QLabel *hint() const { return HintLabel; }
    QPushButton *okButton() const { return OkButton; }
    QPushButton *cancelButton() const { return CancelButton; }
    // Shows it modally over parent; the chosen row, or -1.
    int choose(const QStringList &captions, QWidget *parent);

private:
    QLabel *HintLabel;
    QTableWidget *Grid;
    QPushButton *OkButton, *CancelButton;
    int chosen = -1;
};

// The "Select base" dialog: one row per module found; a click on a row chooses it.
class SelectBaseForm : public ListChoiceForm {
    Q_OBJECT
public:
    explicit SelectBaseForm(QWidget *parent = nullptr);
};

// "Restore backup": one row per backup; a double click or "Restore" chooses it, since the
// choice is written to the module at once.
class TRestoreForm : public ListChoiceForm {
    Q_OBJECT
public:
    explicit TRestoreForm(QWidget *parent = nullptr);
};

// A message box with a table: the icon and text on top, the rows below, an optional check box,
// then the buttons. Its texts all arrive translated.
class TableBoxForm : public QDialog {
    Q_OBJECT
public:
    TableBoxForm(Dialogs::Kind kind, const QString &title, const QString &text, const Dialogs::Table &table,
                 int buttons, const QString &yesText, const QString &noText, const QString &checkText,
                 QWidget *parent = nullptr);
    // The button that closed it (Dialogs::Button); Cancel when closed otherwise.
    int answer() const { return answer_; }
    QTableWidget *grid() const { return grid_; }
    QCheckBox *checkBox() const { return check_; }
    QPushButton *button(Dialogs::Button which) const;

private:
    // The table, its columns as wide as their texts up to a limit.
    void buildGrid(const Dialogs::Table &table);
    QTableWidget *grid_;
    QCheckBox *check_ = nullptr;
    QList<QPair<Dialogs::Button, QPushButton *>> buttons_;
    int answer_ = Dialogs::Cancel;
};

class QtDialogs : public Dialogs {
public:
    // parent: the window the dialogs centre on (the main window); may be null.
    explicit QtDialogs(QWidget *parent = nullptr);
    ~QtDialogs() override;
    QtDialogs(const QtDialogs &) = delete;
    QtDialogs &operator=(const QtDialogs &) = delete;
    // Boxes are raised above the progress box, which stays on top.
    static void KeepAboveProgress(QWidget *box);

    int messageBox(Kind kind, const QString &title, const QString &text, int buttons, const QString &yesText,
                   const QString &noText, const QString &cancelText) override;
    std::optional<QString> askText(const QString &title, const QString &prompt, const QString &initial) override;
    std::optional<QString> askSecret(const QString &title, const QString &prompt) override;
    QString openFileName(const QString &title, const QString &folder, const QString &filter) override;
    QString saveFileName(const QString &title, const QString &folder, const QString &filter,
                         const QString &defaultSuffix) override;
    int chooseModule(const QStringList &captions) override;
    int chooseBackup(const QStringList &rows) override;
    // The progress dialog belongs to the main window: it installs the handler that shows it.
    void showProgress(bool visible) override;
    int tableBox(Kind kind, const QString &title, const QString &text, const Table &table, int buttons,
                 const QString &yesText, const QString &noText, const QString &checkText, bool *checked) override;
    void setProgressHandler(std::function<void(bool)> handler) { progressHandler = std::move(handler); }

    // The "Select base" dialog, created once; the language engine translates it as Form7.
    SelectBaseForm *selectBaseForm() const { return form7; }
    // The "Restore backup" list, created once; translated as RestoreForm.
    TRestoreForm *restoreForm() const { return restore; }

    // "Templates (*.tpl)|*.tpl" and Qt's own "Templates (*.tpl);;All (*)" both become Qt's form.
    static QString QtFilter(const QString &filter);

private:
    QWidget *parent;
    SelectBaseForm *form7;
    TRestoreForm *restore;
    std::function<void(bool)> progressHandler;
};
