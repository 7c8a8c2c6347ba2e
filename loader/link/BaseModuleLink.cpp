#include "BaseModuleLink.h"
#include "HFLatcherSDK.h"
#include "PumpedWait.h"

BaseModuleLink::BaseModuleLink(THFLatcher &base, QObject *parent) : ModuleLink(parent), base_(base)
{
    // The base relays the function list six functions a chunk, with the count of functions.
    connect(&base, &THFLatcher::OnHFRZ4MFNMap, this, [this](int count, int idx, const ByteVector &data) {
        emit FunctionListChunk(idx, data, idx + 1 == (count + 5) / 6);
    });
    connect(&base, &THFLatcher::OnFNandNN, this, &ModuleLink::FNandNN);
    connect(&base, &THFLatcher::OnReadProgCnt, this, &ModuleLink::ReadProgCnt);
    connect(&base, &THFLatcher::OnReadProg, this, &ModuleLink::ReadProg);
    connect(&base, &THFLatcher::OnWriteProg, this, &ModuleLink::WriteProg);
    connect(&base, &THFLatcher::OnZoneStatus, this, &ModuleLink::ZoneStatus);
    connect(&base, &THFLatcher::busyChanged, this, &ModuleLink::busyChanged);
}

bool BaseModuleLink::Connected() const { return base_.isConnected(); }
bool BaseModuleLink::Busy() const { return base_.isBusy(); }
bool BaseModuleLink::Refused() const { return base_.isRefused(); }

void BaseModuleLink::GetFNandNN(uint8_t fn, uint8_t nn) { base_.GetFNandNN(fn, nn); }
void BaseModuleLink::GetWriteProg(uint8_t idx) { base_.GetWriteProg(idx); }
void BaseModuleLink::GetGrPgr(uint16_t first) { base_.GetGrPgr(first); }
bool BaseModuleLink::SetFN_NN(uint8_t fn, uint8_t value)
{
    // Inside another send of the base it only queues; that send's caller sees how it went.
    if (base_.Sending())
        return base_.SetFN_NN(fn, value) && base_.isConnected();
    if (!base_.SetFN_NN(fn, value))
        return false;
    // The base acknowledges a write once its module took it; none within the watchdog: the base
    // or the module behind it has fallen silent.
    const auto gone = [this] { return !base_.isConnected() || base_.isClosing(); };
    return WaitUntil([&] { return !base_.writePending() || gone(); }, THFLatcher::WatchdogMs) && !gone();
}
void BaseModuleLink::SetPIN(uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4) { base_.SetPIN(b1, b2, b3, b4); }
void BaseModuleLink::RestoreRZ4MDefaults() { base_.RestoreRZ4MDefaults(); }
void BaseModuleLink::SetCar(uint8_t group, uint8_t sub) { base_.SetCar(group, sub); }
void BaseModuleLink::ResetCar() { base_.ResetCar(); }
void BaseModuleLink::GetZoneStatus() { base_.GetZoneStatus(); }

QString BaseModuleLink::SerialNumber() const
{
    // The base takes the address one byte up (BaseLinkFlow): the serial is above the low byte.
    return base_.moduleAddress() ? QString::number(base_.moduleAddress() >> 8) : QString();
}

void BaseModuleLink::StartReading() { base_.StartReading(); }
bool BaseModuleLink::ReadingRuns() const { return base_.ReadingRuns(); }
bool BaseModuleLink::ReadingFailed() const { return base_.ReadingFailed(); }
void BaseModuleLink::ResetReadingFlags() { base_.ResetFlags(); }
