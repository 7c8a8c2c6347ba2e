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

class VirtualModule;

struct BaseFaults {
    int RefuseNext = 0;          // refuse this many bus frames (status bit 6), answering nothing
    int BusyMs = 0;              // report busy this long after each bus frame before answering
    int BusyAfterWrites = -1;    // after acknowledging this many function writes, go busy briefly,
    int BusyAfterWritesMs = 0;   // free for a moment, then busy for this long
    bool Silent = false;         // take frames but answer nothing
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
    // Sends a card number (40 bits) with the card-data toggle flipped.
    void SendCardData(uint64_t number, bool badBattery);

    // What the host wrote, frames without report ID, for tests.
    const QList<tduomenys> &Received() const { return m_received; }
    void ClearReceived() { m_received.clear(); }
    bool CommonAddress() const { return m_commonAddress; }
    uint64_t AddressValue() const { return m_address; }
    int FunctionWrites() const { return m_writes; }

    QString Product = QStringLiteral("RZ4M Base");
    QString Serial = QStringLiteral("HF000001");

private:
    void handleBusCommand(const tduomenys &command);
    QList<Reach *> addressed();
    tduomenys reply(uint8_t code) const;
    void emitReport(tduomenys report);
    void emitStatus();
    uint8_t statusByte() const;
    void goBusy(int ms, QList<tduomenys> held);

    QList<Reach> m_modules;
    BaseFaults m_faults;
    QList<tduomenys> m_received;
    bool m_commonAddress = false;
    uint64_t m_address = 0;
    bool m_busy = false;
    int m_cardToggle = 0;
    int m_writes = 0;
    QTimer m_busyTimer;
    QList<tduomenys> m_held; // answers waiting for the busy spell to end
    QList<int> m_nextSpells; // busy spells that follow this one after a free moment
};
