#pragma once
// The car list: makes, their models and one entry per data row of CANDATA_FULL.csv.
// Names and texts stay 8-bit, exactly as in the file, until they are shown.
#include "ByteHelpers.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <iterator>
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
// the nested TCanDataArr, held in a few flat arrays. A row is one record of about 12 bytes in a
// chain of 64 KB blocks: the next row of its model, its year (shared text), its programs and FN57
// values; a 100 000-row list stays near 1.3 MB. Names and years are made into QByteArrays only
// when asked for. Models are numbered across the whole list; makes hand out their ranges.
class CompactCarList {
public:
    struct Range {
        uint32_t first = 0, end = 0;
    };

    // Group/Subgroup pairs of a row, decoded as they are walked.
    class Pairs {
    public:
        class Iterator {
        public:
            using iterator_category = std::forward_iterator_tag;
            using value_type = TRZ4GrPgr;
            using difference_type = std::ptrdiff_t;
            using pointer = void;
            using reference = TRZ4GrPgr;
            explicit Iterator(const uint8_t *p = nullptr) : p_(p) {}
            TRZ4GrPgr operator*() const { return TRZ4GrPgr{p_[0], p_[1]}; }
            Iterator &operator++()
            {
                p_ += 2;
                return *this;
            }
            bool operator==(const Iterator &) const = default;

        private:
            const uint8_t *p_;
        };
        Pairs(const uint8_t *first, size_t count) : first_(first), count_(count) {}
        Iterator begin() const { return Iterator(first_); }
        Iterator end() const { return Iterator(first_ + 2 * count_); }
        size_t size() const { return count_; }
        bool empty() const { return count_ == 0; }

    private:
        const uint8_t *first_;
        size_t count_;
    };

    // One row, read in place.
    class Row {
    public:
        QByteArray Year() const { return list_->text(year_); }
        Pairs GrPgr() const { return {pairs_, pairCount_}; }
        std::span<const uint8_t> FN57Values() const { return {values_, valueCount_}; }

    private:
        friend class CompactCarList;
        const CompactCarList *list_ = nullptr;
        uint32_t next_ = 0, year_ = 0;
        const uint8_t *pairs_ = nullptr, *values_ = nullptr;
        size_t pairCount_ = 0, valueCount_ = 0;
    };

    // The rows of one model in file order.
    class RowRange {
    public:
        class Iterator {
        public:
            using value_type = Row;
            using difference_type = std::ptrdiff_t;
            Iterator() = default;
            Iterator(const CompactCarList *list, uint32_t ref) : list_(list), ref_(ref) { load(); }
            const Row &operator*() const { return row_; }
            const Row *operator->() const { return &row_; }
            Iterator &operator++()
            {
                ref_ = row_.next_;
                load();
                return *this;
            }
            bool operator==(const Iterator &o) const { return ref_ == o.ref_; }

        private:
            void load()
            {
                if (ref_ != NoRow)
                    row_ = list_->row(ref_);
            }
            const CompactCarList *list_ = nullptr;
            uint32_t ref_ = NoRow;
            Row row_;
        };
        Iterator begin() const { return Iterator(list_, first_); }
        Iterator end() const { return Iterator(list_, NoRow); }
        uint32_t size() const { return count_; }

    private:
        friend class CompactCarList;
        RowRange(const CompactCarList *list, uint32_t first, uint32_t count) : list_(list), first_(first), count_(count) {}
        const CompactCarList *list_;
        uint32_t first_, count_;
    };

    // Makes, in order of first appearance.
    qsizetype size() const { return qsizetype(makeName_.size()); }
    bool isEmpty() const { return makeName_.empty(); }
    void clear() { *this = CompactCarList(); }
    qsizetype RowCount() const { return qsizetype(rowCount_); }

    QByteArray MakeName(qsizetype make) const { return text(makeName_[size_t(make)]); }
    // Model numbers of the make, in order of first appearance within it.
    Range Models(qsizetype make) const { return {make > 0 ? makeModelsEnd_[size_t(make) - 1] : 0, makeModelsEnd_[size_t(make)]}; }
    QByteArray ModelName(uint32_t model) const { return text(modelName_[model]); }
    // The model's rows, in file order.
    RowRange Rows(uint32_t model) const { return RowRange(this, modelFirstRow_[model], modelRowCount_[model]); }

    // The nested form, for tools and checks that walk the list as TCanDataArr.
    TCanDataArr Nested() const;

private:
    friend class CarListBuilder;
    static constexpr uint32_t NoRow = 0xFFFFFFFFu;
    static constexpr uint32_t BlockBits = 16; // a row starts within the first 64 KB of its block
    QByteArray text(uint32_t id) const
    {
        const uint32_t first = id > 0 ? textEnd_[id - 1] : 0;
        return QByteArray(text_.constData() + first, qsizetype(textEnd_[id] - first));
    }
    Row row(uint32_t ref) const;

    // Names and years one after another; text i ends at textEnd_[i] and starts where i - 1 ends.
    QByteArray text_;
    std::vector<uint32_t> textEnd_;
    std::vector<uint32_t> makeName_, makeModelsEnd_;
    std::vector<uint32_t> modelName_, modelFirstRow_, modelRowCount_;
    // Row records; a row's reference is its block number << BlockBits | where it starts in the block.
    std::vector<std::vector<uint8_t>> blocks_;
    uint32_t rowCount_ = 0;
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
