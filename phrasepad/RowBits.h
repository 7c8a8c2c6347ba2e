#pragma once
// One bit a row: which rows a filter matches, which rows show. A view row is found among the
// shown ones by counting bits, so a million rows need no list of row numbers beside them.
#include <QtGlobal>
#include <cstddef>
#include <vector>

class RowBits {
public:
    RowBits() = default;
    explicit RowBits(size_t rows, bool on = false) { Assign(rows, on); }

    void Assign(size_t rows, bool on);
    size_t Size() const { return rows_; }
    bool Test(size_t row) const { return row < rows_ && (words_[row / 64] >> (row % 64)) & 1; }
    void Set(size_t row, bool on);

    // Whole words, 64 rows each, the first row in the lowest bit; bits past the last row stay 0.
    size_t WordCount() const { return words_.size(); }
    const quint64 *Words() const { return words_.data(); }
    quint64 *Words()
    {
        counted_ = false;
        return words_.data();
    }
    // Clears what a writer of whole words may have set past the last row.
    void ClearTail();

    // Rows set.
    size_t Ones() const;
    // Rows set before row (row may be Size()).
    size_t Rank(size_t row) const;
    // The row of the set bit with index k among the set bits, or -1.
    ptrdiff_t Select(size_t k) const;

    bool operator==(const RowBits &other) const { return rows_ == other.rows_ && words_ == other.words_; }
    bool operator!=(const RowBits &other) const { return !(*this == other); }

private:
    void Count() const;

    size_t rows_ = 0;
    std::vector<quint64> words_;
    // The set bits in the words before each word: counted when first asked after a change.
    mutable std::vector<quint32> before_;
    mutable size_t ones_ = 0;
    mutable bool counted_ = false;
};
