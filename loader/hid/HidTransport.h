#pragma once
// Reports over USB HID: finds a device by vendor and product ID on a HidController (hidapi or the
// simulated bus, as the process chose), checks it out and gives it back when it goes.
#include "HidController.h"
#include "ReportTransport.h"

class HidTransport : public ReportTransport {
    Q_OBJECT
public:
    // What a device change means while a device is in use.
    enum class WhileInUse {
        // Nothing: another device is taken up only once this one is gone.
        KeepIt,
        // Look again: the device in use says Opened once more, another one takes over.
        FollowEveryChange,
    };

    HidTransport(quint16 vendorId, quint16 productId, WhileInUse whileInUse = WhileInUse::KeepIt,
                 QObject *parent = nullptr);
    ~HidTransport() override;

    void Open() override;
    bool WriteReport(const QByteArray &report) override;

    // Created by Open().
    HidController *Controller() const { return m_controller; }

private:
    bool Matches(const HidDeviceInfo &info) const { return info.VendorID == m_vendorId && info.ProductID == m_productId; }
    void DeviceChanged();
    void DeviceUnplugged(const HidDeviceInfo &info);
    void Take(const HidDeviceInfo &info);
    void Release();

    const quint16 m_vendorId;
    const quint16 m_productId;
    const WhileInUse m_whileInUse;
    HidController *m_controller = nullptr;
    HidDevice *m_device = nullptr;
};
