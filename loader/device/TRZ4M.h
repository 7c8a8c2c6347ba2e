#pragma once
// TRZ4M: the loader's link to an RZ4M module over a report transport (USB HID in the product).
// Keeps the module's status, writes command blocks paced by the module's busy bit, turns input reports into
// events, runs the connect-time read sequence and captures templates.
#include "ByteHelpers.h"
#include "ReportTransport.h"
#include "LinkFailure.h"
#include <QByteArray>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <deque>

// One report waiting for its turn on the wire.
struct OutgoingReport {
    quint64 Ticket = 0;
    QByteArray Report;
    bool TwoReportRule = false;    // SendBlock: written after two reports even while busy
    qint64 ReportsAtSubmit = 0;
};

class TRZ4M : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool connected READ isConnected NOTIFY connectedChanged)
    Q_PROPERTY(bool busy READ isBusy NOTIFY busyChanged)
    Q_PROPERTY(bool moduleError READ moduleError NOTIFY moduleErrorChanged)
    Q_PROPERTY(bool monitoring READ isMonitoring NOTIFY monitoringChanged)
    Q_PROPERTY(bool passwordRequired READ passwordRequired NOTIFY passwordRequiredChanged)
    Q_PROPERTY(bool sequenceActive READ sequenceActive NOTIFY sequenceActiveChanged)
    Q_PROPERTY(bool sequenceFailed READ sequenceFailed NOTIFY sequenceFailedChanged)
    Q_PROPERTY(bool firstReportPending READ firstReportPending NOTIFY firstReportPendingChanged)
    Q_PROPERTY(bool templateFlag READ templateFlag)
public:
    static constexpr quint16 VendorID = 0x3A6E;
    static constexpr quint16 ProductID = 0x1D94;
    static constexpr int BlockLength = 63;      // a command block
    static constexpr int OutputReportLength = 65;
    static constexpr int InputDataLength = 64;
    static constexpr int WritePauseMs = 20;          // after every written report
    static constexpr int SequenceTimeoutMs = 5000;
    // A busy mark with no report for this long since the last report or write is stale: the
    // send goes ahead rather than waiting for a module that has fallen silent.
    static constexpr int StaleBusyMs = 3000;
    // Longest a send waits for its turn on the wire: a module that keeps saying busy (or says
    // nothing) for the sequence watchdog's time has failed, and the send is dropped.
    static constexpr int SendLimitMs = SequenceTimeoutMs;

    // Create: the transport's notifications, the pause timer and the sequence watchdog. Takes the
    // transport (parented to the module) and opens it.
    explicit TRZ4M(ReportTransport *transport, QObject *owner = nullptr);
    // Destroy: timers, transport.
    ~TRZ4M() override;

    // --- state ---
    // The module is checked out and its reports come in.
    bool isConnected() const { return m_connected; }
    // Status bits of the last module frame (a write marks busy until the module says otherwise).
    bool isBusy() const { return m_busy; }
    // Busy, and the module's reports keep coming: busy, not silent.
    bool keepsSayingBusy() const;
    bool moduleError() const { return m_moduleError; }
    bool isMonitoring() const { return m_monitoring; }
    bool passwordRequired() const { return m_passwordRequired; }
    // The last bus reply carried the error mark.
    bool replyError() const { return m_replyError; }
    // The connect-time read sequence runs; it ended by a fault (watchdog, stray message, unplug).
    bool sequenceActive() const { return m_sequenceActive; }
    bool sequenceFailed() const { return m_sequenceFailed; }
    // Where and why the last read sequence failed.
    const LinkFailure &sequenceFailure() const { return m_sequenceFailure; }
    // Why the last send that failed did (its step is the caller's to tell).
    const LinkFailure &sendFailure() const { return m_sendFailure; }
    // Connected, and no report in yet: the first one only primes the message toggle.
    bool firstReportPending() const { return m_firstReportPending; }
    quint8 lastMessageToggle() const { return m_lastMessageToggle; }
    quint8 lastUsartToggle() const { return m_lastUsartToggle; }
    // Set by the owner at exit: no report is written after it, and every send returns.
    bool isClosing() const { return m_closing; }
    void setClosing(bool closing) { m_closing = closing; }
    // From the HID strings of the module checked out; empty and 0 without one.
    QString productName() const { return m_productName; }
    QString serialNumber() const { return m_serialNumber; }
    int firmwareVersion() const { return m_firmwareVersion; }
    // Template capture runs (BeginTemplate .. EndTemplate).
    bool templateFlag() const { return m_templateFlag; }
    // Reports processed since the last settings block was sent.
    quint8 reportCounter() const { return m_reportCounter; }
    const ByteVector &templateImage() const { return m_templateImage; }

    // --- transport ---
    // Sends or, in template mode, captures one command block (marks bit 7 of the caller's byte 0).
    void SendBlock(ByteVector &block);
    void SendBlock(ByteVector &&block) { SendBlock(block); }
    // Writes one report carrying the bytes after the report ID; not captured in template mode.
    // False when it was not written: no module, Closing, or the module kept it off the wire for
    // SendLimitMs. With awaitAnswer, also false when the module sent no report within the
    // watchdog after it (silent). A send inside another send's wait only queues (true), unless
    // it waits for its answer: that one is refused (false).
    bool SendRaw(const ByteVector &bytes, bool awaitAnswer = false);
    // Wraps a bus command (code and up to 9 bytes) in its frame and sends it with SendRaw.
    bool SendRZCommand(const ByteVector &data, bool awaitAnswer = false);

    // --- templates ---
    void BeginTemplate();
    void EndTemplate();
    void GetTemplate(ByteVector &image) const;
    ByteVector GetTemplate() const { return m_templateImage; }
    // Runs the message parser on a record: byte 0 stands for the status byte, byte 1 the code.
    void ReplayMessage(const ByteVector &record);

    // --- settings commands (SendBlock) ---
    void WritePhoneNumber(quint8 idx, quint8 flags, const QByteArray &number);
    void WriteSMSPSTNCR(quint32 value);
    void WritePhoneAdditionalCR(quint8 idx, quint8 flags);
    void SendUSBPassword(const QByteArray &password);
    void SendEndOfBatch();
    void RequestPhrase(quint8 nr);
    void RequestParametersPage(quint8 page);
    void RequestMemoryInfo();
    void BeginMemoryPage(quint16 page, quint16 count);
    void WriteMemoryChunk(quint8 idx, const ByteVector &data);
    // check: the page's bytes; the block carries the one's complement of their CRC-8.
    void CheckMemoryPage(quint16 page, const ByteVector &check);
    static quint8 PageCheckByte(const ByteVector &page);

    // --- bus commands (SendRZCommand) ---
    void RequestNext(quint8 code, quint8 idx);
    void ReadFNMap(quint8 idx);
    void GetFNandNN(quint8 fn, quint8 nn);
    // True when the module took the command: written, and answered within the watchdog.
    bool SetFN_NN(quint8 fn, quint8 value);
    void RestoreRZ4MDefaults();
    void ResetCar();
    void SetPIN(quint8 b1, quint8 b2, quint8 b3, quint8 b4);
    void GetGrPgr(quint16 first);
    void GetWriteProg(quint8 idx);
    void SetCar(quint8 group, quint8 sub);
    // --- zone poll (SendRaw) ---
    void GetZoneStatus();

    // --- read sequence ---
    void StartReadSequence();
    void ResetSequenceFlags();

    // Version from a product string: digits after the first 'v' of the part after the first blank.
    static int FirmwareVersionOf(const QString &productName);
    // Processes one input report (data bytes without the report ID), as the reader delivers it.
    void ProcessReport(const QByteArray &data);

    ReportTransport *Transport() const { return m_transport; }
    QTimer *SequenceWatchdog() const { return m_watchdog; }

