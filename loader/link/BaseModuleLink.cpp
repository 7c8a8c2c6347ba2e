#include "BaseModuleLink.h"
#include "THFLatcher.h"
#include "LinkOperations.h"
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
    sendFailure_ = {};
    // Inside another send of the base its acknowledgement could not be waited for: refused,
    // never reported as taken.
    if (base_.Sending()) {
        sendFailure_.what = LinkFailure::What::Refused;
        return false;
    }
    if (!base_.SetFN_NN(fn, value)) {
        // Acknowledged before the base stayed busy past its limit: the module took it, and the
        // next write finds the base busy.
        if (!base_.writePending() && base_.isConnected() && !base_.isClosing())
            return true;
        sendFailure_ = base_.SendFailure();
        return false;
    }
    // The base acknowledges a write once its module took it; none within the watchdog: the base
    // or the module behind it has fallen silent (the base's own frames tell which).
    const auto gone = [this] { return !base_.isConnected() || base_.isClosing(); };
    const quint64 reportsBefore = base_.ReportsSeen();
    const LinkOperations::SendScope sending;
    const bool acknowledged =
        WaitUntil([&] { return !base_.writePending() || gone(); }, THFLatcher::WatchdogMs) && !gone();
    if (!acknowledged) {
        sendFailure_.what = gone()                                 ? LinkFailure::What::Disconnected
                            : base_.ReportsSeen() > reportsBefore ? LinkFailure::What::Silent
                                                                   : LinkFailure::What::BaseSilent;
        sendFailure_.limitMs = THFLatcher::WatchdogMs;
    }
    return acknowledged;
}

LinkFailure BaseModuleLink::ReadingFailure() const { return base_.ReadingFailure(); }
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
