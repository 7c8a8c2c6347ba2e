/*
 * The ModuleLink for a module plugged in directly, holding its TRZ4M by reference. The flows'
 * commands, the connect-time reading and the identity queries are declared here and defined
 * elsewhere. Properties that never change for this kind are answered inline. ChosenByScan keeps
 * the base class's false, so ModuleLinks::Active takes this link as soon as it is connected.
 */
#pragma once
// A module plugged in directly: TRZ4M.
#include "ModuleLink.h"

class TRZ4M;

class DirectLink final : public ModuleLink {
    Q_OBJECT
public:
    explicit DirectLink(TRZ4M &device, QObject *parent = nullptr);

    TRZ4M &Device() const { return device_; }

    Kind LinkKind() const override { return Kind::Direct; }
    QString Name() const override { return QStringLiteral("direct"); }
    bool Connected() const override;
    bool Busy() const override { return false; }
    bool ModuleKeepsBusy() const override;
    bool Refused() const override { return false; }

    void GetFNandNN(uint8_t fn, uint8_t nn) override;
    void GetWriteProg(uint8_t idx) override;
    void GetGrPgr(uint16_t first) override;
    bool SetFN_NN(uint8_t fn, uint8_t value) override;
    void SetPIN(uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4) override;
    void RestoreRZ4MDefaults() override;
    void SetCar(uint8_t group, uint8_t sub) override;
    void ResetCar() override;
    void GetZoneStatus() override;

    void StartReading() override;
    bool ReadingRuns() const override;
    bool ReadingFailed() const override;
    void ResetReadingFlags() override;

    bool PasswordRequired() const override;
    bool FirstReportPending() const override;
    void SendUSBPassword(const QByteArray &password) override;
    bool TakesUsbPassword() const override { return true; }
    bool MayBeInstalling() const override { return true; }

    QString Identity() const override;
    QString SerialNumber() const override;
    std::optional<int> FirmwareVersion() const override;

    bool SendsWriteEndMark() const override { return true; }
    bool SendsFn57PreStep() const override { return true; }
    bool ReadOutWaitsForReading() const override { return true; }
    bool ReadOutStartsAtListEnd() const override { return true; }
    // Eight functions per chunk: for example, 20 functions come as chunks of 8, 8 and 4, and the
    // last chunk is flagged last.
    int FunctionsPerChunk() const override { return 8; }
    bool ShowsReadOutRequests() const override { return false; }
    // Left empty: only a module behind the base has pings to take up again.
    void ReadOutEnded() override {}
    // The module fell silent: the message of a reading that failed.
    int WriteFailedMessage() const override { return 33; }
    LinkFailure ReadingFailure() const override;
    LinkFailure SendFailure() const override;

private:
    // A reference, so the TRZ4M must outlive the link and cannot be swapped after construction.
    TRZ4M &device_;
};
