#pragma once
// A virtual RZ4M module: answers on the simulated HID bus as a module does, byte for byte.
// Status frames with the busy bit while it works, message toggles, state blocks with trace
// lines, bus replies, zone replies, writes that change its memory, the USB password.
// Faults on demand for tests and the demo mode.
#include "ByteHelpers.h"
#include "VirtualHid.h"
#include <QByteArray>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QTimer>
#include <array>
#include <deque>
#include <optional>
#include <random>

struct ModuleTraceLine {
    QByteArray Text;       // at most 52 bytes reach the loader
    bool OutGoing = true;
};

struct ModuleMessage {
    quint8 Code = 0;
    ByteVector Payload;     // d[4] on
};

// Requests are the output reports the module received since it was plugged in, counted from 1;
// a bus command relayed by a base counts as one too. -1 switches a fault off.
struct ModuleFaults {
    int SilentAfterRequests = -1;   // stop answering (and sending anything) after N output reports
    int UnplugAfterRequests = -1;   // unplug from the bus after N output reports
    int BusyMs = 0;                 // report busy this long after each command before answering
    int ReplyDelayMs = 0;           // answer this long after each command, sending no frame meanwhile
    bool StayBusy = false;          // never leave busy: every frame says busy, nothing is answered
    int ShortReportEvery = 0;       // every Nth report sent is cut short (0: never)
    int RandomReportEvery = 0;      // every Nth report sent is random bytes (0: never)
    bool RepeatToggles = false;     // every message frame is sent twice with the same toggle
    unsigned Seed = 4711;           // of the short and random reports
    // One fault at a chosen request.
    int RefuseAtRequest = -1;       // not carried out: error bit in the status, error mark on a bus reply
    int BusyAtRequest = -1;         // busy for BusyAtRequestMs before it answers this request
    int BusyAtRequestMs = 0;
    int BadReplyAtRequest = -1;     // its answer to this request is random bytes
    int ShortReplyAtRequest = -1;   // its answer to this request is cut to 8 bytes
    int MessagesAtRequest = -1;     // sends its own messages right after answering this request
    // Writes to these functions are taken and answered as usual but the old value stays.
    QList<quint8> KeepsOldValue;
};

struct ModuleProfile {
    QString Product = QStringLiteral("RZ4M v6.05");
    QString Serial = QStringLiteral("RZ4M00001");
    quint16 Release = 0x0605;
    quint16 VendorID = 0x3A6E;
    quint16 ProductID = 0x1D94;
    QByteArray UsbPassword;                  // empty: the module never asks
    std::array<quint8, 128> FunctionList{};  // 16 pages of 8 function numbers; 0 = empty slot
    std::array<quint8, 256> Values{};        // value of every function number
    std::array<quint8, 256> Defaults{};      // restored by RestoreRZ4MDefaults
    QList<QPair<quint8, quint8>> Programs;   // group, subgroup
    ByteVector FN57List;
    ByteVector EngineStart;                   // 48 bytes of message 0xA1; empty: not reported
    QList<ModuleMessage> Messages;           // settings messages it sends on its own
    quint8 MC55iFlags = 0, MC55iCR = 0, MC55iSR = 0;   // state block
    quint16 TCPSR = 0;
    quint8 OutBufMessCount = 0, SentCounter = 0;
    quint32 ZoneStatus = 0;
    bool Monitoring = true;                  // frames carry state blocks
    QList<ModuleTraceLine> Trace;            // cycled, one new line per trace interval
    int FrameIntervalMs = 100;               // a status frame this often, busy or not
    int TraceIntervalMs = 400;
    int AnswerDelayMs = 5;                   // from a command to its answer; it says busy meanwhile
    // Its own messages: SettingsDelayMs after it is opened (-1: never), then every
    // SettingsIntervalMs (0: not again), whatever the loader is sending then.
    int SettingsDelayMs = 0;
    int SettingsIntervalMs = 0;
    // True: they go out only SettingsDelayMs after a reading's end mark, and every request but a
    // zone poll starts that quiet time again, so they never cut into the loader's traffic.
    bool HoldOwnMessages = false;
    ModuleFaults Faults;

    // Fills a profile from one entry of a profile's "modules" list; false with a reason on error.
    static bool FromJson(const QJsonObject &json, ModuleProfile &profile, QString *error);
};

// What a module answers to a bus command: echoed code, 8 data bytes, error mark or page index.
struct BusReply {
    quint8 Code = 0;
    ByteVector Data = ByteVector(8, 0);
    quint8 Mark = 0;   // d[11]: 0x65 error; for 0x39 the page index
};

