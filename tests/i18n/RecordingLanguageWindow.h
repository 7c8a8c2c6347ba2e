#pragma once
// A LanguageWindow for tests: one form, its status label, and a record of what the flow asked.
#include "LanguageFlow.h"

#include <QLabel>
#include <QStringList>
#include <QWidget>

struct RecordingLanguageWindow : LanguageWindow {
    QWidget *form = nullptr;
    QLabel *status = nullptr; // may stay null: then the status text goes nowhere
    bool connected = false;
    QStringList treeLanguages;
    QStringList notes;
    int rebuilds = 0, relayouts = 0;

    bool IsModuleConnected() const override { return connected; }
    void ShowStatusText(const QString &text) override
    {
        if (status)
            status->setText(text);
    }
    void SelectTreeLanguage(const QString &name) override { treeLanguages << name; }
    void RebuildComposedTexts() override { ++rebuilds; }
    void RelayoutForTexts() override { ++relayouts; }
    void NoteIncompleteLanguage(const QString &note) override { notes << note; }
    QList<QWidget *> FormsToTranslate() const override { return {form}; }
};
