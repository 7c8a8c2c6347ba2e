/*
 * Stands in for the real dialogs in tests without showing any window. Each call appends its
 * arguments to a public record list, then takes the front of the matching answer queue, or a fixed
 * default when that queue is empty. Tests fill the queues before running the code under test and
 * read the lists afterwards. Open and save pickers share one record list and one answer queue in
 * call order.
 */
#pragma once
// Dialogs for tests: records every question and answers from queues set by the test.
#include "Dialogs.h"
#include <QList>
#include <deque>

class ScriptedDialogs : public Dialogs {
public:
    struct Shown {
        Kind kind;
        QString title, text;
        int buttons;
        QString yesText, noText, cancelText; // captions as asked for; empty keeps the standard one
    };
    QList<Shown> messages;          // every message box, in order
    std::deque<int> messageAnswers; // answers to message boxes; empty: Ok, or Yes when no Ok
    std::deque<std::optional<QString>> textAnswers; // empty: cancel
    std::deque<QString> fileAnswers;                // empty: cancel
    std::deque<int> moduleAnswers;                  // empty: -1
    QList<QStringList> moduleChoices;
    std::deque<int> backupAnswers;                  // empty: -1
    QList<QStringList> backupChoices;
    QList<QPair<QString, QString>> textQuestions;   // (title, prompt)
    struct FileQuestion {
        QString title, folder, filter;
    };
    QList<FileQuestion> fileQuestions;              // every file picker, in order
    struct ShownTable {
        Kind kind;
        QString title, text;
        Table table;
        int buttons;
        QString yesText, noText, checkText;
    };
    QList<ShownTable> tables;      // every table box, in order
    std::deque<int> tableAnswers;  // answers to table boxes; empty: Yes when offered, else Ok
    bool tableChecked = false;     // the check box as the person leaves it
    QList<bool> progress;                           // every showProgress call
    bool progressVisible = false;

    int messageBox(Kind kind, const QString &title, const QString &text, int buttons, const QString &yesText,
                   const QString &noText, const QString &cancelText) override
    {
        // The question is recorded before any answer is taken, even when the queue is empty.
        messages.append({kind, title, text, buttons, yesText, noText, cancelText});
        if (!messageAnswers.empty()) {
            const int a = messageAnswers.front();
            messageAnswers.pop_front();
            return a;
        }
        // The default prefers Ok, then Yes: Yes|No gives Yes, and No alone gives Cancel.
        return (buttons & Ok) ? Ok : (buttons & Yes) ? Yes : Cancel;
    }
    // The initial text is neither recorded nor returned.
    std::optional<QString> askText(const QString &title, const QString &prompt, const QString &) override
    {
        textQuestions.append({title, prompt});
        if (textAnswers.empty())
            return std::nullopt;
        // A queued nullopt plays a cancelled prompt; the entry is used up either way.
        const bool answered = textAnswers.front().has_value();
        const QString text = answered ? *textAnswers.front() : QString();
        textAnswers.pop_front();
        return answered ? std::optional<QString>(text) : std::nullopt;
    }
    QString openFileName(const QString &title, const QString &folder, const QString &filter) override
    {
        fileQuestions.append({title, folder, filter});
        // Open and save pull from the same fileAnswers queue, in call order; an empty result means
        // cancelled.
        return nextFile();
    }
    QString saveFileName(const QString &title, const QString &folder, const QString &filter, const QString &) override
    {
        fileQuestions.append({title, folder, filter});
        // The default suffix is not recorded.
        return nextFile();
    }
    int chooseModule(const QStringList &captions) override
    {
        // The captions are kept even when no answer is queued. A queued answer is returned as it
        // is, without checking it against the row count.
        moduleChoices.append(captions);
        if (moduleAnswers.empty())
            return -1;
        const int a = moduleAnswers.front();
        moduleAnswers.pop_front();
        return a;
    }
    int chooseBackup(const QStringList &rows) override
    {
        backupChoices.append(rows);
        if (backupAnswers.empty())
            return -1;
        const int a = backupAnswers.front();
        backupAnswers.pop_front();
        return a;
    }
    void showProgress(bool visible) override
    {
        // progress keeps every call in order; progressVisible holds only the latest.
        progress.append(visible);
        progressVisible = visible;
    }
    int tableBox(Kind kind, const QString &title, const QString &text, const Table &table, int buttons,
                 const QString &yesText, const QString &noText, const QString &checkText, bool *checked) override
    {
        tables.append({kind, title, text, table, buttons, yesText, noText, checkText});
        // The check is set before the answer and is true only when a check box was offered and
        // tableChecked is set.
        if (checked)
            *checked = !checkText.isEmpty() && tableChecked;
        if (!tableAnswers.empty()) {
            const int a = tableAnswers.front();
            tableAnswers.pop_front();
            return a;
        }
        // Unlike messageBox the default prefers Yes: Yes|Ok gives Yes here, but Ok in messageBox.
        return (buttons & Yes) ? Yes : (buttons & Ok) ? Ok : Cancel;
    }

private:
    QString nextFile()
    {
        if (fileAnswers.empty())
            return {};
        QString f = fileAnswers.front();
        fileAnswers.pop_front();
        return f;
    }
};
