/*
 * Stores one bit per row in 64-bit words and answers counts by popcount. Writers clear counted_,
 * and the next Ones, Rank or Select rebuilds before_, the set bits before each word, so a run of
 * writes costs nothing extra and the read after it costs one pass.
 */
#include "RowBits.h"
#include <algorithm>
#include <bit>

void RowBits::Assign(size_t rows, bool on)
{
    rows_ = rows;
    words_.assign((rows + 63) / 64, on ? ~quint64(0) : 0);
    ClearTail();
}

void RowBits::Set(size_t row, bool on)
{
    if (row >= rows_)
        return;
    const quint64 bit = quint64(1) << (row % 64);
    if (on)
        words_[row / 64] |= bit;
    else
        words_[row / 64] &= ~bit;
    counted_ = false;
}

void RowBits::ClearTail()
{
    // For 130 rows the mask keeps bits 0 and 1 of the last word, rows 128 and 129; a multiple of
    // 64 leaves a full word.
    if (rows_ % 64)
        words_.back() &= (quint64(1) << (rows_ % 64)) - 1;
    counted_ = false;
}

void RowBits::Count() const
{
    if (counted_)
        return;
    before_.resize(words_.size());
    size_t ones = 0;
    for (size_t word = 0; word < words_.size(); ++word) {
        before_[word] = quint32(ones);
        ones += size_t(std::popcount(words_[word]));
    }
    ones_ = ones;
    counted_ = true;
}

size_t RowBits::Ones() const
{
    Count();
    return ones_;
}

size_t RowBits::Rank(size_t row) const
{
    Count();
    row = std::min(row, rows_);
    const size_t word = row / 64;
    if (word == words_.size())
        return ones_;
    const quint64 below = (quint64(1) << (row % 64)) - 1;
    return before_[word] + size_t(std::popcount(words_[word] & below));
}

ptrdiff_t RowBits::Select(size_t k) const
{
    Count();
    if (k >= ones_)
        return -1;
    // The last word with fewer set bits before it than k + 1 holds the one wanted.
    const size_t word = size_t(std::upper_bound(before_.begin(), before_.end(), quint32(k)) - before_.begin()) - 1;
    quint64 bits = words_[word];
    // Each pass clears the lowest set bit: bits 0b10110 with k one past before_[word] become
    // 0b10100, so the row is word * 64 + 2.
    for (size_t skip = k - before_[word]; skip > 0; --skip)
        bits &= bits - 1;
    return ptrdiff_t(word * 64 + size_t(std::countr_zero(bits)));
}
