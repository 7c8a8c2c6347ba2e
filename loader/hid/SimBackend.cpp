// Simulated backend: the devices are VirtualHidDevice objects on the process-wide SimBus.
#include "HidBackend.h"
#include "VirtualHid.h"
#include <QPointer>

SimBus &SimBus::Instance()
{
    static SimBus *bus = new SimBus;   // lives for the whole process
    return *bus;
}

void SimBus::Plug(VirtualHidDevice *device)
{
    if (!device || m_devices.contains(device))
        return;
    device->m_path = QStringLiteral("sim:%1").arg(m_nextId++);
    device->m_plugged = true;
    m_devices.append(device);
    connect(device, &QObject::destroyed, this, [this, device] {
        if (m_devices.removeOne(device))
            emit Changed();
    });
    emit Changed();
}

void SimBus::Unplug(VirtualHidDevice *device)
{
    if (!device || !m_devices.removeOne(device))
        return;
    disconnect(device, &QObject::destroyed, this, nullptr);
    device->m_plugged = false;
    if (device->m_open) {
        device->m_open = false;
        device->Closed();
    }
    emit Changed();
}

VirtualHidDevice *SimBus::DeviceAt(const QString &path) const
{
    for (VirtualHidDevice *device : m_devices)
        if (device->m_path == path)
            return device;
    return nullptr;
}

class SimBackend : public HidBackend {
public:
    QList<HidDeviceInfo> Scan() override
    {
        QList<HidDeviceInfo> list;
        for (VirtualHidDevice *device : SimBus::Instance().Devices()) {
            HidDeviceInfo info = device->Identity();
            info.Path = device->m_path;
            list.append(info);
        }
        return list;
    }

    HidDevice *Open(const HidDeviceInfo &info, QString *error) override;

    void StartWatching(HidController *controller) override
    {
        // Queued: a device may unplug itself inside a host's write.
        QObject::connect(&SimBus::Instance(), &SimBus::Changed, controller, &HidController::Rescan,
                         Qt::QueuedConnection);
    }
};

namespace {
class SimHidDevice : public HidDevice {
public:
    SimHidDevice(const HidDeviceInfo &info, VirtualHidDevice *device) : HidDevice(info), m_device(device)
    {
        // Queued, as a reader thread would hand the reports over.
        connect(device, &VirtualHidDevice::InputReport, this, &HidDevice::InputReport, Qt::QueuedConnection);
    }
    ~SimHidDevice() override { Close(); }

    bool WriteReport(const QByteArray &report) override
    {
        if (!m_device || !m_device->IsPlugged() || !m_device->IsOpen())
            return false;
        m_device->OutputReport(report);
        return true;
    }

protected:
    void Close() override;

private:
    QPointer<VirtualHidDevice> m_device;
};
} // namespace

class SimBackendAccess {
public:
    static void SetOpen(VirtualHidDevice *device, bool open) { device->m_open = open; }
};

void SimHidDevice::Close()
{
    if (!m_device)
        return;
    disconnect(m_device, nullptr, this, nullptr);
    if (m_device->IsOpen()) {
        SimBackendAccess::SetOpen(m_device, false);
        m_device->Closed();
    }
    m_device = nullptr;
}

HidDevice *SimBackend::Open(const HidDeviceInfo &info, QString *error)
{
    VirtualHidDevice *device = SimBus::Instance().DeviceAt(info.Path);
    if (!device) {
        *error = QStringLiteral("the device is gone");
        return nullptr;
    }
    if (device->IsOpen()) {
        *error = QStringLiteral("the device is in use");
        return nullptr;
    }
    if (const QString refusal = device->OpenRefusal(); !refusal.isEmpty()) {
        *error = refusal;
        return nullptr;
    }
    auto *handle = new SimHidDevice(info, device);
    SimBackendAccess::SetOpen(device, true);
    device->Opened();
    return handle;
}

std::unique_ptr<HidBackend> MakeSimBackend()
{
    return std::make_unique<SimBackend>();
}
