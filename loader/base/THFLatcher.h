#pragma once
// THFLatcher: the programming base, a second HID device that relays bus commands to the
// module whose serial number it was given, and relays the module's answers back.
#include "ByteHelpers.h"
#include "ChangeSignal.h"
#include "ReportTransport.h"
#include "LinkFailure.h"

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
    Q_PROPERTY(bool connected READ isConnected NOTIFY connectedChanged)
    Q_PROPERTY(bool busy READ isBusy NOTIFY busyChanged)
    Q_PROPERTY(bool writePending READ writePending NOTIFY writePendingChanged)
    Q_PROPERTY(bool ReadingRuns READ ReadingRuns NOTIFY readingRunsChanged)
    Q_PROPERTY(bool ReadingFailed READ ReadingFailed NOTIFY readingFailedChanged)

public:
    static constexpr uint16_t VendorId = 0x3A6E;
    static constexpr uint16_t ProductId = 0x4846;
    static constexpr int FrameSize = 24;      // command frame; the output report adds report ID 0
    static constexpr int BusyLimitMs = 3000;  // longest wait for the base to stop being busy
    static constexpr int PauseMs = 40;        // pause after every written frame
    static constexpr int ResendMs = 300;
    static constexpr int WatchdogMs = 5000;
    static constexpr int MaxAttempts = 3;     // writes of one refused frame

    // Takes the transport (parented to the base) and opens it.
    explicit THFLatcher(ReportTransport *transport, QObject *parent = nullptr);
    ~THFLatcher() override;

    // The base is plugged in.
    bool isConnected() const { return m_connected; }
    // The status bits of the last report: the base works on a frame, or refused the last one.
    bool isBusy() const { return m_busy; }
    bool isRefused() const { return m_refused; }
    // A written value the base has not acknowledged yet.
    bool writePending() const { return m_writePending; }
    // Resends of the last command without a reply so far; 0 again once answered or given up.
    uint8_t resendCount() const { return m_resendCount; }
    // The last SetBaseSerNum value: the module the base talks to.
    uint64_t moduleAddress() const { return m_moduleAddress; }
    // Set when the program ends: every wait ends, nothing more is written.
    bool isClosing() const { return m_closing; }
    void setClosing(bool closing) { m_closing = closing; }

    bool ReadingRuns() const { return m_reading; }
    bool ReadingFailed() const { return m_readingFailed; }
    // Where and why the last reading failed; why the last send that failed did.
    const LinkFailure &ReadingFailure() const { return m_readingFailure; }
    const LinkFailure &SendFailure() const { return m_sendFailure; }
    // Reports the base sent since it was created: a base that sends none has fallen silent.
    quint64 ReportsSeen() const { return m_reportsSeen; }

    // Transport.
    bool Send(const ByteVector &frame);
    // False when the frame was not carried: the base stayed busy past its limit, refused every
    // attempt, or went away. A send asked for inside another send's wait runs after it: true.
    bool SendRZCommand(const ByteVector &data, uint8_t n, bool longForm, bool again);
    // A send of the base waits further up the stack: new sends queue behind it.
    bool Sending() const { return m_sendDepth > 0; }

    // Reading sequence.
    void StartReading();
    void ResetFlags();

    // Diagnostic list.
    void AddDiagnosticLine(const QString &text);
    void ClearDiagnosticLines();
    void CopyDiagnosticLines(QStringList &list);
    const QStringList &DiagnosticLines() const { return m_diagnosticLines; }

    // Operations used by the loader.
    void UseCommonAddress(bool on);
    void SetBaseSerNum(uint64_t value);
    void Ping();
    void GetZoneStatus();
    void GetFNandNN(uint8_t fn, uint8_t nn);
    // False when the command was not carried (see SendRZCommand); its acknowledgement clears
    // writePending() later.
    bool SetFN_NN(uint8_t fn, uint8_t value);
    void RestoreRZ4MDefaults();
    void SetPIN(uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4);
    void GetGrPgr(uint16_t first);
    void GetWriteProg(uint8_t idx);
    void SetCar(uint8_t group, uint8_t sub);
    void ResetCar();

    // One input report as the device delivers it, status byte first (no report ID).
    void ProcessReport(const ByteVector &b);

    // Frame builders, shared by the operations and the virtual base's tests.
    static ByteVector RZCommandFrame(const ByteVector &data, uint8_t n, bool longForm);
    static ByteVector SetBaseSerNumFrame(uint64_t value);
    static ByteVector UseCommonAddressFrame(bool on);

    ReportTransport *Transport() const { return m_transport; }

