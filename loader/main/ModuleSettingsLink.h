/*
 * Adapts TSettingsLink to a TRZ4M device: each settings command is passed straight through with
 * the same arguments. The device is held by reference, so it must outlive this link.
 */
#pragma once
// The settings flows' commands over the module plugged in directly.
#include "RZ4M_SDK.h"
#include "SettingsLink.h"

class ModuleSettingsLink : public TSettingsLink {
public:
    explicit ModuleSettingsLink(TRZ4M &device) : device(device) {}
    void GetFNandNN(uint8_t fn, uint8_t nn) override { device.GetFNandNN(fn, nn); }
    void GetWriteProg(uint8_t idx) override { device.GetWriteProg(idx); }
    void GetGrPgr(uint16_t first) override { device.GetGrPgr(first); }
    void SetFN_NN(uint8_t fn, uint8_t value) override { device.SetFN_NN(fn, value); }
    void SetPIN(uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4) override { device.SetPIN(b1, b2, b3, b4); }
    void RestoreRZ4MDefaults() override { device.RestoreRZ4MDefaults(); }

private:
    TRZ4M &device;
};
