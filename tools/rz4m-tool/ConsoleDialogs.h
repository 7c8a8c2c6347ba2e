#pragma once
// Dialogs without a person: every message box is kept for the caller to print, questions are
// answered the cautious way (No, cancel), and the module choice takes the first module found.
#include "Dialogs.h"

#include <QStringList>
#include <functional>

class ConsoleDialogs : public Dialogs {
public:
    struct Shown {
        Kind kind;
        QString text;
    };
    QList<Shown> messages;
    int textQuestions = 0;                  // questions left unanswered (the USB password prompt)
    // The USB password, when the run has one to give (a terminal, the environment); nothing
    // leaves the question unanswered.
    std::function<std::optional<QString>()> password;
    std::function<QString()> openFile;      // the file "Load Template" opens
    std::function<QString()> saveFile;      // the file "Save New Template" writes
    std::function<void(bool visible)> onProgress;
    std::function<void(const Shown &)> onMessage;
    // The base's choice of module; without it, the first module found.
    std::function<int(const QStringList &captions)> choose;

    QStringList texts() const
    {
        QStringList out;
        for (const Shown &s : messages)
            out << s.text;
        return out;
    }

    int messageBox(Kind kind, const QString &, const QString &text, int buttons, const QString &, const QString &,
                   const QString &) override
    {
        messages.append({kind, text});
        if (onMessage)
            onMessage(messages.last());
        if (buttons & No)
            return No;
        if (buttons & Ok)
            return Ok;
        return Cancel;
    }
    std::optional<QString> askText(const QString &, const QString &, const QString &) override
    {
        ++textQuestions;
        return std::nullopt;
    }
    std::optional<QString> askSecret(const QString &title, const QString &prompt) override
    {
        if (password)
            if (std::optional<QString> given = password())
                return given;
        return askText(title, prompt, QString());
    }
    QString openFileName(const QString &, const QString &, const QString &) override
    {
        return openFile ? openFile() : QString();
    }
    QString saveFileName(const QString &, const QString &, const QString &, const QString &) override
    {
        return saveFile ? saveFile() : QString();
    }
    int chooseModule(const QStringList &captions) override
    {
        if (choose)
            return choose(captions);
        return captions.isEmpty() ? -1 : 0;
    }
    void showProgress(bool visible) override
    {
        if (onProgress)
            onProgress(visible);
    }
};
