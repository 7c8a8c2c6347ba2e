// Fuzz target: arbitrary bytes as a car list file; the fast reading must agree with the plain one.
#include "CarList.h"
#include "ReferenceCarList.h"
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {
void check(const QByteArray &text)
{
    TCanDataArr fast, reference;
    CarListLoadStats fastStats, referenceStats;
    const bool fastLoaded = ParseCarList(text, fast, &fastStats);
    const bool referenceLoaded = ReferenceParseCarList(text, reference, &referenceStats);
    if (fastLoaded != referenceLoaded || fastStats.itemsDropped != referenceStats.itemsDropped
        || DumpCarList(fast) != DumpCarList(reference)) {
        std::fprintf(stderr, "car list readings differ\n");
        std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    check(QByteArray("x;NR.;Model;Year;Group/Subgroup;FN57\n") + text);
    check(text);
    return 0;
}
