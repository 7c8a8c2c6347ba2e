#pragma once
// The base as the link of the settings flows in ConnectionMode 2. The flows' link interface
// lives above this library, so the adapter is a template the main window instantiates with it:
// TBaseLink<TSettingsLink> baseLink(hfLatcher);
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
