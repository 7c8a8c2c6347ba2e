// Fuzz target: arbitrary bytes as a car list file.
#include "CarList.h"
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    TCanDataArr list;
    ParseCarList(SplitTextLines(QByteArray("x;NR.;Model;Year;Group/Subgroup;FN57\n") + text), list);
    ParseCarList(SplitTextLines(text), list);
    return 0;
}
