#include "HidTransport.h"

HidTransport::HidTransport(quint16 vendorId, quint16 productId, WhileInUse whileInUse, QObject *parent)
    : ReportTransport(parent), m_vendorId(vendorId), m_productId(productId), m_whileInUse(whileInUse)
{
}

HidTransport::~HidTransport()
{
    Release();
}

void HidTransport::Open()
{
    if (m_controller)
        return;
    m_controller = new HidController(this);
    connect(m_controller, &HidController::DeviceChange, this, &HidTransport::DeviceChanged);
    connect(m_controller, &HidController::DeviceUnplug, this, &HidTransport::DeviceUnplugged);
}

bool HidTransport::WriteReport(const QByteArray &report)
{
    return m_device && m_device->WriteReport(report);
}

void HidTransport::DeviceChanged()
{
    if (m_device && m_whileInUse == WhileInUse::KeepIt)
        return;
    m_controller->Enumerate([this](const HidDeviceInfo &info) {
        if (Matches(info))
            Take(info);
        return true;
    });
}

void HidTransport::Take(const HidDeviceInfo &info)
{
    if (m_device && m_device->Info().Path == info.Path) {
        AnnounceOpened(info.ProductName, info.SerialNumber);
        return;
    }
    HidDevice *device = m_controller->CheckOut(info);
    if (!device)
        return;
    // A second matching device takes over; the first goes back so that it can be found again.
    Release();
    m_device = device;
    connect(device, &HidDevice::InputReport, this, &ReportTransport::InputReport);
    AnnounceOpened(info.ProductName, info.SerialNumber);
}

void HidTransport::DeviceUnplugged(const HidDeviceInfo &info)
{
    // Any matching device that goes counts, even one not in use: the one left is taken up again
    // at the change that follows.
    if (!Matches(info))
        return;
    AnnounceUnplugged();
    Release();
}

void HidTransport::Release()
{
    if (!m_device)
        return;
    HidDevice *device = std::exchange(m_device, nullptr);
    disconnect(device, nullptr, this, nullptr);
    m_controller->CheckIn(device);
}