signals:
    void OnConnect();
    void OnDisconnect();
    void OnData(const ByteVector &Data);
    void OnHFRZ4MFNMap(int cnt, int Idx, const ByteVector &Data);
    void OnFNandNN(uint8_t B1, uint8_t B2);
    void OnReadProgCnt(uint16_t Data);
    void OnReadProg(const ByteVector &Data);
    void OnWriteProg(const ByteVector &Data);
    void OnZoneStatus(uint32_t Data);
    void OnCardDataArrived(uint64_t Nr, bool LowBattery);
    void OnInputStateArrived(uint8_t Stat, uint8_t Nr, uint8_t ImpA, uint8_t ImpB, uint8_t Sal1, uint8_t Sal2);
    // The base stayed busy past BusyLimitMs: the frame it held is lost.
    void BusyLimitPassed();
    // Changes of the state above, for those who wait on it.
    void connectedChanged(bool connected);
    void busyChanged(bool busy);
    void writePendingChanged(bool pending);
    void readingRunsChanged(bool runs);     // ReadingRuns
    void readingFailedChanged(bool failed); // ReadingFailed

private:
    void connectBase();
    void disconnectBase();
    void inputReport(const QByteArray &data);
    void processReportBody(const ByteVector &b);
    void replyArrived();
    void step(uint8_t code, uint8_t index);
    void sendStep(uint8_t code, uint8_t index);
    void restartWatchdog();
    void resendTimerTimer();
    // Writes one frame once the base is free (at most BusyLimitMs), then pauses; false when
    // the frame was not written.
    bool writeFrame(const ByteVector &frame);
    bool linkGone() const { return !m_connected || m_closing; }
    void setConnected(bool on) { SetAndSignal(this, m_connected, on, &THFLatcher::connectedChanged); }
    void setBusy(bool on) { SetAndSignal(this, m_busy, on, &THFLatcher::busyChanged); }
    void setWritePending(bool on) { SetAndSignal(this, m_writePending, on, &THFLatcher::writePendingChanged); }
    void setReading(bool on) { SetAndSignal(this, m_reading, on, &THFLatcher::readingRunsChanged); }
    void setReadingFailed(bool on) { SetAndSignal(this, m_readingFailed, on, &THFLatcher::readingFailedChanged); }
    // A send asked for while another send of the base waits further up the stack runs after it,
    // in order, instead of inside its wait.
    bool deferIfSending(std::function<void()> send);
    void runDeferred();
    void busyLimitPassed();
    void watchdogTimer();
    void failReading(LinkFailure::What what, int limitMs = 0);
    void sendFailed(LinkFailure::What what, int limitMs);
    bool sendLong(const ByteVector &data, bool again);
    template <typename Signal> bool assigned(Signal signal) const;

    bool m_connected = false;
    bool m_busy = false;
    bool m_refused = false;
    bool m_writePending = false;
    bool m_closing = false;
    ByteVector m_lastPayload;      // the last bus command, for its resends
    uint8_t m_lastLength = 0;
    uint8_t m_resendCount = 0;
    int m_cardToggle = 0;         // the card toggle bit of the last report
    uint64_t m_moduleAddress = 0;
    int m_sendDepth = 0;          // sends of the base on the stack
    bool m_runningDeferred = false;
    std::deque<std::function<void()>> m_deferred;
    quint64 m_replies = 0;        // replies seen, so a late resend knows its reply came
    bool m_reading = false;
    bool m_readingFailed = false;
    LinkFailure m_readingFailure;
    LinkFailure m_sendFailure;
    uint8_t m_stepCode = 0, m_stepIndex = 0;   // the reading's request in flight
    quint64 m_reportsSeen = 0;
    quint64 m_reportsAtStep = 0;
    QStringList m_diagnosticLines;
    QTimer m_resendTimer;
    QTimer m_watchdog;
    ReportTransport *m_transport = nullptr;
};