signals:
    // Changes of the state others wait on, raised once the state is consistent again (a report
    // that changes several status bits raises each after all of them are taken).
    void connectedChanged(bool connected);
    void busyChanged(bool busy);
    void moduleErrorChanged(bool moduleError);
    void monitoringChanged(bool monitoring);
    void passwordRequiredChanged(bool passwordRequired);
    void sequenceActiveChanged(bool active);
    void sequenceFailedChanged(bool failed);
    void firstReportPendingChanged(bool pending);

    // Events. Some steps of the parser run only for an event that has a handler connected,
    // as the main window connects every one it uses.
    void OnConnect();
    void OnDisconnect();
    // A report that is no module frame, bus reply or zone reply (line noise, cut short).
    void garbledReport();
    void OnState(quint8 MC55iFlags, quint8 MC55iCR, quint8 MC55iSR, quint16 TCPSR,
                 quint8 OutBufMessCount, quint8 SentCounter);
    void OnUsart(const QByteArray &Output, bool OutGoing);
    void OnConnectionString(const QByteArray &Output);
    void OnAPN(const QByteArray &Output);
    void OnUserName(const QByteArray &Output);
    void OnPassword(const QByteArray &Output);
    void OnTCPCR(quint32 Data);
    void OnConnectionString2(const QByteArray &Output);
    void OnConnectionString3(const QByteArray &Output);
    void OnUSBPassword(const QByteArray &Output);
    void OnReserveAccount(const QByteArray &Output);
    void OnLMTOwnerName(const QByteArray &Output);
    void OnRZ4MCR(quint32 Data);
    void OnPhoneNumber(quint8 Idx, quint8 CR, const QByteArray &Number);
    void OnSMSPSTNCR(quint32 Data);
    void OnSMSPhrase(quint8 Idx, quint8 Nr, const QString &Phrase);
    void OnHelpMessage(quint8 Idx, const ByteVector &Data);
    void OnTCPServerPort(quint16 Data);
    void OnAdditionalSMSText(int Idx, const QByteArray &s);
    void OnMemoryData(const ByteVector &Data);
    void OnPageRCRArrived(const ByteVector &Data);
    void OnModemData(const QByteArray &Output);
    void OnSIMpin(const QByteArray &Output);
    void OnHeartBeatEventId(quint16 Data);
    void OnPhoneNumberAdditionalCR(quint8 Idx, quint8 CR, const QByteArray &Number);
    void OnAES128Key(quint8 Idx, const QByteArray &phrase);
    void OnAlarmSettings(quint32 CR1, quint32 CR2);
    void OnRZ4MFlags(quint32 Data);
    void OnParametersMap(quint8 Idx, const ByteVector &Data);
    void OnAutoStartParameters(const ByteVector &Data);
    void OnRZ4MFNMemoryMap(quint8 Idx, const ByteVector &Data);
    void OnFNandNN(quint8 B1, quint8 B2);
    void OnWriteProg(const ByteVector &Data);
    void OnReadProgCnt(quint16 Data);
    void OnReadProg(const ByteVector &Data);
    void OnZoneStatus(quint32 Data);
    // Part of the interface; the module never reports them.
    void OnSMSBackupPhoneNumber(quint8 Idx, quint8 CR, const QByteArray &Number);
    void OnTB40Phrase(quint8 Idx, quint8 Nr, const QString &Phrase);

