#pragma once
// The base as the main window's flows see it. Their interfaces live above this library, so
// these are templates the main window instantiates with them:
//   TBaseLink<TSettingsLink> baseLink(hfLatcher);      the link of the settings flows in mode 2
//   BindBaseHooks(connection->Base, hfLatcher);        what connection supervision asks the base
#include "HFLatcherSDK.h"

template <class LinkInterface>
class TBaseLink final : public LinkInterface {
public:
    explicit TBaseLink(THFLatcher &hf) : m_hf(hf) {}

    void GetFNandNN(uint8_t fn, uint8_t nn) override { m_hf.GetFNandNN(fn, nn); }
    void GetWriteProg(uint8_t idx) override { m_hf.GetWriteProg(idx); }
    void GetGrPgr(uint16_t first) override { m_hf.GetGrPgr(first); }
    void SetFN_NN(uint8_t fn, uint8_t value) override { m_hf.SetFN_NN(fn, value); }
    void SetPIN(uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4) override { m_hf.SetPIN(b1, b2, b3, b4); }
    void RestoreRZ4MDefaults() override { m_hf.RestoreRZ4MDefaults(); }
    bool Busy() const override { return m_hf.Busy; }

    // The car apply step's commands.
    void SetCar(uint8_t group, uint8_t sub) { m_hf.SetCar(group, sub); }
    void ResetCar() { m_hf.ResetCar(); }

private:
    THFLatcher &m_hf;
};

// Fills a hooks record with the base's state and the operations connection supervision uses.
template <class BaseHooks>
void BindBaseHooks(BaseHooks &b, THFLatcher &hf)
{
    THFLatcher *h = &hf;
    b.Connected = [h] { return h->Connected; };
    b.Busy = [h] { return h->Busy; };
    b.Refused = [h] { return h->Refused; };
    b.VykstaNuskaitymas = [h] { return h->VykstaNuskaitymas(); };
    b.KlaidaNuskaitant = [h] { return h->KlaidaNuskaitant(); };
    b.Nuskaitymas = [h] { h->Nuskaitymas(); };
    b.ResetFlags = [h] { h->ResetFlags(); };
    b.GetZoneStatus = [h] { h->GetZoneStatus(); };
    b.SetPIN = [h](uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4) { h->SetPIN(b1, b2, b3, b4); };
}
