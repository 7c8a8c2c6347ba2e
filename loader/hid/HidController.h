#pragma once
// The HID platform layer: enumeration with exclusive check-out, device-change and unplug
// notifications, a reader per open device that hands whole input reports to the main thread,
// a blocking write of an output report, product and serial-number strings.
//
// Two backends, chosen once per process before the first controller is created:
// hidapi (real USB) and the simulated bus of VirtualHid.h (virtual devices in-process).
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>

struct HidDeviceInfo {
    QString Path;          // identifies the device while it stays plugged in
    quint16 VendorID = 0;
    quint16 ProductID = 0;
    quint16 Release = 0;
    QString ProductName;
    QString SerialNumber;
    // Same device: a path reused by another device at once counts as a change.
    bool operator==(const HidDeviceInfo &o) const
    {
        return Path == o.Path && VendorID == o.VendorID && ProductID == o.ProductID && SerialNumber == o.SerialNumber;
    }
};

class HidBackend;

// A checked-out device. Owned by its controller; gone after CheckIn.
class HidDevice : public QObject {
    Q_OBJECT
public:
    const HidDeviceInfo &Info() const { return m_info; }
    // Blocking write of one output report; byte 0 is the report ID. False when the write failed.
    virtual bool WriteReport(const QByteArray &report) = 0;

signals:
    // One whole input report without its report ID, always delivered on the main thread.
    void InputReport(const QByteArray &data);
    // The reader failed: the device is gone or no longer usable.
    void ReadFailed();

protected:
    friend class HidController;
    explicit HidDevice(const HidDeviceInfo &info) : m_info(info) {}
    // Stops the reader and releases the device; no signal comes after it.
    virtual void Close() = 0;
    HidDeviceInfo m_info;
};

class HidController : public QObject {
    Q_OBJECT
public:
    // Process-wide choice; call before any controller exists (RZ4M --simulate, rz4m-tool --simulate, tests).
    static void useSimulatedBackend(bool on = true);
    static bool usesSimulatedBackend();

    // Schedules the first scan for when the event loop runs.
    explicit HidController(QObject *parent = nullptr);
    ~HidController() override;

    // Calls back once per known device, in enumeration order, while the callback returns true.
    void Enumerate(const std::function<bool(const HidDeviceInfo &)> &callback);
    QList<HidDeviceInfo> Devices() const { return m_devices; }

    // Exclusive use of a device by this process; nullptr when it is in use, gone or cannot be
    // opened (the reason goes to LogMessage and standard error).
    HidDevice *CheckOut(const HidDeviceInfo &info);
    // Ends the use; the device object is deleted later, so it may be called from its own signals.
    void CheckIn(HidDevice *device);

    // Compares the system's devices with the known list: DeviceUnplug for each one gone,
    // then DeviceChange when anything changed. Normally driven by the platform's notifications.
    void Rescan();

signals:
    void DeviceChange();
    void DeviceUnplug(const HidDeviceInfo &info);
    void LogMessage(const QString &text);

private:
    void onDeviceReadFailed(HidDevice *device);

    std::unique_ptr<HidBackend> m_backend;
    QList<HidDeviceInfo> m_devices;
    QList<HidDevice *> m_checkedOut;
    QSet<QString> m_warnedPaths;
};

// The udev rule that gives the person at the seat access to our devices; named in the
// message shown when a device of ours cannot be opened.
inline constexpr const char *RZ4M_UDEV_RULE = "70-rz4m.rules";
inline constexpr quint16 RZ4M_VENDOR_ID = 0x3A6E;
