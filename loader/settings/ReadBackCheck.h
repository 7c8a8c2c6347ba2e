#pragma once
// After a write the module is read again: does it hold what the plan meant, every function of
// it, those the plan kept as well as those it changed? The window and rz4m-tool judge the
// reading with this one comparison and show it with the same rows.
#include "FnMap.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct WritePlan;
class TParameterTrees;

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

    ReadBackCheck(const WritePlan &plan, const TFnMap &reading);
    // The verdict in the log, where a write is judged (not where a record is made).
    void Log() const;

    // Settings compared: every function of the module and of the plan, the PIN as one.
    int Compared = 0;
    QList<Difference> Differences;
    bool Passed() const { return Differences.isEmpty(); }

    // The differences as table rows (number, name, meant, held) in the trees' words.
    QList<QStringList> TableRows(const TParameterTrees &trees) const;
    static QStringList Headers();
    // The result as one text: the passed line, or the differing line and the rows.
    QString Text(const TParameterTrees &trees) const;
};
