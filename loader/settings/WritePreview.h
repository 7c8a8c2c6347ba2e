#pragma once
// What "Save" would change in the module, against the module's last reading, in the words and
// the display form of the parameter trees; and the same words for any two values of a function.
#include "FnMap.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

class ParamNode;
class TParameterTrees;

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

class WritePreview {
public:
    // The car choice of the car page as the write would send it, in the page's words.
    struct CarChange {
        QString before, after;
    };
    // before: the module's last reading; after: the map the write would send. pinChanges: the
    // write sends a PIN other than the module's. car: the write sets another car.
    WritePreview(const TParameterTrees &trees, const TFnMap &before, const TFnMap &after, bool pinChanges,
                 const std::optional<CarChange> &car = std::nullopt);

    QList<SettingRow> Changes;
    bool NothingChanges() const { return Changes.isEmpty(); }
    // The rows as the window's table holds them, and as rz4m-tool prints them.
    QList<QStringList> TableRows() const;
    QString Text() const;
    static QStringList Headers();
    // The write sends a PIN (pin) other than the one the module reported.
    static bool PinChanges(const std::optional<std::array<uint8_t, 4>> &pin, const TFnMap &module);
};
