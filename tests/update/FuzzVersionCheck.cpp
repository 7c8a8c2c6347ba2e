// Fuzz target: arbitrary text as Updates.txt, with and without a module.
#include "CarList.h"
#include "VersionCheck.h"
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto lines = SplitTextLines(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    CompareUpdateVersions(lines, LoaderVersionNumber, std::nullopt);
    CompareUpdateVersions(lines, LoaderVersionNumber, size > 0 ? int(data[0]) * 7 : 605);
    return 0;
}
