#pragma once
#include "LinkFailure.h"
// "Save" and "Set default": the PIN, the trees and the car choice into the map, the map to the
// module, the end mark, and a new reading.
#include "ReadBackCheck.h"
#include "SettingsParts.h"

#include <QObject>
#include <QTimer>
#include <array>
#include <optional>

class Dialogs;
class ModuleLink;
class ModuleLinks;
class TParameterTrees;
class TWriteSafety;

class TWriteAll : public QObject {
    Q_OBJECT
public:
    // Nothing is sent before safety has backed up the module's settings. While capture captures,
    // nothing is sent at all: the device records the commands.
    TWriteAll(TParameterTrees &trees, ModuleLinks &links, Dialogs &dialogs, TWriteSafety &safety,
              WriteAllWindow &window, CarWriteStep &car, const TemplateCapture &capture,
              QObject *parent = nullptr);

    // The bottom "Save" button calls WriteAll(false) after clearing the base's diagnostic list;
    // template saving calls it while the device captures.
    void WriteAll(bool fromDefaults);
    // One SetFN_NN per map function 0x10..0xFE over the active link. Stops with an error box and
    // false at the first value the module did not take, when the base stayed busy, or when the
    // link went.
    bool WriteMapToModule();
    // Of the last WriteMapToModule: the settings it was to send, and those whose send completed.
    int SettingsToWrite = 0;
    int SettingsWritten = 0;
    // The message number of why it stopped short; 0 when it did not.
    int WriteFailure = 0;
    // The step it stopped at and what happened there; What::None when it did not.
    LinkFailure WriteFailureCause;
    // "Set default"
    void RestoreDefaults();
    // SetPIN on the active link; nothing without one.
    void SetPINOnLink(uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4);

    QTimer TimeOutTimer; // base busy limit while writing, 1000 ms

    // The PIN "Save" would send, without asking: the template's, or a typed one other than the
    // module's (sent after the question); nothing when the field is off or invalid.
    std::optional<std::array<uint8_t, 4>> PinToSend() const;
    // What the last write-all of "Save" sent, for the check of the reading that follows it.
    WrittenSettings LastWrite;

signals:
    // A "Save" write-all sent everything and starts the reading that checks it (LastWrite).
    void writtenForCheck();

private:
    // The digits sent, if any.
    std::optional<std::array<uint8_t, 4>> sendPin();
    // The pre-step and the end mark, on a link that sends them; false when the module did not
    // take it (WriteFailureCause says why).
    bool sendFn57PreStep();
    bool sendWriteEndMark();
    void writeAll(bool fromDefaults);
    void restoreDefaults();
    // Why a send of this step failed, from the link (or that it went).
    void noteSendFailure(ModuleLink *link, LinkFailure::Step step, int a = 0, int b = 0);
    // A pause with events running; none while capturing.
    void pause(int ms) const;

    TParameterTrees &trees_;
    ModuleLinks &links_;
    Dialogs &dialogs_;
    TWriteSafety &safety_;
    WriteAllWindow &window_;
    CarWriteStep &car_;
    const TemplateCapture &capture_;
};