// What reaches a base that relays a bus command to the module, after the module's faults.
struct RelayedReply {
    enum Kind {
        Answer,    // Reply holds the answer (none for a command without one)
        Nothing,   // the module did not answer: silent, unplugged or busy for ever
        Bad,       // the answer was line noise
        Short,     // the answer was cut short
    };
    Kind What = Answer;
    std::optional<BusReply> Reply;
    int BusyMs = 0;          // how long the module worked before it answered
    bool Refused = false;    // not carried out
};

class VirtualModule : public VirtualHidDevice {
    Q_OBJECT
public:
    explicit VirtualModule(const ModuleProfile &profile, QObject *parent = nullptr);
    ~VirtualModule() override;

    HidDeviceInfo Identity() const override;
    void OutputReport(const QByteArray &report) override;
    void Opened() override;
    void Closed() override;

    // The module's side of a bus command (code first), also used by a base that relays to it.
    // Empty when the command has no reply; writes change the memory. length: the frame's length
    // byte on USB (63, or 3 for the defaults and car reset commands); -1: relayed by a base,
    // whose frame gives no such mark.
    std::optional<BusReply> HandleBusCommand(const ByteVector &command, int length = -1);
    // A bus command on USB whose length byte does not fit it is not carried out.
    static bool LengthFits(const ByteVector &command, int length);
    // A bus command that a base relays: a request like any other, so the module's faults hold.
    RelayedReply Relay(const ByteVector &command);
    // Out of reach: unplugged, or behind a base after its unplug fault.
    bool Gone() const { return m_gone; }
    // Input report bytes of a bus reply.
    static QByteArray BusReplyReport(const BusReply &reply);

    // Queues a settings message; it goes out in its own frame with a new toggle.
    void QueueMessage(quint8 code, const ByteVector &payload);
    void QueueEngineStart();

    // Memory and state, for tests and the base.
    ModuleProfile &Profile() { return m_profile; }
    const ModuleProfile &Profile() const { return m_profile; }
    quint8 FunctionValue(quint8 fn) const { return m_profile.Values[fn]; }
    bool PasswordAccepted() const { return m_passwordAccepted; }
    int RequestCount() const { return m_requests; }
    const QList<QByteArray> &Received() const { return m_received; }
    // When each of them arrived, in ns on a steady clock.
    const QList<qint64> &ReceivedAt() const { return m_receivedAt; }
    void ClearReceived() { m_received.clear(); m_receivedAt.clear(); }
    ModuleFaults &Faults() { return m_profile.Faults; }
    void SetFaults(const ModuleFaults &faults);
    int EndOfBatchCount() const { return m_endOfBatchCount; }

signals:
    // A fault switched on for a request number took effect (for tests and the fault matrix).
    void FaultStruck(const QString &what, int request);

private:
    enum class Damage { None, Bad, Short };
    // Counts a request and decides what of it the faults leave; true when it is to be answered.
    bool TakeRequest();
    int WorkMs() const;   // how long the request being handled keeps it busy
    void AppendOwnMessages();
    void Damaged(QByteArray &report, Damage damage);
    void StoreValue(quint8 fn, quint8 value);
    void HandleSettingsBlock(const ByteVector &block);
    void Emit(QByteArray report);
    void SendIdleFrame();
    void NextTraceLine();
    void FinishWork();
    void SendOwnMessages();
    void OwnMessagesDue();
    QByteArray Frame() const;
    quint8 StatusByte() const;
    bool Silent() const;
    bool Locked() const;   // waits for the USB password

    ModuleProfile m_profile;
    QTimer m_frameTimer;
    QTimer m_traceTimer;
    QTimer m_workTimer;
    QTimer m_settingsTimer;
    std::deque<QByteArray> m_pending;       // answers held back while busy
    std::deque<ModuleMessage> m_messages;   // messages not sent yet
    bool m_working = false;
    bool m_quiet = false;                   // a reply delay fault: no frame until the answer
    bool m_gone = false;
    bool m_error = false;                   // status bit 6: the last request was refused
    bool m_refuse = false;                  // the request being handled is refused
    bool m_messagesAfterWork = false;
    Damage m_damageAnswer = Damage::None;   // for the answer of the request being handled
    Damage m_damage = Damage::None;         // for the next report sent
    bool m_passwordAccepted = false;
    quint8 m_messageToggle = 0;
    quint8 m_traceToggle = 0;
    int m_traceIndex = 0;
    int m_requests = 0;
    int m_sentReports = 0;
    int m_endOfBatchCount = 0;
    QList<QByteArray> m_received;
    QList<qint64> m_receivedAt;
    QElapsedTimer m_clock;
    std::mt19937 m_random;
};
