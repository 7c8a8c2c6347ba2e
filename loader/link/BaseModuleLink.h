#pragma once
// A module behind the programming base: THFLatcher relays the commands to the module whose
// address "Select base" gave it.
#include "ModuleLink.h"

class THFLatcher;

class BaseModuleLink final : public ModuleLink {
    Q_OBJECT
public:
    explicit BaseModuleLink(THFLatcher &base, QObject *parent = nullptr);

    THFLatcher &Base() const { return base_; }

    Kind LinkKind() const override { return Kind::ThroughBase; }
    QString Name() const override { return QStringLiteral("base"); }
    bool Connected() const override;
    bool Busy() const override;
    bool ModuleKeepsBusy() const override { return false; }
    bool Refused() const override;
    bool ChosenByScan() const override { return true; }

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

    // The base asks no password and needs no driver of its module.
    bool PasswordRequired() const override { return false; }
    bool FirstReportPending() const override { return false; }
    void SendUSBPassword(const QByteArray &) override {}
    bool TakesUsbPassword() const override { return false; }
    bool MayBeInstalling() const override { return false; }

    // The base's scan names the module (its caption); the link itself knows no product string.
    QString Identity() const override { return QString(); }
    // The serial the base was last told to address.
    QString SerialNumber() const override;
    std::optional<int> FirmwareVersion() const override { return std::nullopt; }

    // The base relays neither the end mark nor the FN57 pre-step.
    bool SendsWriteEndMark() const override { return false; }
    bool SendsFn57PreStep() const override { return false; }
    bool ReadOutWaitsForReading() const override { return false; }
    bool ReadOutStartsAtListEnd() const override { return false; }
    int FunctionsPerChunk() const override { return 6; }
    bool ShowsReadOutRequests() const override { return true; }
    void ReadOutEnded() override { emit PingAgain(); }
    // The base did not carry the write: "the base stays busy".
    int WriteFailedMessage() const override { return 66; }
    LinkFailure ReadingFailure() const override;
    LinkFailure SendFailure() const override { return sendFailure_; }

signals:
    // After a read-out: the base link flow pings the module again.
    void PingAgain();

private:
    THFLatcher &base_;
    LinkFailure sendFailure_;
};
