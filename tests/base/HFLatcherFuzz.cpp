// Fuzz target: any sequence of input reports through THFLatcher's report processing, with every
// event handled, during and outside a reading. Reports are cut from the input by a length byte.
#include "THFLatcher.h"
#include "HidTransport.h"

#include <QCoreApplication>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "hflatcher_fuzz";
    static char *argv[] = {name, nullptr};
    // The application and the latcher are built once and live across all inputs, so a report's
    // effects can reach later inputs.
    static QCoreApplication *app = [] {
        HidController::useSimulatedBackend();
        return new QCoreApplication(argc, argv);
    }();
    (void)app;
    static THFLatcher *hf = [] {
        auto *h = new THFLatcher(new HidTransport(THFLatcher::VendorId, THFLatcher::ProductId,
                                                         HidTransport::WhileInUse::FollowEveryChange));
        // Every data event must carry exactly 20 bytes; the other handlers only give the events a
        // receiver.
        QObject::connect(h, &THFLatcher::OnData, [](const ByteVector &d) { Q_ASSERT(d.size() == 20); });
        QObject::connect(h, &THFLatcher::OnHFRZ4MFNMap, [](int, int, const ByteVector &) {});
        QObject::connect(h, &THFLatcher::OnWriteProg, [](const ByteVector &) {});
        QObject::connect(h, &THFLatcher::OnReadProgCnt, [](uint16_t) {});
        QObject::connect(h, &THFLatcher::OnCardDataArrived, [](uint64_t, bool) {});
        QObject::connect(h, &THFLatcher::OnInputStateArrived, [](uint8_t, uint8_t, uint8_t, uint8_t, uint8_t, uint8_t) {});
        return h;
    }();

    size_t at = 0;
    // The low bit of the first byte picks whether to run inside a reading. That byte is also read
    // as the first length.
    if (size > 0 && (data[0] & 1))
        hf->StartReading();
    else
        hf->ResetFlags();
    while (at < size) {
        // A length byte gives 0 to 39 bytes, cut short at the input's end. For example, 0x2A (42)
        // takes the next 2 bytes.
        const size_t length = data[at] % 40;
        ++at;
        const size_t take = std::min(length, size - at);
        hf->ProcessReport(ByteVector(data + at, data + at + take));
        at += take;
    }
    hf->ClearDiagnosticLines();
    return 0;
}
