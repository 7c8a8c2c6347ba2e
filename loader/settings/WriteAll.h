#pragma once
#include "LinkFailure.h"
// Writes a write plan: the backup first, then the FN57 pre-step, the defaults, the PIN, the car
// step, the map and the end mark, and a new reading that the check compares with the plan.
#include "ReadBackCheck.h"
#include "SettingsParts.h"
#include "WritePlan.h"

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
    // nothing is sent at all but the short commands: the device records the rest.
    TWriteAll(TParameterTrees &trees, ModuleLinks &links, Dialogs &dialogs, TWriteSafety &safety,
              WriteAllWindow &window, CarWriteStep &car, const TemplateCapture &capture,
              QObject *parent = nullptr);

    // The plan of "Save": the trees (the module's reading with the person's edits, or a template
    // loaded), the car page's choice and the PIN field, for the module in use.
    WritePlan SavePlan();
    // The plan of "Set default".
    WritePlan DefaultsPlan();
    // The serial of the module in use; empty without one.
    QString ActiveSerial() const;
    // The link in use sends the end mark after the map (direct, not through the base).
    bool EndMarkFollows() const;

    // The write-all of "Save" (fromDefaults false) or of "Set default", without a change list:
    // builds the plan and writes it. Template saving calls it while the device captures.
    void WriteAll(bool fromDefaults);
    // Writes plan. True when everything was sent (the check then follows with the reading).
    bool Write(WritePlan plan);
    // One SetFN_NN per function 0x10..0xFE of map over the active link. Stops with false at the
    // first value the module did not take, when the base stayed busy, or when the link went.
    bool WriteMapToModule(const TFnMap &map);
    // Of the last WriteMapToModule: the settings it was to send, and those whose send completed.
    int SettingsToWrite = 0;
    int SettingsWritten = 0;
    // The message number of why it stopped short; 0 when it did not.
    int WriteFailure = 0;
    // The step it stopped at and what happened there; What::None when it did not.
    LinkFailure WriteFailureCause;
    // "Set default": asks (No is the default answer), then writes its plan.
    void RestoreDefaults();
    // "Write only the settings that change": a write then sends the plan's changes and the end
    // mark only (a template's capture and "Set default" still everything). Off by default.
    void SetChangedOnly(bool on) { changedOnly_ = on; }
    bool ChangedOnly() const { return changedOnly_; }
    // Its key in Settings.ini, "1" for on.
    static bool ChangedOnlySetting();
    static bool StoreChangedOnlySetting(bool on, QString *error = nullptr);

    // SetPIN on the active link; nothing without one.
    void SetPINOnLink(uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4);

    QTimer TimeOutTimer; // base busy limit while writing, 1000 ms

    // The plan the last write sent, as sent (its PIN left out when it was not confirmed).
    WritePlan LastPlan;

signals:
    // A write sent everything and starts the reading that checks it against LastPlan.
    void writtenForCheck();
    // How far the write is, for the progress box: "FN24, 31 of 86".
    void progressShown(const QString &text);
    // A write to the module begins (its backup is made) and ends: for the job history. Neither
    // while capturing a template. cutShort: the module went or stopped taking values.
    void writeStarted(const WritePlan &plan);
    void writeEnded(const WritePlan &plan, bool cutShort);

private:
    struct SendOutcome {
        bool written = true;
        bool cutShort = false;
        bool endMarkLost = false;
        std::optional<PinDigits> pinSent;
    };
    // The plan is still for the plugged module, and its settings are backed up.
    bool mayStart(const WritePlan &plan);
    // Locks the window, shows progress and settles the edits; the map to send.
    TFnMap beginWrite(WritePlan &plan, bool capturing);
    // Defaults, pre-step, PIN, car, the map and the end mark, as the plan has them.
    SendOutcome sendPlan(WritePlan &plan, const TFnMap &toSend, ModuleLink *link, bool capturing);
    void reportCutShort(const WritePlan &plan);
    // Decides the PIN at sending: an invalid field is said so, a typed PIN asked for. The
    // digits to send, if any.
    std::optional<PinDigits> confirmPin(const WritePlan &plan);
    // The pre-step and the end mark, on a link that sends them; false when the module did not
    // take it (WriteFailureCause says why). sent: the link sends an end mark.
    bool sendFn57PreStep();
    bool sendWriteEndMark(bool &sent);
    void sendCarStep(const WritePlan &plan);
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
    bool changedOnly_ = false;
};
