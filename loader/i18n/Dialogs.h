#pragma once
// The only way the loader's flows reach the person: message boxes, the text prompt, file pickers,
// the "Select base" choice and the progress dialog. The window installs QtDialogs; tests install
// a scripted implementation that records what was shown and answers as told.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class Dialogs {
public:
    enum class Kind { Warning, Error, Information, Confirmation, Custom };
    // Standard buttons, as a bit set; the result of messageBox is one of them.
    // DefaultNo is no button: with it, Enter answers No.
    enum Button { Ok = 1, Cancel = 2, Yes = 4, No = 8, DefaultNo = 16 };

    virtual ~Dialogs() = default;

    // A modal message box. title and the Yes/No/Cancel captions arrive already translated.
    virtual int messageBox(Kind kind, const QString &title, const QString &text, int buttons,
                           const QString &yesText, const QString &noText, const QString &cancelText) = 0;
    // A single-line text question; nothing when cancelled.
    virtual std::optional<QString> askText(const QString &title, const QString &prompt, const QString &initial) = 0;
    // The same for a password: what is typed is not shown.
    virtual std::optional<QString> askSecret(const QString &title, const QString &prompt)
    {
        return askText(title, prompt, QString());
    }
    // Empty when cancelled.
    virtual QString openFileName(const QString &title, const QString &folder, const QString &filter) = 0;
    virtual QString saveFileName(const QString &title, const QString &folder, const QString &filter,
                                 const QString &defaultSuffix) = 0;
    // The "Select base" choice: the chosen row, or -1 when cancelled.
    virtual int chooseModule(const QStringList &captions) = 0;
    // "Restore backup": the chosen row (one per backup, newest first), or -1 when cancelled.
    // Without a chooser nothing is chosen.
    virtual int chooseBackup(const QStringList &rows)
    {
        (void)rows;
        return -1;
    }
    // The progress dialog of reading and writing; the main window is disabled while it shows.
    virtual void showProgress(bool visible) = 0;

    // A message box with a table under its text (the change list before a write, the check
    // after it) and, when checkText is given, a check box whose state lands in *checked.
    struct Table {
        QStringList headers;
        QList<QStringList> rows;
    };
    virtual int tableBox(Kind kind, const QString &title, const QString &text, const Table &table, int buttons,
                         const QString &yesText, const QString &noText, const QString & /*checkText*/,
                         bool *checked)
    {
        // Without a table of its own: the rows as lines of a message box, the check box left clear.
        if (checked)
            *checked = false;
        QString lines = text;
        for (const QStringList &row : table.rows)
            lines += u'\n' + row.join(QStringLiteral("  ")).trimmed();
        return messageBox(kind, title, lines, buttons, yesText, noText, QString());
    }
};
