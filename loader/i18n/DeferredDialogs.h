#pragma once
// The main window is created before the dialogs that centre on it ("Select base" among them), so
// it starts with this stand-in. Message boxes asked before the real dialogs exist (the settings
// description's errors during start-up) are kept and shown once the window is up, rather than
// answered unseen; every other question goes to the real dialogs, or is cancelled before them.
#include "Dialogs.h"

#include <QList>
#include <utility>

class DeferredDialogs : public Dialogs {
public:
    // Hands over to the real dialogs; the kept message boxes wait for showPending().
    void setTarget(Dialogs *dialogs) { target = dialogs; }
    // Shows the kept message boxes, in the order they were asked.
    void showPending()
    {
        const QList<Pending> pending = std::exchange(kept, {});
        if (!target)
            return;
        for (const Pending &p : pending)
            target->messageBox(p.kind, p.title, p.text, p.buttons, p.yes, p.no, p.cancel);
    }
    int pendingCount() const { return int(kept.size()); }

    int messageBox(Kind kind, const QString &title, const QString &text, int buttons, const QString &yes,
                   const QString &no, const QString &cancel) override
    {
        if (target && kept.isEmpty())
            return target->messageBox(kind, title, text, buttons, yes, no, cancel);
        // Nobody can answer yet: the text waits, and the asker hears what it would on OK.
        kept.append({kind, title, text, buttons, yes, no, cancel});
        return (buttons & Ok) || !buttons ? Ok : Cancel;
    }
    std::optional<QString> askText(const QString &title, const QString &prompt, const QString &initial) override
    {
        return target ? target->askText(title, prompt, initial) : std::nullopt;
    }
    std::optional<QString> askSecret(const QString &title, const QString &prompt) override
    {
        return target ? target->askSecret(title, prompt) : std::nullopt;
    }
    QString openFileName(const QString &title, const QString &folder, const QString &filter) override
    {
        return target ? target->openFileName(title, folder, filter) : QString();
    }
    QString saveFileName(const QString &title, const QString &folder, const QString &filter,
                         const QString &suffix) override
    {
        return target ? target->saveFileName(title, folder, filter, suffix) : QString();
    }
    int chooseModule(const QStringList &captions) override { return target ? target->chooseModule(captions) : -1; }
    int chooseBackup(const QStringList &rows) override { return target ? target->chooseBackup(rows) : -1; }
    void showProgress(bool visible) override
    {
        if (target)
            target->showProgress(visible);
    }
    int tableBox(Kind kind, const QString &title, const QString &text, const Table &table, int buttons,
                 const QString &yes, const QString &no, const QString &checkText, bool *checked) override
    {
        if (target)
            return target->tableBox(kind, title, text, table, buttons, yes, no, checkText, checked);
        return Dialogs::tableBox(kind, title, text, table, buttons, yes, no, checkText, checked);
    }

private:
    struct Pending {
        Kind kind;
        QString title, text;
        int buttons;
        QString yes, no, cancel;
    };
    Dialogs *target = nullptr;
    QList<Pending> kept;
};
