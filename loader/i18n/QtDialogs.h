#pragma once
// The real Dialogs: Qt message boxes, text prompt, file pickers and the "Select base" chooser.
#include "Dialogs.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QWidget;

// The "Select base" dialog: a line of instruction, one row per module found, OK and Cancel;
// a click on a row chooses it, OK chooses the selected row (the first at the start).
class TForm7 : public QDialog {
    Q_OBJECT
public:
    explicit TForm7(QWidget *parent = nullptr);
    void setCaptions(const QStringList &captions);
    // The clicked row after exec() returned Accepted; -1 otherwise.
    int chosenRow() const { return chosen; }
    QTableWidget *grid() const { return StringGrid1; }
    QLabel *hint() const { return SelectBaseHint; }
    QPushButton *okButton() const { return SelectBaseOk; }
    QPushButton *cancelButton() const { return SelectBaseCancel; }

private:
    QLabel *SelectBaseHint;
    QTableWidget *StringGrid1;
    QPushButton *SelectBaseOk, *SelectBaseCancel;
    int chosen = -1;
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
    QTableWidget *grid_;
    QCheckBox *check_ = nullptr;
    QList<QPair<Dialogs::Button, QPushButton *>> buttons_;
    int answer_ = Dialogs::Cancel;
};

class QtDialogs : public Dialogs {
public:
    // parent: the window the dialogs centre on (the main window); may be null.
    explicit QtDialogs(QWidget *parent = nullptr);

    int messageBox(Kind kind, const QString &title, const QString &text, int buttons, const QString &yesText,
                   const QString &noText, const QString &cancelText) override;
    std::optional<QString> askText(const QString &title, const QString &prompt, const QString &initial) override;
    std::optional<QString> askSecret(const QString &title, const QString &prompt) override;
    QString openFileName(const QString &title, const QString &folder, const QString &filter) override;
    QString saveFileName(const QString &title, const QString &folder, const QString &filter,
                         const QString &defaultSuffix) override;
    int chooseModule(const QStringList &captions) override;
    // The progress dialog belongs to the main window: it installs the handler that shows it.
    void showProgress(bool visible) override;
    int tableBox(Kind kind, const QString &title, const QString &text, const Table &table, int buttons,
                 const QString &yesText, const QString &noText, const QString &checkText, bool *checked) override;
    void setProgressHandler(std::function<void(bool)> handler) { progressHandler = std::move(handler); }

    // The "Select base" dialog, created once; the language engine translates it as Form7.
    TForm7 *selectBaseForm() const { return form7; }

    // "Templates (*.tpl)|*.tpl" and Qt's own "Templates (*.tpl);;All (*)" both become Qt's form.
    static QString QtFilter(const QString &filter);

private:
    QWidget *parent;
    TForm7 *form7;
    std::function<void(bool)> progressHandler;
};
