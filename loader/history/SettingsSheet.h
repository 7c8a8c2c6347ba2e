#pragma once
// The settings sheet handed to the customer: module, firmware, date and car, then every setting
// by name with its value as the parameter tree shows it, the changes of the job marked, and a line
// for a signature. The content only; SheetPrinter lays it out on A4 pages.
#include "FnMap.h"
#include "JobRecord.h"

#include <QList>
#include <QSet>
#include <QString>
#include <utility>

class TParameterTrees;

struct SheetRow {
    QString Name, Value;
    bool Chapter = false; // a heading; no value
    bool Changed = false;
};

struct SettingsSheet {
    QString Title;
    QList<std::pair<QString, QString>> Facts; // (caption, value): module, firmware, date, car
    QList<SheetRow> Rows;
    QString ChangedNote; // what the mark means; empty when nothing is marked
    QString Signature;

    struct About {
        QString module, firmware, date, car;
    };
    // described: trees that hold the description and its language; values: the settings to show;
    // changed: the functions the job changed.
    static SettingsSheet Make(const TParameterTrees &described, const TFnMap &values, const QSet<uint8_t> &changed,
                              const About &about);
    // The sheet of a record: its settings after the job, its changes marked.
    static SettingsSheet ForRecord(const TParameterTrees &described, const JobRecord &record);
    // One line per row, for the tool and tests.
    QString Text() const;
};
