/*
 * Keeps the list of HID devices present and hands out opened ones, each path held by at most one
 * controller in the process. A backend, real or simulated, answers scans and opens and triggers
 * Rescan on changes, and Rescan compares its result with the known list. CheckOut registers the
 * path and watches for a read failure, which drops the device from the list so that the next scan
 * offers it again. CheckIn releases both the path and the device.
 */
#include "HidController.h"
#include "HidBackend.h"
#include "Logging.h"
#include <QTimer>

namespace {
// Read only when a controller is constructed, so switching it later leaves existing controllers on
// their backend.
bool g_simulated = false;
// Check-out is exclusive within the process, whichever controller asks.
QSet<QString> &CheckedOutPaths()
{
    static QSet<QString> paths;
    return paths;
}
} // namespace

void HidController::useSimulatedBackend(bool on) { g_simulated = on; }
bool HidController::usesSimulatedBackend() { return g_simulated; }

HidController::HidController(QObject *parent)
    : QObject(parent), m_backend(g_simulated ? MakeSimBackend() : MakeHidApiBackend())
{
    m_backend->StartWatching(this);
    // Queued, so the first scan runs after the constructor returns, and its DeviceChange reaches
    // handlers connected in the meantime.
    QTimer::singleShot(0, this, &HidController::Rescan);
}

HidController::~HidController()
{
    // A copy is walked because CheckIn removes entries from m_checkedOut.
    const auto devices = m_checkedOut;
    for (HidDevice *device : devices)
        CheckIn(device);
}

void HidController::Enumerate(const std::function<bool(const HidDeviceInfo &)> &callback)
{
    const auto devices = m_devices;
    for (const HidDeviceInfo &info : devices)
        if (!callback(info))
            break;
}

HidDevice *HidController::CheckOut(const HidDeviceInfo &info)
{
    // A path held by any controller gives nullptr, with no warning.
    if (CheckedOutPaths().contains(info.Path))
        return nullptr;
    QString error;
    HidDevice *device = m_backend->Open(info, &error);
    if (!device) {
        // The warning is given once per path until an open of that path succeeds.
        if (!m_warnedPaths.contains(info.Path)) {
            m_warnedPaths.insert(info.Path);
            QString text = QStringLiteral("Cannot open HID device %1 (%2:%3, \"%4\"): %5")
                               .arg(info.Path)
                               .arg(info.VendorID, 4, 16, QLatin1Char('0'))
                               .arg(info.ProductID, 4, 16, QLatin1Char('0'))
                               .arg(info.ProductName, error);
            if (info.VendorID == RZ4M_VENDOR_ID)
                text += QStringLiteral(". It shows as \"No Module\". Using it without root needs the udev rule %1 "
                                       "(see README): install it, then plug the device in again.")
                            .arg(QLatin1String(RZ4M_UDEV_RULE));
            qCWarning(lcHid).noquote() << text;
            emit LogMessage(text);
        }
        return nullptr;
    }
    m_warnedPaths.remove(info.Path);
    device->setParent(this);
    CheckedOutPaths().insert(info.Path);
    m_checkedOut.append(device);
    connect(device, &HidDevice::ReadFailed, this, [this, device] { onDeviceReadFailed(device); });
    return device;
}

void HidController::CheckIn(HidDevice *device)
{
    if (!device || !m_checkedOut.removeOne(device))
        return;
    CheckedOutPaths().remove(device->Info().Path);
    // Signals are cut before Close, so a read failure during shutdown does not reach
    // onDeviceReadFailed.
    device->disconnect();
    device->Close();
    device->deleteLater();
}

void HidController::onDeviceReadFailed(HidDevice *device)
{
    // A reader that fails means the device is gone for us; forget it so that a device still
    // present shows up as new at the next scan and can be taken up again.
    const HidDeviceInfo info = device->Info();
    // A device that Rescan already dropped gives no second DeviceUnplug.
    if (!m_devices.removeOne(info))
        return;
    emit DeviceUnplug(info);
    QTimer::singleShot(0, this, &HidController::Rescan);
}

void HidController::Rescan()
{
    // Example: if A and B are known and the scan finds B and C, DeviceUnplug(A) is emitted, C is
    // appended, and DeviceChange is emitted once. Additions have no signal of their own.
    const QList<HidDeviceInfo> now = m_backend->Scan();
    bool changed = false;
    const auto known = m_devices;
    for (const HidDeviceInfo &info : known) {
        if (!now.contains(info)) {
            m_devices.removeOne(info);
            changed = true;
            emit DeviceUnplug(info);
        }
    }
    for (const HidDeviceInfo &info : now) {
        if (!m_devices.contains(info)) {
            m_devices.append(info);
            changed = true;
        }
    }
    if (changed)
        emit DeviceChange();
}
