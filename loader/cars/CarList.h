#pragma once
// The car list: makes, their models and one entry per data row of CANDATA_FULL.csv.
// Names and texts stay 8-bit, exactly as in the file, until they are shown.
#include "ByteHelpers.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <span>
#include <vector>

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

// The full car list as LoadCarList builds it: the same makes, models and rows in the same order as
// the nested TCanDataArr, held in a few flat arrays. A row costs 16 bytes plus its items, where the
// nested form costs over 100 in allocations of its own; a 100 000-row list stays near 2 MB.
// Models and rows are numbered across the whole list; makes and models hand out their ranges.
class CompactCarList {
public:
    struct Range {
        uint32_t first = 0, end = 0;
    };

    // Makes, in order of first appearance.
    qsizetype size() const { return qsizetype(makeName_.size()); }
    bool isEmpty() const { return makeName_.empty(); }
    void clear() { *this = CompactCarList(); }
    qsizetype RowCount() const { return qsizetype(rowYear_.size()); }

    QByteArray MakeName(qsizetype make) const { return text(makeName_[size_t(make)]); }
    // Model numbers of the make, in order of first appearance within it.
    Range Models(qsizetype make) const { return {make > 0 ? makeModelsEnd_[size_t(make) - 1] : 0, makeModelsEnd_[size_t(make)]}; }
    QByteArray ModelName(uint32_t model) const { return text(modelName_[model]); }
    // Row numbers of the model, in file order.
    std::span<const uint32_t> Rows(uint32_t model) const
    {
        const uint32_t first = model > 0 ? modelRowsEnd_[model - 1] : 0;
        return {rowOrder_.data() + first, modelRowsEnd_[model] - first};
    }
    QByteArray Year(uint32_t row) const { return text(rowYear_[row]); }
    std::span<const TRZ4GrPgr> GrPgr(uint32_t row) const { return slice(pairs_, rowPairsEnd_, row); }
    std::span<const uint8_t> FN57Values(uint32_t row) const { return slice(fn57_, rowFn57End_, row); }

    // The nested form, for tools and checks that walk the list as TCanDataArr.
    TCanDataArr Nested() const;

private:
    friend class CarListBuilder;
    QByteArray text(uint32_t id) const
    {
        const uint32_t first = id > 0 ? textEnd_[id - 1] : 0;
        return QByteArray(text_.constData() + first, qsizetype(textEnd_[id] - first));
    }
    template <class T>
    static std::span<const T> slice(const std::vector<T> &items, const std::vector<uint32_t> &ends, uint32_t row)
    {
        const uint32_t first = row > 0 ? ends[row - 1] : 0;
        return {items.data() + first, ends[row] - first};
    }

    // Names and years one after another; text i ends at textEnd_[i] and starts where i - 1 ends.
    QByteArray text_;
    std::vector<uint32_t> textEnd_;
    std::vector<uint32_t> makeName_, makeModelsEnd_;
    std::vector<uint32_t> modelName_, modelRowsEnd_;
    // Row numbers grouped by model (each model's in file order); rows themselves are in file order.
    std::vector<uint32_t> rowOrder_;
    std::vector<uint32_t> rowYear_, rowPairsEnd_, rowFn57End_;
    std::vector<TRZ4GrPgr> pairs_;
    std::vector<uint8_t> fn57_;
};

// What a load met beyond the rows it kept; goes to the log, never to the person.
struct CarListLoadStats {
    int rowsLoaded = 0;
    int dataRows = 0; // non-blank lines after the first header row that are no header themselves
    int itemsDropped = 0; // Group/Subgroup or FN57 items that are not a byte in decimal (leading zeros allowed)
};

// Parses the text of a car list file into list, which is emptied first.
// True when at least one data row was loaded.
bool ParseCarList(const QByteArray &text, CompactCarList &list, CarListLoadStats *stats = nullptr);
bool ParseCarList(const QByteArray &text, TCanDataArr &list, CarListLoadStats *stats = nullptr);

// Loads the file at path into list. A missing (or unreadable) file leaves list as it was and
// gives false; otherwise list is replaced, and false means nothing usable was in the file.
bool LoadCarList(const QString &path, CompactCarList &list, CarListLoadStats *stats = nullptr);
bool LoadCarList(const QString &path, TCanDataArr &list, CarListLoadStats *stats = nullptr);
