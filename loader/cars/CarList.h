#pragma once
// The car list: makes, their models and one entry per data row of CANDATA_FULL.csv.
// Names and texts stay 8-bit, exactly as in the file, until they are shown.
#include "ByteHelpers.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>

struct TRZ4GrPgr {
    uint8_t Group = 0;
    uint8_t Subgroup = 0;
    bool operator==(const TRZ4GrPgr &) const = default;
};
using TRZ4GrPgrArr = QList<TRZ4GrPgr>;

struct TCanParamData {
    QByteArray Year;
    TRZ4GrPgrArr GrPgr;
    QList<uint8_t> FN57Values;
};

struct TCanModelData {
    QByteArray Name;
    QList<TCanParamData> Params;
};

struct TCanData {
    QByteArray Name;
    QList<TCanModelData> Models;
};

using TCanDataArr = QList<TCanData>;

// Makes and models are told apart without regard to the case of A-Z; other bytes compare exactly.
bool SameCarName(const QByteArray &a, const QByteArray &b);

// Appends a new, empty row to the model of the make (both found by name, added when missing).
TCanParamData &FindOrAddCarRow(TCanDataArr &list, const QByteArray &make, const QByteArray &model);

// What a load met beyond the rows it kept; goes to the log, never to the person.
struct CarListLoadStats {
    int rowsLoaded = 0;
    int itemsDropped = 0; // Group/Subgroup or FN57 items that are not a byte in decimal (leading zeros allowed)
};

// Parses the text of a car list file into list, which is emptied first.
// True when at least one data row was loaded.
bool ParseCarList(const QByteArray &text, TCanDataArr &list, CarListLoadStats *stats = nullptr);

// Loads the file at path into list. A missing (or unreadable) file leaves list as it was and
// gives false; otherwise list is replaced, and false means nothing usable was in the file.
bool LoadCarList(const QString &path, TCanDataArr &list, CarListLoadStats *stats = nullptr);
