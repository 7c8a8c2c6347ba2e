#pragma once
// THFLatcher: the programming base, a second HID device that relays bus commands to the
// module whose serial number it was given, and relays the module's answers back.
#include "ByteHelpers.h"
#include "HidController.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <cstdint>
#include <deque>
#include <functional>

class THFLatcher : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool VykstaNuskaitymas READ VykstaNuskaitymas)
    Q_PROPERTY(bool KlaidaNuskaitant READ KlaidaNuskaitant)

public:
    static constexpr uint16_t VendorId = 0x3A6E;
    static constexpr uint16_t ProductId = 0x4846;
    static constexpr int FrameSize = 24;      // command frame; the output report adds report ID 0
    static constexpr int BusyLimitMs = 3000;  // longest wait for the base to stop being busy
    static constexpr int PauseMs = 40;        // pause after every written frame
    static constexpr int ResendMs = 300;
    static constexpr int WatchdogMs = 5000;
    static constexpr int MaxAttempts = 3;     // writes of one refused frame

    explicit THFLatcher(QObject *parent = nullptr);
    ~THFLatcher() override;

    // Component state; the main window reads it.
    bool Connected = false;
    bool Busy = false;
    bool Refused = false;
    bool WritePending = false;
    tduomenys LastPayload;
    uint8_t LastLength = 0;
    uint8_t ResendCount = 0;
    int CardToggle = 0;
    uint64_t ModuleAddress = 0; // the last SetBaseSerNum value: the module the base talks to
    bool Closing = false;   // set when the program ends: every wait ends, nothing more is written

    bool VykstaNuskaitymas() const { return m_reading; }
    bool KlaidaNuskaitant() const { return m_readingFailed; }

    // Transport.
    bool Send(const tduomenys &frame);
    // False when the frame was not carried: the base stayed busy past its limit, refused every
    // attempt, or went away. A send asked for inside another send's wait runs after it: true.
    bool SendRZCommand(const tduomenys &data, uint8_t n, bool longForm, bool again);
    // A send of the base waits further up the stack: new sends queue behind it.
    bool Sending() const { return m_sendDepth > 0; }

    // Reading sequence.
    void Nuskaitymas();
    void ResetFlags();

    // Diagnostic list.
    void ListasAdd(const QString &text);
    void ClearListas();
    void getlistas(QStringList &list);
    const QStringList &Listas() const { return m_listas; }

    // Operations used by the loader.
    void UseCommonAddress(bool on);
    void SetBaseSerNum(uint64_t value);
    void Ping();
    void GetZoneStatus();
    void GetFNandNN(uint8_t fn, uint8_t nn);
    // False when the command was not carried (see SendRZCommand); its acknowledgement clears
    // WritePending later.
    bool SetFN_NN(uint8_t fn, uint8_t value);
    void RestoreRZ4MDefaults();
    void SetPIN(uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4);
    void GetGrPgr(uint16_t first);
    void GetWriteProg(uint8_t idx);
    void SetCar(uint8_t group, uint8_t sub);
    void ResetCar();

    // One input report as the device delivers it, status byte first (no report ID).
    void ProcessReport(const tduomenys &b);

    // Frame builders, shared by the operations and the virtual base's tests.
    static tduomenys RZCommandFrame(const tduomenys &data, uint8_t n, bool longForm);
    static tduomenys SetBaseSerNumFrame(uint64_t value);
    static tduomenys UseCommonAddressFrame(bool on);

    HidController *Controller() const { return m_controller; }

signals:
    void OnConnect();
    void OnDisconnect();
    void OnData(const tduomenys &Data);
    void OnHFRZ4MFNMap(int cnt, int Idx, const tduomenys &Data);
    void OnFNandNN(uint8_t B1, uint8_t B2);
    void OnReadProgCnt(uint16_t Data);
    void OnReadProg(const tduomenys &Data);
    void OnWriteProg(const tduomenys &Data);
    void OnZoneStatus(uint32_t Data);
    void OnCardDataArrived(uint64_t Nr, bool BlogaBaterija);
    void OnInputStateArrived(uint8_t Stat, uint8_t Nr, uint8_t ImpA, uint8_t ImpB, uint8_t Sal1, uint8_t Sal2);
    // The base stayed busy past BusyLimitMs: the frame it held is lost.
    void BusyLimitPassed();

private:
    void deviceChanged();
    bool enumerateDevice(const HidDeviceInfo &info);
    void connectBase();
    void deviceUnplugged(const HidDeviceInfo &info);
    void detachDevice();
    void inputReport(const QByteArray &data);
    void processReportBody(const tduomenys &b);
    void replyArrived();
    void step(uint8_t code, uint8_t index);
    void sendStep(uint8_t code, uint8_t index);
    void restartWatchdog();
    void resendTimerTimer();
    // Writes one frame once the base is free (at most BusyLimitMs), then pauses; false when
    // the frame was not written.
    bool writeFrame(const tduomenys &frame);
    bool linkGone() const { return !Connected || Closing; }
    // A send asked for while another send of the base waits further up the stack runs after it,
    // in order, instead of inside its wait.
    bool deferIfSending(std::function<void()> send);
    void runDeferred();
    void busyLimitPassed();
    void watchdogTimer();
    bool sendLong(const tduomenys &data, bool again);
    template <typename Signal> bool assigned(Signal signal) const;

    int m_sendDepth = 0;          // sends of the base on the stack
    bool m_runningDeferred = false;
    std::deque<std::function<void()>> m_deferred;
    quint64 m_replies = 0;        // replies seen, so a late resend knows its reply came
    bool m_reading = false;
    bool m_readingFailed = false;
    QStringList m_listas;
    QTimer m_resendTimer;
    QTimer m_watchdog;
    HidController *m_controller = nullptr;
    HidDevice *m_device = nullptr;
};
