/*
 * Adapts a TRZ4M module on a direct connection to the ModuleLink interface. The constructor relays
 * the device's report signals to ModuleLink's, and the function-list pages become chunk signals
 * flagged with whether they end the list. Commands, reading sequence, password and identity
 * queries pass straight to the device, whose own state answers Connected, failures and serial
 * number.
 */
#include "DirectLink.h"
#include "TRZ4M.h"

DirectLink::DirectLink(TRZ4M &device, QObject *parent) : ModuleLink(parent), device_(device)
{
    // Pages 0..15 of the function list, or the short list's single page 0x65, end it.
    connect(&device, &TRZ4M::OnRZ4MFNMemoryMap, this, [this](quint8 idx, const ByteVector &data) {
        // For example, idx 3 arrives with last false and idx 15 with last true.
        emit FunctionListChunk(idx, data, idx == 15 || idx == 0x65);
    });
    connect(&device, &TRZ4M::OnFNandNN, this, &ModuleLink::FNandNN);
    connect(&device, &TRZ4M::OnReadProgCnt, this, &ModuleLink::ReadProgCnt);
    connect(&device, &TRZ4M::OnReadProg, this, &ModuleLink::ReadProg);
    connect(&device, &TRZ4M::OnWriteProg, this, &ModuleLink::WriteProg);
    connect(&device, &TRZ4M::OnZoneStatus, this, &ModuleLink::ZoneStatus);
    connect(&device, &TRZ4M::OnParametersMap, this, &ModuleLink::ParametersMap);
    // Garbled reports and plug and unplug events pass through as well, so users of the link never
    // need the device itself.
    connect(&device, &TRZ4M::garbledReport, this, &ModuleLink::garbledReply);
    connect(&device, &TRZ4M::OnConnect, this, &ModuleLink::pluggedIn);
    connect(&device, &TRZ4M::OnDisconnect, this, &ModuleLink::unplugged);
}

LinkFailure DirectLink::ReadingFailure() const { return device_.sequenceFailure(); }
LinkFailure DirectLink::SendFailure() const { return device_.sendFailure(); }

bool DirectLink::Connected() const { return device_.isConnected(); }
bool DirectLink::ModuleKeepsBusy() const { return device_.keepsSayingBusy(); }

void DirectLink::GetFNandNN(uint8_t fn, uint8_t nn) { device_.GetFNandNN(fn, nn); }
void DirectLink::GetWriteProg(uint8_t idx) { device_.GetWriteProg(idx); }
void DirectLink::GetGrPgr(uint16_t first) { device_.GetGrPgr(first); }
bool DirectLink::SetFN_NN(uint8_t fn, uint8_t value) { return device_.SetFN_NN(fn, value); }
void DirectLink::SetPIN(uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4) { device_.SetPIN(b1, b2, b3, b4); }
void DirectLink::RestoreRZ4MDefaults() { device_.RestoreRZ4MDefaults(); }
void DirectLink::SetCar(uint8_t group, uint8_t sub) { device_.SetCar(group, sub); }
void DirectLink::ResetCar() { device_.ResetCar(); }
void DirectLink::GetZoneStatus() { device_.GetZoneStatus(); }

// The link's reading calls map onto the device's read sequence: start, running, failed and reset
// of its flags.
void DirectLink::StartReading() { device_.StartReadSequence(); }
bool DirectLink::ReadingRuns() const { return device_.sequenceActive(); }
bool DirectLink::ReadingFailed() const { return device_.sequenceFailed(); }
void DirectLink::ResetReadingFlags() { device_.ResetSequenceFlags(); }

bool DirectLink::PasswordRequired() const { return device_.passwordRequired(); }
bool DirectLink::FirstReportPending() const { return device_.firstReportPending(); }
void DirectLink::SendUSBPassword(const QByteArray &password) { device_.SendUSBPassword(password); }

QString DirectLink::Identity() const
{
    // The " SN:" separator stays even when the serial number is empty.
    return device_.productName() + QStringLiteral(" SN:") + device_.serialNumber();
}

QString DirectLink::SerialNumber() const { return device_.serialNumber(); }

std::optional<int> DirectLink::FirmwareVersion() const { return device_.firmwareVersion(); }
