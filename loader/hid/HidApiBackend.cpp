// hidapi backend: enumeration, open by path, one reader thread per open device.
// Device changes come from a udev monitor on Linux, otherwise from a 1 s rescan.
#include "HidApiCalls.h"
#include "HidBackend.h"
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cerrno>
#include <cstring>
#ifdef RZ4M_HAVE_UDEV
#include <libudev.h>
#endif
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

// A single function-static table, filled with hidapi's functions on the first call. Callers get a
// reference, so any entry written into it changes every later call.
HidApiCalls &HidApi()
{
    static HidApiCalls calls{hid_init, hid_enumerate, hid_free_enumeration, hid_open_path,
                             hid_write, hid_read_timeout, hid_close};
    return calls;
}

namespace {

QString FromWide(const wchar_t *text)
{
    return text ? QString::fromWCharArray(text) : QString();
}

// Runs init once, on first use, and keeps the result. After a failed init, Scan returns an empty
// list and Open fails, with no retry.
bool HidApiReady()
{
    static const bool ready = HidApi().init() == 0;
    return ready;
}

class HidApiDevice : public HidDevice {
public:
    HidApiDevice(const HidDeviceInfo &info, hid_device *handle) : HidDevice(info), m_handle(handle)
    {
        // The reader starts at once, but it hands reports over through queued calls that run in
        // this object's thread. So connections made right after construction still get the first
        // report.
        m_reader = QThread::create([this] { ReadLoop(); });
        m_reader->start();
    }
    ~HidApiDevice() override { Close(); }

    bool WriteReport(const QByteArray &report) override
    {
        if (!m_handle)
            return false;
        // hidapi returns -1 on failure and the byte count otherwise. As hidapi requires, report
        // must begin with the report number.
        return HidApi().write(m_handle, reinterpret_cast<const unsigned char *>(report.constData()),
                         size_t(report.size())) >= 0;
    }

protected:
    void Close() override
    {
        if (m_reader) {
            // Order matters: raise the flag, join the reader (it sees the flag within one 100 ms
            // read timeout), and only then close the handle the reader uses. A second call finds
            // both null and does nothing.
            m_stop = true;
            m_reader->wait();
            delete m_reader;
            m_reader = nullptr;
        }
        if (m_handle) {
            HidApi().close(m_handle);
            m_handle = nullptr;
        }
    }

private:
    // Blocks on input reports and hands each one to the main thread; nothing else.
    void ReadLoop()
    {
        unsigned char buffer[256];
        while (!m_stop) {
            // The 100 ms timeout bounds how long a stop request waits. A zero return means no
            // report, and the loop goes round again.
            const int n = HidApi().read_timeout(m_handle, buffer, sizeof buffer, 100);
            if (n < 0) {
                QMetaObject::invokeMethod(this, [this] { emit ReadFailed(); }, Qt::QueuedConnection);
                // After an error the reader emits ReadFailed once and ends, so no further reports
                // come from this device.
                return;
            }
            if (n > 0) {
                // The bytes are copied out because the next read reuses the buffer.
                const QByteArray data(reinterpret_cast<const char *>(buffer), n);
                QMetaObject::invokeMethod(this, [this, data] { emit InputReport(data); },
                                          Qt::QueuedConnection);
            }
        }
    }

    hid_device *m_handle = nullptr;
    QThread *m_reader = nullptr;
    // Atomic because Close sets it on the main thread while the reader polls it.
    std::atomic<bool> m_stop{false};
};

class HidApiBackend : public HidBackend {
public:
    ~HidApiBackend() override
    {
#ifdef RZ4M_HAVE_UDEV
        // The notifier goes first, as it watches the monitor's descriptor.
        delete m_notifier;
        if (m_monitor)
            udev_monitor_unref(m_monitor);
        if (m_udev)
            udev_unref(m_udev);
#endif
    }

    QList<HidDeviceInfo> Scan() override
    {
        QList<HidDeviceInfo> list;
        if (!HidApiReady())
            return list;
        // Zero vendor and product IDs list every HID device.
        hid_device_info *all = HidApi().enumerate(0, 0);
        for (hid_device_info *d = all; d; d = d->next) {
            HidDeviceInfo info;
            info.Path = QString::fromLocal8Bit(d->path);
            info.VendorID = d->vendor_id;
            info.ProductID = d->product_id;
            info.Release = d->release_number;
            info.ProductName = FromWide(d->product_string);
            info.SerialNumber = FromWide(d->serial_number);
            if (!list.contains(info))   // one entry per path, also for devices with several interfaces
                list.append(info);
        }
        HidApi().free_enumeration(all);
        return list;
    }

    HidDevice *Open(const HidDeviceInfo &info, QString *error) override
    {
        if (!HidApiReady()) {
            *error = QStringLiteral("the HID library could not be initialised");
            return nullptr;
        }
        const QByteArray path = info.Path.toLocal8Bit();
        hid_device *handle = HidApi().open_path(path.constData());
        if (!handle) {
#ifdef Q_OS_UNIX
            // The access check only picks the message. EACCES reads as a permission problem,
            // anything else as a plain open failure.
            if (access(path.constData(), R_OK | W_OK) != 0 && errno == EACCES)
                *error = QStringLiteral("permission denied");
            else
#endif
                *error = QStringLiteral("the device could not be opened");
            return nullptr;
        }
        // The caller owns the new device, and HidController::CheckOut parents it to the
        // controller.
        return new HidApiDevice(info, handle);
    }

    void StartWatching(HidController *controller) override
    {
        m_controller = controller;
#ifdef RZ4M_HAVE_UDEV
        m_udev = udev_new();
        if (m_udev)
            m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
        // If any step of the udev set-up fails, control falls through to the 1 s polling timer
        // below.
        if (m_monitor && udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "hidraw", nullptr) >= 0
            && udev_monitor_enable_receiving(m_monitor) >= 0) {
            m_notifier = new QSocketNotifier(udev_monitor_get_fd(m_monitor), QSocketNotifier::Read);
            QObject::connect(m_notifier, &QSocketNotifier::activated, controller, [this] {
                // All pending events are read and dropped, so the notifier does not fire again for
                // them. The scan finds what changed.
                while (udev_device *dev = udev_monitor_receive_device(m_monitor))
                    udev_device_unref(dev);
                // Several events come per plug; one scan after they settle.
                QTimer::singleShot(50, m_controller, &HidController::Rescan);
            });
            return;
        }
#endif
        auto *timer = new QTimer(controller);
        QObject::connect(timer, &QTimer::timeout, controller, &HidController::Rescan);
        timer->start(1000);
    }

private:
    QPointer<HidController> m_controller;
#ifdef RZ4M_HAVE_UDEV
    udev *m_udev = nullptr;
    udev_monitor *m_monitor = nullptr;
    QSocketNotifier *m_notifier = nullptr;
#endif
};

} // namespace

std::unique_ptr<HidBackend> MakeHidApiBackend()
{
    return std::make_unique<HidApiBackend>();
}
