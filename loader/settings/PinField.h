#pragma once
// The PIN field above VT, as one value: what it shows, whether the person can use it, and
// whether "Save PIN to template" may be ticked.
#include <QString>

struct PinField {
    // Digits only, at most four: the module's PIN once its four digits arrived, or what the
    // person typed since (a template's PIN shows here too).
    QString text;
    // The module's PIN arrived; a new reading or a module that goes away disables it again.
    bool enabled = false;
    // "Save PIN to template" may be ticked: stays once a PIN has arrived.
    bool savable = false;

    bool operator==(const PinField &) const = default;
};
