#pragma once
// Virtual HID devices for the simulated backend: a device speaks its protocol from the
// device side; the process-wide bus holds the devices that are plugged in right now.
#include "HidController.h"
#include <QList>
#include <QObject>

class VirtualHidDevice : public QObject {
    Q_OBJECT
public:
    explicit VirtualHidDevice(QObject *parent = nullptr) : QObject(parent) {}
    // Vendor and product IDs, release, product and serial strings; the bus assigns the path.
    virtual HidDeviceInfo Identity() const = 0;
    // The host wrote an output report (byte 0 = report ID). Runs on the main thread, inside the
    // host's blocking write.
    virtual void OutputReport(const QByteArray &report) = 0;
    // Non-empty: opening fails with this reason (as a device without access rights does).
    virtual QString OpenRefusal() const { return QString(); }
    // The host opened or closed the device.
    virtual void Opened() {}
    virtual void Closed() {}
    bool IsOpen() const { return m_open; }
    bool IsPlugged() const { return m_plugged; }
    // For a host that reaches the device by another wire than the bus: opens and closes it as
    // the bus's backend does.
    void OpenDirectly()
    {
        if (!m_open) {
            m_open = true;
            Opened();
        }
    }
    void CloseDirectly()
    {
        if (m_open) {
            m_open = false;
            Closed();
        }
    }

signals:
    // An input report without report ID; the host receives it queued, as from a reader thread.
    void InputReport(const QByteArray &data);

private:
    friend class SimBus;
    friend class SimBackend;
    friend class SimBackendAccess;
    bool m_open = false;
    bool m_plugged = false;
    QString m_path;
};

class SimBus : public QObject {
    Q_OBJECT
public:
    static SimBus &Instance();
    // Plugging and unplugging notify every controller on the simulated backend.
    void Plug(VirtualHidDevice *device);
    void Unplug(VirtualHidDevice *device);
    QList<VirtualHidDevice *> Devices() const { return m_devices; }
    VirtualHidDevice *DeviceAt(const QString &path) const;

signals:
    void Changed();

private:
    SimBus() = default;
    QList<VirtualHidDevice *> m_devices;
    int m_nextId = 1;
};
