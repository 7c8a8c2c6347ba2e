#pragma once
// What a write is to do, decided once before anything is sent: the module it is for and the
// reading it starts from, the value of every function it sends, the PIN, the car step and where
// it all came from. Every path that writes (Save, Set default, a template, a backup, the settings
// of an interrupted write, rz4m-tool) builds one with BuildWritePlan; the change list shows it,
// TWriteAll sends it and ReadBackCheck compares the module's next reading with it.
#include "FnMap.h"
#include "PinField.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <array>
#include <map>
#include <optional>

using PinDigits = std::array<uint8_t, 4>;

// The car page's choice, as the person left it; what it sends is the plan's to decide.
struct CarChoice {
    enum class Mode { None, Auto, Manual, Current };
    Mode mode = Mode::None;
    // Manual: the chosen program (group, subgroup) and the chosen car's name as the page shows it.
    std::optional<std::pair<uint8_t, uint8_t>> program;
    QString carName;
    // Manual: the FN57 item; Current: the current FN57 item.
    std::optional<int> fn57;
};

// The choice the car page makes by itself after a map arrived: "Current" while the map holds a
// learned car (FN06 other than 255), else "Auto". The tool, which has no car page, takes it.
CarChoice CarChoiceForMap(const TFnMap &map);

struct WritePlan {
    enum class Source { Edits, Template, Backup, Unwritten, Defaults };
    Source source = Source::Edits;
    QString sourceFile;    // Template, Backup, Unwritten: the file
    QDateTime sourceTime;  // Backup, Unwritten: when it was made
    QString sourceSerial;  // Backup, Unwritten: the module the file belongs to (as its name holds it)

    QString serial;  // the module the plan is for
    TFnMap reading;  // its reading the plan starts from

    // The value of every function the write sends: entries with Fn 0x10..0xFE, in map order.
    TFnMap map;
    // "Set default": the module restores its defaults first; what it then holds is its own.
    bool restoresDefaults = false;

    enum class PinStep {
        Keep,        // the module keeps its PIN
        Typed,       // the PIN field holds another PIN, typed: asked for before it is sent
        FromFile,    // the file's PIN (or the field still showing it)
        Invalid,     // the field holds no valid PIN: said so, not sent
        OtherModule, // a backup of another module: its PIN is not written unless asked for
    };
    PinStep pinStep = PinStep::Keep;
    std::optional<PinDigits> pin; // sent: Typed, FromFile
    QString pinText;              // Invalid: the field's text
    std::optional<PinDigits> otherModulePin; // OtherModule: what ticking would write

    enum class CarStep { Keep, Reset, SetCar };
    CarStep car = CarStep::Keep;
    uint8_t group = 0, subgroup = 0; // SetCar
    QString carName;                 // SetCar: as the car page showed it
    bool fn57PreStep = false;        // FN57 := 1 first (Auto)
    // The link in use ends the write with the end mark (function 0x11 := 1): whatever the map
    // sends for it, the module holds 1 after the write, so the change list leaves it out.
    bool endMarkFollows = false;

    // Set by the writer: the end mark (function 0x11 := 1) followed the map.
    bool endMarkSent = false;
    // Set by the writer: only what changes was sent ("Write only the settings that change").
    // The check still compares every function, so a setting not sent must already hold.
    bool changedOnly = false;

    // Where it came from in one word: edits, template, backup, unwritten, defaults.
    QString SourceName() const;
    // Function -> value of what the map sends (a later entry of a function wins).
    std::map<uint8_t, uint8_t> Sends() const;
    // The entries of map that a write sends: all of them, or with changedOnly those of the
    // functions whose value differs from the reading and of those a step before the map may
    // change (the FN57 pre-step, the car reset), whatever their value.
    TFnMap MapToSend() const;
    // Every function the module is to hold after the write: its reading, then the car step's
    // effect (a reset forgets the learned car, SetCar learns the chosen one), the PIN, what the
    // map sends, the end mark. Empty after "Set default": the module's defaults are its own.
    std::map<uint8_t, uint8_t> Expected() const;
    bool Checkable() const { return !restoresDefaults; }
    // The module's learned car (FN06, FN07) in the reading; nothing when it has none.
    std::optional<std::pair<uint8_t, uint8_t>> LearnedCar() const;
};

// Function -> value of what a map sends (a later entry of a function wins).
std::map<uint8_t, uint8_t> SentValues(const TFnMap &map);

// A function whose sent value differs from the one in a reading (nothing: the reading lacks it).
struct ValueChange {
    uint8_t fn = 0;
    std::optional<uint8_t> before;
    uint8_t after = 0;
};
// In function order.
QList<ValueChange> ChangesFrom(const TFnMap &reading, const std::map<uint8_t, uint8_t> &sends);

// The PIN functions 1 to 4 of a map; nothing when it lacks one (or holds 0xFF for one).
std::optional<PinDigits> PinOf(const TFnMap &map);

// What a plan is built from. The trees' paths give the map the trees were filled from and what
// storing them gives now and gave right after: only a difference between the two is an edit, so
// a setting the trees cannot show keeps the source's value.
struct PlanRequest {
    WritePlan::Source source = WritePlan::Source::Edits;
    QString serial;
    QString sourceFile;
    QDateTime sourceTime;
    QString sourceSerial;
    TFnMap reading;
    TFnMap sourceMap;
    std::optional<TFnMap> stored;
    TFnMap storedBaseline;
    // The PIN field (Edits, Template).
    PinField pinField;
    // Backup of another module: write its PIN too.
    bool withOtherModulePin = false;
    CarChoice car;
    bool endMarkFollows = false;
};

// The one builder.
WritePlan BuildWritePlan(const PlanRequest &request);
