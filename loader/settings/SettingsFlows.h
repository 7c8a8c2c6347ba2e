#pragma once
// The settings flows of the main window put together: the module link adapter, read-out,
// write-all and defaults, templates, wired to a TRZ4M. The main window fills the hooks that
// belong to it (Timer2, progress title, car page, the base link) after construction.
#include "ReadOut.h"
#include "SettingsLink.h"
#include "Templates.h"
#include "WriteAll.h"

#include <QObject>

class Dialogs;
class TParameterTrees;
class TRZ4M;
class TemplatesPage;

// Mode 1: the module plugged in directly.
class TRZ4MLink : public TSettingsLink {
public:
    explicit TRZ4MLink(TRZ4M &rz4m) : rz4m_(rz4m) {}
    void GetFNandNN(uint8_t fn, uint8_t nn) override;
    void GetWriteProg(uint8_t idx) override;
    void GetGrPgr(uint16_t first) override;
    void SetFN_NN(uint8_t fn, uint8_t value) override;
    void SetPIN(uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4) override;
    void RestoreRZ4MDefaults() override;

private:
    TRZ4M &rz4m_;
};

class TSettingsFlows : public QObject {
    Q_OBJECT
public:
    // Sets the hooks that the device alone can answer: ConnectionMode (1 while connected, else 0),
    // Link(1), IsReading, TemplateFlag, ReadingRuns, ResetSequenceFlags; connects the device's
    // events to the read-out. The main window replaces ConnectionMode, Link, IsReading,
    // ReadingRuns and ResetSequenceFlags when it adds the base.
    TSettingsFlows(TParameterTrees &trees, Dialogs &dialogs, TRZ4M &rz4m, QObject *parent = nullptr);

    TSettingsHooks Hooks;
    TRZ4MLink Direct;
    TReadOut ReadOut;
    TWriteAll Writer;
    TTemplates Templates;

    // "Save PIN to template" and the two template buttons.
    void ConnectTemplatesPage(TemplatesPage *page);

private:
    TRZ4M &rz4m_;
};
