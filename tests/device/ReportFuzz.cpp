// Fuzz target: any sequence of input reports and template records through TRZ4M's report
// processing, every event handled.
#include "EventLog.h"
#include "HidTransport.h"
#include <QCoreApplication>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "device_report_fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static bool backend = (HidController::useSimulatedBackend(), true);
    (void)backend;
    static TRZ4M rz{new HidTransport(TRZ4M::VendorID, TRZ4M::ProductID)};
    static EventLog log(rz);
    log.Events.clear();

    // Each report: a length byte, then that many bytes (up to 80).
    size_t pos = 0;
    while (pos < size) {
        const size_t length = std::min<size_t>(data[pos] % 81, size - pos - 1);
        const QByteArray report(reinterpret_cast<const char *>(data + pos + 1), qsizetype(length));
        pos += 1 + length;
        if (report.size() > 0 && report[0] == 'R')
            rz.ReplayMessage(StringToBytes(report.mid(1)));
        else
            rz.ProcessReport(report);
    }
    return 0;
}
