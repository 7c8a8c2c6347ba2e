/*
 * Declares the Qt answerer of PadPrompts; every dialog it opens is owned by parent_.
 */
#pragma once
// The editor's questions as message boxes, file pickers and the hint dialog.
#include "PadPrompts.h"

class QWidget;

class QtPadPrompts : public PadPrompts {
public:
    explicit QtPadPrompts(QWidget *parent = nullptr) : parent_(parent) {}
    // Dialogs opened after this call are parented to the new widget; a null parent gives them no
    // owner window.
    void SetParent(QWidget *parent) { parent_ = parent; }
    void ShowError(const QString &text) override;
    Answer Ask(const QString &text) override;
    std::optional<QString> AskHint(const HintRequest &request) override;
    bool AskOpenDamaged(const QString &text) override;
    DiskAnswer AskChangedOnDisk(const QString &text) override;
    std::optional<QString> AskSavePath(const QString &suggested) override;
    std::optional<QString> AskOpenPath(const QString &folder) override;

private:
    QWidget *parent_;
};
