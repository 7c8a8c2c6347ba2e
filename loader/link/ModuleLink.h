#pragma once
// The connected module as the flows see it, whether it is plugged in directly (DirectLink) or
// sits behind the programming base (BaseModuleLink). Where the two kinds differ, the difference
// is a property of the link, so the flows never ask which kind they hold.
#include "ByteHelpers.h"
#include "LinkFailure.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <cstdint>
#include <optional>

class ModuleLink : public QObject {
    Q_OBJECT
public:
    // The number the loader has always used for the link in use (1 direct, 2 through the base);
    // for reports and the tool's output, not for flows to branch on.
    enum class Kind { Direct = 1, ThroughBase = 2 };

    using QObject::QObject;

    virtual Kind LinkKind() const = 0;
    // "direct" or "base".
    virtual QString Name() const = 0;

    // --- the device that carries the link ---
    // The module (direct) or the base is plugged in.
    virtual bool Connected() const = 0;
    // The link refuses commands for now: the flows wait before each write while it is. A module
    // plugged in directly never is here: its sends wait for its busy bit themselves.
    virtual bool Busy() const = 0;
    // The module itself keeps saying it is busy (its reports come, each with the busy bit): it is
    // there, but takes no command. Not known through the base.
    virtual bool ModuleKeepsBusy() const = 0;
    // The device refused the last command (the base's refusal lamp).
    virtual bool Refused() const = 0;
    // The link is used only once a scan chose its module and while that answers the pings (the
    // base's, kept in ModuleLinks::baseState()); otherwise whenever it is connected.
    virtual bool ChosenByScan() const { return false; }

    // --- commands ---
    virtual void GetFNandNN(uint8_t fn, uint8_t nn) = 0;
    virtual void GetWriteProg(uint8_t idx) = 0;
    virtual void GetGrPgr(uint16_t first) = 0;
    // True when the module took the value: false when the link went, or the module (or the
    // base) did not take it within the protocol's limits, or it was asked for inside another
    // send's wait (one operation at a time: nothing is sent then).
    virtual bool SetFN_NN(uint8_t fn, uint8_t value) = 0;
    virtual void SetPIN(uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4) = 0;
    virtual void RestoreRZ4MDefaults() = 0;
    virtual void SetCar(uint8_t group, uint8_t sub) = 0;
    virtual void ResetCar() = 0;
    virtual void GetZoneStatus() = 0;

    // --- the connect-time reading (the module's read sequence, the base's reading) ---
    virtual void StartReading() = 0;
    virtual bool ReadingRuns() const = 0;
    virtual bool ReadingFailed() const = 0;
    virtual void ResetReadingFlags() = 0;

    // --- before the reading ---
    // The module's USB password bit; it says something only once the first report is in.
    virtual bool PasswordRequired() const = 0;
    virtual bool FirstReportPending() const = 0;
    virtual void SendUSBPassword(const QByteArray &password) = 0;
    // The module itself takes the USB password over this link (a module behind the base never
    // asks for it), so a new password is followed by a new reading.
    virtual bool TakesUsbPassword() const = 0;
    // The system may still be installing the device's driver when it appears.
    virtual bool MayBeInstalling() const = 0;

    // --- what the module told about itself ---
    // "product SN:serial" as the status line shows it; empty when the link names no module.
    virtual QString Identity() const = 0;
    // The module's serial number as it names itself (the HID serial string, or the serial the
    // base addresses it by); empty when the link names no module.
    virtual QString SerialNumber() const = 0;
    virtual std::optional<int> FirmwareVersion() const = 0;

    // --- where writing and reading differ between the kinds ---
    // A write ends with the end mark (0x11 = 1) and, with a car chosen automatically, begins
    // with the FN57 pre-step (0x57 = 1).
    virtual bool SendsWriteEndMark() const = 0;
    virtual bool SendsFn57PreStep() const = 0;
    // The read-out's ticks wait while the connect-time reading still runs; otherwise the
    // reading's own last reply starts them.
    virtual bool ReadOutWaitsForReading() const = 0;
    // The last function-list chunk starts the read-out's ticks at once.
    virtual bool ReadOutStartsAtListEnd() const = 0;
    // Functions per function-list chunk.
    virtual int FunctionsPerChunk() const = 0;
    // Each read-out request is shown on the status line (requestLabel).
    virtual bool ShowsReadOutRequests() const = 0;
    // The read-out is over (well): the base pings its module again.
    virtual void ReadOutEnded() = 0;
    // The message (number) of a write the link still carries but the module did not take.
    virtual int WriteFailedMessage() const = 0;

    // --- why it failed ---
    // Where and why the last connect-time reading failed (nothing known: What::None).
    virtual LinkFailure ReadingFailure() const { return {}; }
    // Why the last SetFN_NN that returned false failed; the step is the caller's.
    virtual LinkFailure SendFailure() const { return {}; }

signals:
    // The replies the flows use.
    void FunctionListChunk(int idx, const ByteVector &data, bool last);
    void FNandNN(uint8_t fn, uint8_t value);
    void ReadProgCnt(uint16_t count);
    void ReadProg(const ByteVector &data);
    void WriteProg(const ByteVector &data);
    void ZoneStatus(uint32_t state);
    void ParametersMap(uint8_t idx, const ByteVector &data);
    // Busy() changed; a link that is never busy never sends it.
    void busyChanged(bool busy);
    // A reply came spoilt (line noise, cut short): the request it answered may be asked again.
    void garbledReply();
    // The link's device came or went. Only a link in use as soon as its device is there says so
    // (not one whose module a scan chooses); connection supervision follows these.
    void pluggedIn();
    void unplugged();
};
