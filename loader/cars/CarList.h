#pragma once
// The car list: makes, their models and one entry per data row of CANDATA_FULL.csv.
// Names and texts stay 8-bit, exactly as in the file, until they are shown.
#include "ByteHelpers.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <iterator>
#include <utility>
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
// the nested TCanDataArr, held in a few flat arrays. A row is one record of about 7 bytes: one
// number for its year (shared text) and how many programs and FN57 values it has, the programs,
// and the values (two to a byte when they are small). The rows of a model lie one after another,
// so a 100 000-row list stays near 0.7 MB with no links between rows. Names and years are made
// into QByteArrays only when asked for. Models are numbered across the whole list; makes hand out
// their ranges.
class CompactCarList {
public:
    struct Range {
        uint32_t first = 0, end = 0;
    };

    // Items of a row decoded in place as they are walked; At gives item i.
    template <class At>
    class Items {
    public:
        class Iterator {
        public:
            using iterator_category = std::forward_iterator_tag;
            using value_type = decltype(std::declval<At>()(0));
            using difference_type = std::ptrdiff_t;
            using pointer = void;
            using reference = value_type;
            Iterator(At at = {}, size_t i = 0) : at_(at), i_(i) {}
            value_type operator*() const { return at_(i_); }
            Iterator &operator++()
            {
                ++i_;
                return *this;
            }
            bool operator==(const Iterator &o) const { return i_ == o.i_; }

        private:
            At at_;
            size_t i_;
        };
        Items(At at, size_t count) : at_(at), count_(count) {}
        Iterator begin() const { return Iterator(at_, 0); }
        Iterator end() const { return Iterator(at_, count_); }
        size_t size() const { return count_; }
        bool empty() const { return count_ == 0; }

    private:
        At at_;
        size_t count_;
    };
    // Group/Subgroup pairs: two bytes each.
    struct PairAt {
        const uint8_t *p = nullptr;
        TRZ4GrPgr operator()(size_t i) const { return TRZ4GrPgr{p[2 * i], p[2 * i + 1]}; }
    };
    // FN57 values: one to a byte, or two (low half first) when every value is below 16.
    struct ValueAt {
        const uint8_t *p = nullptr;
        bool halves = false;
        uint8_t operator()(size_t i) const { return halves ? uint8_t(p[i / 2] >> (4 * (i % 2)) & 0x0F) : p[i]; }
    };
    using Pairs = Items<PairAt>;
    using Values = Items<ValueAt>;

    // One row, read in place.
    class Row {
    public:
        QByteArray Year() const { return list_->text(list_->yearText_[year_]); }
        Pairs GrPgr() const { return Pairs(PairAt{pairs_}, pairCount_); }
        Values FN57Values() const { return Values(ValueAt{values_, halves_}, valueCount_); }

    private:
        friend class CompactCarList;
        const CompactCarList *list_ = nullptr;
        size_t year_ = 0;
        const uint8_t *pairs_ = nullptr, *values_ = nullptr;
        size_t pairCount_ = 0, valueCount_ = 0;
        bool halves_ = false;
    };

    // The rows of one model in file order: its records one after another.
    class RowRange {
    public:
        class Iterator {
        public:
            using value_type = Row;
            using difference_type = std::ptrdiff_t;
            Iterator() = default;
            Iterator(const CompactCarList *list, const uint8_t *at, uint32_t left) : list_(list), left_(left)
            {
                load(at);
            }
            const Row &operator*() const { return row_; }
            const Row *operator->() const { return &row_; }
            Iterator &operator++()
            {
                --left_;
                load(next_);
                return *this;
            }
            bool operator==(const Iterator &o) const { return left_ == o.left_; }

        private:
            void load(const uint8_t *at)
            {
                if (left_ > 0)
                    next_ = list_->row(at, row_);
            }
            const CompactCarList *list_ = nullptr;
            const uint8_t *next_ = nullptr;
            uint32_t left_ = 0;
            Row row_;
        };
        Iterator begin() const { return Iterator(list_, first_, count_); }
        Iterator end() const { return Iterator(list_, nullptr, 0); }
        uint32_t size() const { return count_; }

    private:
        friend class CompactCarList;
        RowRange(const CompactCarList *list, const uint8_t *first, uint32_t count) : list_(list), first_(first), count_(count) {}
        const CompactCarList *list_;
        const uint8_t *first_;
        uint32_t count_;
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
    RowRange Rows(uint32_t model) const { return RowRange(this, rows_.data() + modelFirstRow_[model], modelRowCount_[model]); }

    // The nested form, for tools and checks that walk the list as TCanDataArr.
    TCanDataArr Nested() const;

private:
    friend class CarListBuilder;
    QByteArray text(uint32_t id) const
    {
        const uint32_t first = id > 0 ? textEnd_[id - 1] : 0;
        return QByteArray(text_.constData() + first, qsizetype(textEnd_[id] - first));
    }
    // Reads the record at at into row; where the next record starts.
    const uint8_t *row(const uint8_t *at, Row &row) const;

    // Names and years one after another; text i ends at textEnd_[i] and starts where i - 1 ends.
    QByteArray text_;
    std::vector<uint32_t> textEnd_;
    std::vector<uint32_t> makeName_, makeModelsEnd_;
    std::vector<uint32_t> modelName_, modelFirstRow_, modelRowCount_;
    std::vector<uint32_t> yearText_; // a row's year number to its text
    // Row records, model after model; a model's rows start at modelFirstRow_.
    std::vector<uint8_t> rows_;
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
