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
    int textQuestions = 0;                  // the USB password prompt, never answered
    std::function<QString()> openFile;      // the file "Load Template" opens
    std::function<QString()> saveFile;      // the file "Save New Template" writes
    std::function<void(bool visible)> onProgress;
    std::function<void(const Shown &)> onMessage;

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
    QString openFileName(const QString &, const QString &, const QString &) override
    {
        return openFile ? openFile() : QString();
    }
    QString saveFileName(const QString &, const QString &, const QString &, const QString &) override
    {
        return saveFile ? saveFile() : QString();
    }
    int chooseModule(const QStringList &captions) override { return captions.isEmpty() ? -1 : 0; }
    void showProgress(bool visible) override
    {
        if (onProgress)
            onProgress(visible);
    }
};
