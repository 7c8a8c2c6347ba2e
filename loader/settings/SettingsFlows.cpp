#include "SettingsFlows.h"
#include "ParameterTrees.h"
#include "RZ4M_SDK.h"
#include "SettingsPages.h"

#include <QCheckBox>

void TRZ4MLink::GetFNandNN(uint8_t fn, uint8_t nn) { rz4m_.GetFNandNN(fn, nn); }
void TRZ4MLink::GetWriteProg(uint8_t idx) { rz4m_.GetWriteProg(idx); }
void TRZ4MLink::GetGrPgr(uint16_t first) { rz4m_.GetGrPgr(first); }
void TRZ4MLink::SetFN_NN(uint8_t fn, uint8_t value) { rz4m_.SetFN_NN(fn, value); }
void TRZ4MLink::SetPIN(uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4) { rz4m_.SetPIN(b1, b2, b3, b4); }
void TRZ4MLink::RestoreRZ4MDefaults() { rz4m_.RestoreRZ4MDefaults(); }

static TTemplates::Hooks DeviceTemplateHooks(TRZ4M &rz4m, TWriteAll &writer)
{
    TTemplates::Hooks h;
    h.BeginTemplate = [&rz4m] { rz4m.BeginTemplate(); };
    h.GetTemplate = [&rz4m] {
        const tduomenys image = rz4m.GetTemplate();
        return QByteArray(reinterpret_cast<const char *>(image.data()), qsizetype(image.size()));
    };
    h.EndTemplate = [&rz4m] { rz4m.EndTemplate(); };
    h.ReplayMessage = [&rz4m](const tduomenys &block) { rz4m.ReplayMessage(block); };
    h.RunSaveAction = [&writer] { writer.WriteAll(false); };
    return h;
}

TSettingsFlows::TSettingsFlows(TParameterTrees &trees, Dialogs &dialogs, TRZ4M &rz4m, QObject *parent)
    : QObject(parent), Direct(rz4m), ReadOut(trees, Hooks, this), Writer(trees, Hooks, dialogs, this),
      Templates(trees, dialogs, DeviceTemplateHooks(rz4m, Writer), this), rz4m_(rz4m)
{
    Hooks.ConnectionMode = [this] { return rz4m_.Connected ? 1 : 0; };
    Hooks.Link = [this](int mode) -> TSettingsLink * { return mode == 1 ? &Direct : nullptr; };
    Hooks.IsReading = [this] { return rz4m_.Connected && rz4m_.SequenceActive ? 1 : 0; };
    Hooks.TemplateFlag = [this] { return rz4m_.TemplateFlag; };
    Hooks.ReadingRuns = [this] { return rz4m_.SequenceActive; };
    Hooks.ResetSequenceFlags = [this] { rz4m_.ResetSequenceFlags(); };

    connect(&rz4m, &TRZ4M::OnRZ4MFNMemoryMap, &ReadOut, &TReadOut::OnRZ4MFNMemoryMap);
    connect(&rz4m, &TRZ4M::OnFNandNN, &ReadOut, &TReadOut::OnFNandNN);
    connect(&rz4m, &TRZ4M::OnReadProgCnt, &ReadOut, &TReadOut::OnReadProgCnt);
    connect(&rz4m, &TRZ4M::OnReadProg, &ReadOut, &TReadOut::OnReadProg);
    connect(&rz4m, &TRZ4M::OnWriteProg, &ReadOut, &TReadOut::OnWriteProg);
    connect(&rz4m, &TRZ4M::OnParametersMap, &ReadOut, &TReadOut::OnParametersMap);
    connect(&rz4m, &TRZ4M::OnZoneStatus, &ReadOut, &TReadOut::OnZoneStatus);
}

void TSettingsFlows::ConnectTemplatesPage(TemplatesPage *page)
{
    connect(page, &TemplatesPage::saveTemplateClicked, &Templates, &TTemplates::SaveTemplate);
    connect(page, &TemplatesPage::loadTemplateClicked, &Templates, &TTemplates::LoadTemplate);
    Templates.Callbacks.SavePinChecked = [page] { return page->savePinBox()->isChecked(); };
}
