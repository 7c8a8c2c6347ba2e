// The module's reports through the hidapi backend, with a stand-in for the hidapi calls: a write
// is report ID 0 and the 64-byte frame (65 bytes), a read is the 64 data bytes with no report ID.
#include "HidApiCalls.h"
#include "ModuleOverUsb.h"
#include "PumpedWait.h"
#include "TRZ4M.h"
#include "SignalWait.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QMutex>
#include <QThread>
#include <gtest/gtest.h>

namespace {

struct StandIn {
    QMutex lock;
    QList<QByteArray> written;
    QByteArray toRead;   // handed out once by the next read
} g_hid;

hid_device *const kHandle = reinterpret_cast<hid_device *>(0x1);
wchar_t g_product[] = L"RZ4M v6.05";
wchar_t g_serial[] = L"SN1";
char g_path[] = "/dev/hidraw-stand-in";

int Init() { return 0; }
hid_device_info *Enumerate(unsigned short, unsigned short)
{
    auto *info = new hid_device_info{};
    info->path = g_path;
    info->vendor_id = TRZ4M::VendorID;
    info->product_id = TRZ4M::ProductID;
    info->product_string = g_product;
    info->serial_number = g_serial;
    return info;
}
void FreeEnumeration(hid_device_info *info) { delete info; }
hid_device *OpenPath(const char *) { return kHandle; }
int Write(hid_device *, const unsigned char *data, size_t length)
{
    QMutexLocker hold(&g_hid.lock);
    g_hid.written << QByteArray(reinterpret_cast<const char *>(data), qsizetype(length));
    return int(length);
}
int ReadTimeout(hid_device *, unsigned char *data, size_t length, int ms)
{
    {
        QMutexLocker hold(&g_hid.lock);
        if (!g_hid.toRead.isEmpty()) {
            const int n = int(std::min<size_t>(length, size_t(g_hid.toRead.size())));
            memcpy(data, g_hid.toRead.constData(), size_t(n));
            g_hid.toRead.clear();
            return n;
        }
    }
    QThread::msleep(std::min(ms, 5));
    return 0;
}
void Close(hid_device *) {}

TEST(HidApiFraming, WriteCarriesReportIdZeroAndReadCarriesNone)
{
    HidApi() = HidApiCalls{Init, Enumerate, FreeEnumeration, OpenPath, Write, ReadTimeout, Close};
    TRZ4M rz{ModuleOverUsb()};
    ASSERT_TRUE(WaitForSignal(rz, &TRZ4M::connectedChanged, [&rz] { return rz.isConnected(); }, 3000));

    // A module frame as hidapi reads it: d[0] = 0x20 first, status d[2] = busy + password.
    QByteArray frame(64, 0);
    frame[0] = 0x20;
    frame[2] = char(0x90);
    {
        QMutexLocker hold(&g_hid.lock);
        g_hid.toRead = frame;
    }
    ASSERT_TRUE(WaitForSignal(rz, &TRZ4M::passwordRequiredChanged, [&rz] { return rz.passwordRequired(); }, 3000));
    EXPECT_TRUE(rz.isBusy());

    // The module leaves busy: the command goes out at once.
    frame[2] = 0x00;
    {
        QMutexLocker hold(&g_hid.lock);
        g_hid.toRead = frame;
    }
    ASSERT_TRUE(WaitForSignal(rz, &TRZ4M::busyChanged, [&rz] { return !rz.isBusy(); }, 3000));
    rz.GetFNandNN(0x21, 0x05);
    QMutexLocker hold(&g_hid.lock);
    ASSERT_EQ(g_hid.written.size(), 1);
    const QByteArray &w = g_hid.written[0];
    ASSERT_EQ(w.size(), 65);
    EXPECT_EQ(w[0], 0);                    // report ID
    EXPECT_EQ(quint8(w[1]), 0x10);         // bus command frame from byte 1 on
    EXPECT_EQ(quint8(w[3]), 0x38);
    EXPECT_EQ(quint8(w[4]), 0x21);
    EXPECT_EQ(quint8(w[5]), 0x05);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
