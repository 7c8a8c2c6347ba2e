/*
 * A ModuleLink that tests drive by hand. Its connected, busy and reading flags and its zonePolls
 * counter are public fields that a test sets or reads directly. The command methods do nothing but
 * append a text line to a log the caller may pass in. The kind given at construction decides the
 * link's name, whether a scan chooses it, and every answer that differs between direct and base
 * read-outs. ModuleLinks can then be put to work over these links without a device.
 */
#pragma once
// A module link whose state a test sets by hand; the commands it is given go into a log.
#include "ModuleLink.h"

#include <QStringList>
#include <functional>

class RecordingLink final : public ModuleLink {
public:
    // The log is not owned and must outlive the link; a null log means commands are accepted but
    // not recorded.
    explicit RecordingLink(Kind kind, QStringList *log = nullptr) : kind_(kind), log_(log) {}

    // Tests flip these between calls to ModuleLinks or the supervisor; ConnectionModeTest binds
    // references to them.
    bool connected = false, busy = false, reading = false;
    // GetZoneStatus only counts here and writes nothing to the log, so polls are checked by this
    // number.
    int zonePolls = 0;
    // Runs inside each SetFN_NN (as a send pumps events); its answer is whether the module took it.
    std::function<bool(uint8_t fn, uint8_t value)> onSetFN_NN;

    Kind LinkKind() const override { return kind_; }
    QString Name() const override { return kind_ == Kind::Direct ? QStringLiteral("direct") : QStringLiteral("base"); }
    bool Connected() const override { return connected; }
    bool Busy() const override { return busy; }
    bool ModuleKeepsBusy() const override { return false; }
    bool Refused() const override { return false; }
    // Only a ThroughBase link counts as chosen by scan, so ModuleLinks passes it over until its
    // base state has a module selected and the ping has not timed out.
    bool ChosenByScan() const override { return kind_ == Kind::ThroughBase; }
    // The function number is written in base 16 and the second argument is dropped, so 0x12 is
    // logged as "GetFNandNN 12".
    void GetFNandNN(uint8_t fn, uint8_t) override { record(QStringLiteral("GetFNandNN %1").arg(fn, 0, 16)); }
    void GetWriteProg(uint8_t idx) override { record(QStringLiteral("GetWriteProg %1").arg(idx)); }
    void GetGrPgr(uint16_t first) override { record(QStringLiteral("GetGrPgr %1").arg(first)); }
    bool SetFN_NN(uint8_t fn, uint8_t v) override
    {
        record(QStringLiteral("SetFN_NN %1=%2").arg(fn, 0, 16).arg(v));
        // Without a hook every write is reported as taken by the module.
        return onSetFN_NN ? onSetFN_NN(fn, v) : true;
    }
    void SetPIN(uint8_t, uint8_t, uint8_t, uint8_t) override { record(QStringLiteral("SetPIN")); }
    void RestoreRZ4MDefaults() override { record(QStringLiteral("RestoreRZ4MDefaults")); }
    void SetCar(uint8_t g, uint8_t s) override { record(QStringLiteral("SetCar %1/%2").arg(g).arg(s)); }
    void ResetCar() override { record(QStringLiteral("ResetCar")); }
    void GetZoneStatus() override { ++zonePolls; }
    void StartReading() override { record(QStringLiteral("StartReading")); }
    bool ReadingRuns() const override { return reading; }
    bool ReadingFailed() const override { return false; }
    void ResetReadingFlags() override {}
    bool PasswordRequired() const override { return false; }
    bool FirstReportPending() const override { return false; }
    void SendUSBPassword(const QByteArray &) override {}
    bool TakesUsbPassword() const override { return false; }
    bool MayBeInstalling() const override { return false; }
    QString Identity() const override { return QString(); }
    QString SerialNumber() const override { return QString(); }
    std::optional<int> FirmwareVersion() const override { return std::nullopt; }
    // The next six answers are true or larger for the direct kind (8 functions per chunk against
    // 6) and flipped for the base, except ShowsReadOutRequests, which only the base gives.
    bool SendsWriteEndMark() const override { return kind_ == Kind::Direct; }
    bool SendsFn57PreStep() const override { return kind_ == Kind::Direct; }
    bool ReadOutWaitsForReading() const override { return kind_ == Kind::Direct; }
    bool ReadOutStartsAtListEnd() const override { return kind_ == Kind::Direct; }
    int FunctionsPerChunk() const override { return kind_ == Kind::Direct ? 8 : 6; }
    bool ShowsReadOutRequests() const override { return kind_ != Kind::Direct; }
    void ReadOutEnded() override {}
    // Differs by kind so a test can tell which link's write-failure message was asked for.
    int WriteFailedMessage() const override { return kind_ == Kind::Direct ? 33 : 66; }

private:
    // Every logged command goes through here, so a null log is checked in one place.
    void record(const QString &line)
    {
        if (log_)
            *log_ << line;
    }
    Kind kind_;
    QStringList *log_;
};
