#pragma once
// "Save" and "Set default": the PIN, the trees and the car choice into the map, the map to the
// module, the end mark, and a new reading.
#include "SettingsLink.h"

#include <QObject>
#include <QTimer>
#include <array>
#include <optional>

class Dialogs;
class ModuleLinks;
class TParameterTrees;
class TWriteSafety;

class TWriteAll : public QObject {
    Q_OBJECT
public:
    // Nothing is sent before safety has backed up the module's settings.
    TWriteAll(TParameterTrees &trees, TSettingsHooks &hooks, ModuleLinks &links, Dialogs &dialogs,
              TWriteSafety &safety, QObject *parent = nullptr);

    // The bottom "Save" button calls WriteAll(false) after clearing the base's diagnostic list;
    // template saving calls it while the device captures.
    void WriteAll(bool fromDefaults);
    // One SetFN_NN per map function 0x10..0xFE over the active link; false when the base stayed
    // busy or the link went away.
    bool WriteMapToModule();
    // Of the last WriteMapToModule: the settings it was to send, and those whose send completed.
    int SettingsToWrite = 0;
    int SettingsWritten = 0;
    // "Set default"
    void RestoreDefaults();
    // SetPIN on the active link; nothing without one.
    void SetPINOnLink(uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4);

    QTimer TimeOutTimer; // base busy limit while writing, 1000 ms

private:
    // The digits sent, if any.
    std::optional<std::array<uint8_t, 4>> sendPin();
    // The pre-step and the end mark, on a link that sends them.
    void sendFn57PreStep();
    void sendWriteEndMark();

    TParameterTrees &trees_;
    TSettingsHooks &hooks_;
    ModuleLinks &links_;
    Dialogs &dialogs_;
    TWriteSafety &safety_;
};
