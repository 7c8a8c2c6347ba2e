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
    std::function<void(bool visible)> onProgress;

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
        if (buttons & No)
            return No;
        if (buttons & Ok)
            return Ok;
        return Cancel;
    }
    std::optional<QString> askText(const QString &, const QString &, const QString &) override { return std::nullopt; }
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &, const QString &) override { return {}; }
    int chooseModule(const QStringList &captions) override { return captions.isEmpty() ? -1 : 0; }
    void showProgress(bool visible) override
    {
        if (onProgress)
            onProgress(visible);
    }
};