private:
    void Connect();
    void Disconnect();
    void ProcessReportUnguarded(const ByteVector &d);
    // Busy, ModuleError, Monitoring and PasswordRequired from a module frame's status byte.
    void TakeStatusBits(quint8 status);
    void ParseStateBlock(const ByteVector &d);
    // m: the message from the status byte on (m[0] = status, m[1] = code).
    void ParseMessage(const ByteVector &m);
    void ParseBusReply(const ByteVector &d);
    void SequenceStep(quint8 code, quint8 idx);
    // Sends a request of the read sequence and notes it as the one whose answer moves it on.
    void RequestSequenceStep(quint8 code, quint8 idx);
    void WatchdogExpired();
    void FailSequence(LinkFailure::What what, int limitMs = 0);
    LinkFailure SequenceStepFailure() const;
    static bool Garbled(const QByteArray &data);
    void RestartWatchdog();
    void WriteReport(const QByteArray &report);
    // Queues one output report and, unless a send of this module already waits further up the
    // stack, waits until it is written and its pause is over. Reports go out in the order they
    // were queued, one per pause.
    bool Submit(QByteArray report, bool twoReportRule, bool awaitAnswer = false);
    // Writes the head of the queue when the module may take it; arms the timer for the next look.
    void PumpOutbox();
    bool MayWrite(const struct OutgoingReport &next) const;
    bool PauseOver() const;
    bool BusyIsStale() const;
    template <typename Signal> bool Assigned(Signal signal) const;
    // Raises the change signal of every waited-on state that differs from what was last raised.
    void AnnounceChanges();

    bool m_connected = false;
    bool m_busy = false;
    bool m_moduleError = false;
    bool m_monitoring = false;
    bool m_passwordRequired = false;
    bool m_replyError = false;
    bool m_sequenceActive = false;
    bool m_sequenceFailed = false;
    bool m_firstReportPending = false;
    quint8 m_lastMessageToggle = 0;
    quint8 m_lastUsartToggle = 0;
    bool m_closing = false;
    QString m_productName;
    QString m_serialNumber;
    int m_firmwareVersion = 0;
    bool m_templateFlag = false;
    quint8 m_reportCounter = 0;
    ByteVector m_templateImage;
    // The waited-on state as its change signals last told it.
    struct AnnouncedState {
        bool Connected = false, Busy = false, ModuleError = false, Monitoring = false, PasswordRequired = false,
             SequenceActive = false, SequenceFailed = false, FirstReportPending = false;
    } m_announced;

    ReportTransport *m_transport = nullptr;
    // The pause after a written report; checked at the wait's own pace, so that the next write
    // follows as soon as it is over. A send from an event handler inside a pause waits for it too.
    QDeadlineTimer m_pauseUntil{0};
    QTimer *m_watchdog = nullptr;
    QElapsedTimer m_sinceTraffic;   // since the last report or write
    QElapsedTimer m_sinceReport;    // since the last report
    std::deque<OutgoingReport> m_outbox;
    quint64 m_nextTicket = 1;
    quint64 m_lastWrittenTicket = 0;
    qint64 m_reportsSeen = 0;      // input reports since creation, for the two-report rule
    int m_sendsWaiting = 0;        // blocking sends of this module on the stack
    // The report whose answer a send waits for, and the input reports seen when it was written.
    quint64 m_awaitedTicket = 0;
    qint64 m_reportsAtAwaitedWrite = 0;
    QTimer *m_outboxTimer = nullptr;
    quint8 m_awaitedStepCode = 0;
    quint8 m_awaitedStepIndex = 0;
    // The awaited step was asked for again after a garbled reply: a second one fails it.
    bool m_stepResent = false;
    LinkFailure m_sequenceFailure;
    LinkFailure m_sendFailure;
};
