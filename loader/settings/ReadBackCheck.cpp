#include "ReadBackCheck.h"
#include "WritePreview.h"

#include <map>

ReadBackCheck::ReadBackCheck(const WrittenSettings &written, const TFnMap &reading)
{
    // A function written twice keeps the later value.
    std::map<uint8_t, uint8_t> wanted;
    for (const TFnMapEntry &e : written.Map.Entries)
        if (WrittenFromMap(e.Fn))
            wanted[e.Fn] = e.Value;
    // The end mark comes after the map: the module then holds 1, whatever the map said.
    if (written.EndMark && wanted.count(EndMarkFn))
        wanted[EndMarkFn] = 1;
    for (const auto &[fn, value] : wanted) {
        ++Compared;
        const int i = reading.find(fn);
        const std::optional<uint8_t> held = i >= 0 ? std::optional<uint8_t>(reading[i].Value) : std::nullopt;
        if (held != value)
            Differences << Difference{fn, false, value, held};
    }
    if (written.Pin) {
        ++Compared;
        bool same = true;
        for (int k = 0; k < 4; ++k) {
            const int i = reading.find(uint8_t(k + 1));
            same = same && i >= 0 && reading[i].Value == (*written.Pin)[size_t(k)];
        }
        if (!same)
            Differences << Difference{0, true, 0, std::nullopt};
    }
}
