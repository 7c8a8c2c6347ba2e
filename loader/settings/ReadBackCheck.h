#pragma once
// After a write the module is read again: does it hold what was written? The window and
// rz4m-tool judge the reading with this one comparison.
#include "FnMap.h"

#include <QList>
#include <array>
#include <optional>

// What a write-all sent: the map entries it wrote, the PIN when it was sent, and whether the
// end mark (function 0x11 := 1) followed.
struct WrittenSettings {
    TFnMap Map;
    std::optional<std::array<uint8_t, 4>> Pin;
    bool EndMark = false;
};

class ReadBackCheck {
public:
    static constexpr uint8_t EndMarkFn = 0x11;

    struct Difference {
        uint8_t Fn = 0;     // 0 for the PIN
        bool Pin = false;
        uint8_t Wanted = 0; // not set for the PIN: its digits are never shown
        std::optional<uint8_t> Held; // nothing: the module does not have the function
        bool operator==(const Difference &) const = default;
    };

    ReadBackCheck(const WrittenSettings &written, const TFnMap &reading);

    // Settings compared: each function written once, the PIN as one.
    int Compared = 0;
    QList<Difference> Differences;
    bool Passed() const { return Differences.isEmpty(); }
};
