#pragma once
// What the settings benches stand in for: nobody answers questions, and no window or car page.
#include "Dialogs.h"
#include "SettingsParts.h"

class SilentDialogs : public Dialogs {
public:
    int messageBox(Kind, const QString &, const QString &, int buttons, const QString &, const QString &,
                   const QString &) override
    {
        // Picks Ok whenever the caller offered it among the buttons, else Cancel; buttons = Ok |
        // Cancel gives Ok.
        return buttons & Ok ? Ok : Cancel;
    }
    std::optional<QString> askText(const QString &, const QString &, const QString &) override { return {}; }
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &, const QString &) override { return {}; }
    int chooseModule(const QStringList &) override { return -1; }
    void showProgress(bool) override {}
};

struct NoWindow : WriteAllWindow, CarWriteStep {
    void SetWindowEnabled(bool) override {}
    void SetProgressTitle(const QString &) override {}
    void StartConnectReading() override {}
    CarChoice Choice() const override { return {}; }
};
