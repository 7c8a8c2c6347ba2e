#pragma once
// A virtual programming base on the simulated HID bus: takes 25-byte command frames, relays
// bus commands to the virtual modules in its reach chosen by address, and answers in the base's
// reply format. Refusals, busy spells, lost pings and card data on demand.
#include "ByteHelpers.h"
#include "VirtualHid.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QTimer>
#include <memory>
#include <random>

class VirtualModule;

// Requests are the frames the host wrote to the base since it was plugged in (pings and address
// frames too), counted from 1. -1 switches a fault off.
struct BaseFaults {
    int RefuseNext = 0;          // refuse this many bus frames (status bit 6), answering nothing
    int BusyMs = 0;              // report busy this long after each bus frame before answering
    int BusyAfterWrites = -1;    // after acknowledging this many function writes, go busy briefly,
    int BusyAfterWritesMs = 0;   // free for a moment, then busy for this long
    bool Silent = false;         // take frames but answer nothing
    int SilentAfterRequests = -1;  // answer nothing from request N + 1 on
    int UnplugAfterRequests = -1;  // unplug from the bus at request N + 1
    int RefuseAtRequest = -1;      // refuse this frame (status bit 6), answering nothing
    int ErrorAtRequest = -1;       // this frame is not carried out; its answer carries the error mark
    int BusyAtRequest = -1;        // busy for BusyAtRequestMs before it answers this frame
    int BusyAtRequestMs = 0;
    int BadReplyAtRequest = -1;    // the answer to this frame is random bytes
    int ShortReplyAtRequest = -1;  // the answer to this frame is cut to 6 bytes
    unsigned Seed = 4711;          // of the random bytes
};

class VirtualBase : public VirtualHidDevice {
    Q_OBJECT
public:
    static constexpr int ReportSize = 24; // input report without report ID

    // A module within the base's reach: its address (the 24-bit serial number it reports),
    // the firmware version it reports, and the module itself, which answers the relayed commands.
    struct Reach {
        uint32_t Address = 0;
        uint8_t Major = 6;
        uint8_t Minor = 5;
        bool AnswersPings = true;  // false: the module is out of reach for pings
        std::shared_ptr<VirtualModule> Module;
    };

    explicit VirtualBase(QObject *parent = nullptr);
    ~VirtualBase() override;

    // {"product": ..., "serial": ..., "modules": [{"address": n, "major": n, "minor": n, ...module profile}]}
    static VirtualBase *FromJson(const QJsonValue &json, QString *error, QObject *parent = nullptr);

    HidDeviceInfo Identity() const override;
    void OutputReport(const QByteArray &report) override;

    // Puts a module within reach; the base relays to it by address.
    VirtualModule *AddModule(uint32_t address, uint8_t major, uint8_t minor, std::shared_ptr<VirtualModule> module);
    QList<Reach> &Modules() { return m_modules; }
    Reach *ModuleAt(uint32_t address);

    BaseFaults &Faults() { return m_faults; }
    int RequestCount() const { return m_requests; }
    // Sends a card number (40 bits) with the card-data toggle flipped.
    void SendCardData(uint64_t number, bool badBattery);

    // What the host wrote, frames without report ID, for tests.
    const QList<ByteVector> &Received() const { return m_received; }
    void ClearReceived() { m_received.clear(); }
    bool CommonAddress() const { return m_commonAddress; }
    uint64_t AddressValue() const { return m_address; }
    int FunctionWrites() const { return m_writes; }

    QString Product = QStringLiteral("RZ4M Base");
    QString Serial = QStringLiteral("HF000001");
    // How long it stays busy carrying a bus command to the module and its answer back, besides
    // the module's own work.
    int RelayMs = 20;

signals:
    // A fault switched on for a request number took effect (for tests and the fault matrix).
    void FaultStruck(const QString &what, int request);

private:
    // One input report on its way, and what a fault does to it.
    struct Answer {
        enum Harm { None, Bad, Short };
        ByteVector Bytes;
        Harm Damage = None;
    };
    // The answers to a bus command; *workMs: how long the modules worked on it.
    QList<Answer> handleBusCommand(const ByteVector &command, bool error, int *workMs);
    QList<Reach *> addressed();
    ByteVector reply(uint8_t code) const;
    void emitReport(ByteVector report);
    void emitAnswer(const Answer &answer);
    void emitStatus();
    // What answers a frame leaves the base after the host's write has returned.
    void emitLater(QList<Answer> answers);
    uint8_t statusByte() const;
    void goBusy(int ms, QList<Answer> held);
    bool strikes(int at, const char *what);

    QList<Reach> m_modules;
    BaseFaults m_faults;
    QList<ByteVector> m_received;
    bool m_commonAddress = false;
    uint64_t m_address = 0;
    bool m_busy = false;
    int m_cardToggle = 0;
    int m_writes = 0;
    int m_requests = 0;
    std::mt19937 m_random;
    QTimer m_busyTimer;
    QList<Answer> m_held;    // answers waiting for the busy spell to end
    QList<int> m_nextSpells; // busy spells that follow this one after a free moment
};
