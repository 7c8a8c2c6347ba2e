#pragma once
// What "Save" would change in the module, against the module's last reading, in the words and
// the display form of the parameter trees; and the same words for any two values of a function.
#include "FnMap.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

class Dialogs;
class ParamNode;
class TParameterTrees;
struct WritePlan;

// One row of a change list: "FN12", the setting's name, and two values as the trees show them.
struct SettingRow {
    QString Number; // "FN12"; empty for the PIN and the car program
    QString Name;
    QString First, Second;
    QStringList cells() const { return {Number, Name, First, Second}; }
    bool operator==(const SettingRow &) const = default;
};

// Names and values of functions in the description language in use.
class SettingTexts {
public:
    explicit SettingTexts(const TParameterTrees &trees) : trees_(trees) {}
    // Rows for function fn going from value a to value b (nothing: the module lacks it). A
    // function of flags gives one row per flag that differs; every other function one row.
    QList<SettingRow> Rows(uint8_t fn, std::optional<uint8_t> a, std::optional<uint8_t> b) const;
    static QString Number(uint8_t fn);

private:
    QString functionValue(const ParamNode *function, uint8_t value) const;
    const TParameterTrees &trees_;
};

// Written by the write-all: functions 0x10 to 0xFE of the map (the PIN goes by its own command).
inline bool WrittenFromMap(uint8_t fn)
{
    return fn >= 0x10 && fn <= 0xFE;
}

// The change list of a write plan, for every path that writes: the window's table and the
// tool's --dry-run take the same rows and the same title.
class WritePreview {
public:
    // Against the reading the plan starts from: the car step, every function whose value the
    // plan changes, the PIN when it changes.
    WritePreview(const TParameterTrees &trees, const WritePlan &plan);

    QList<SettingRow> Changes;
    // Where the plan came from ("Restore backup of 17.12.2026 14:02").
    QString Title;
    bool NothingChanges() const { return Changes.isEmpty(); }
    // The rows as the window's table holds them, and as rz4m-tool prints them.
    QList<QStringList> TableRows() const;
    QString Text() const;
    static QStringList Headers();
    static QString TitleOf(const WritePlan &plan);
    // The module's learned car as the "Btr:" label shows it (message 62 for none).
    static QString LearnedText(const WritePlan &plan);
};

// Settings.ini, section "Settings": "0" after "Don't ask again" at the change list of "Save".
constexpr const char *PreviewAskKey = "PreviewBeforeWrite";

// Shows the plan's change list, titled with where it came from, and asks whether to write it.
// A plan that changes nothing is said so and not written. Only a "Save" of edits offers "Don't
// ask again" (and honours it); a backup of another module offers its PIN as a tick, which puts
// that PIN into the plan. True: write the plan.
bool ConfirmWritePlan(Dialogs &dialogs, const TParameterTrees &trees, WritePlan &plan);
