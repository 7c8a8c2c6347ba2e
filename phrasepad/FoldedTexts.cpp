#include "FoldedTexts.h"
#include <algorithm>
#include <array>
#include <numeric>
#include <QThreadPool>
#include <latch>
#include <thread>
#include <bit>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Each byte's upper case as a byte of the same code page, or -1 where that would not say the same
// as upper-casing the Unicode text: the upper case is no single character of the page, or two bytes
// show the same character.
std::array<int, 256> FoldTable(const CodePageTable &table)
{
    std::array<int, 256> fold{};
    for (int b = 0; b < 256; ++b) {
        fold[size_t(b)] = -1;
        const QString wide(QChar(AnsiCharToWide(uint8_t(b), table)));
        const auto back = WideToAnsi(wide, table);
        if (!back || back->size() != 1 || uchar(back->at(0)) != b)
            continue;
        const auto upper = WideToAnsi(wide.toUpper(), table);
        if (upper && upper->size() == 1 && upper->at(0) != '\n')
            fold[size_t(b)] = uchar(upper->at(0));
    }
    return fold;
}

} // namespace

FoldedTexts FoldedTexts::Build(const PadLanguage &lang, const RowList &rows)
{
    FoldedTexts folded;
    folded.table_ = lang.CodePageRow;
    folded.source_ = lang.SourceBytes();
    const std::array<int, 256> fold = FoldTable(*lang.CodePageRow);
    for (size_t b = 0; b < fold.size(); ++b)
        folded.upper_[b] = uchar(fold[b] >= 0 ? fold[b] : int(b)); // such rows are compared the long way
    // The letters seen most in the first rows get bits of their own.
    std::array<size_t, 256> seen{};
    for (size_t row = 0; row < std::min<size_t>(rows.size(), 20000); ++row)
        if (const auto bytes = RowView(lang, rows[row]))
            for (char c : *bytes)
                ++seen[folded.upper_[uchar(c)]];
    std::array<int, 256> byUse;
    std::iota(byUse.begin(), byUse.end(), 0);
    std::stable_sort(byUse.begin(), byUse.end(), [&](int a, int b) { return seen[size_t(a)] > seen[size_t(b)]; });
    folded.letterBit_.fill(uchar(SharedBit));
    for (int bit = 0; bit < SharedBit && seen[size_t(byUse[size_t(bit)])] > 0; ++bit)
        folded.letterBit_[size_t(byUse[size_t(bit)])] = uchar(bit);

    folded.spans_.resize(rows.size());
    folded.letters_.resize(rows.size());
    const char *begin = folded.source_.constData(), *end = begin + folded.source_.size();
    for (size_t row = 0; row < rows.size(); ++row) {
        const auto bytes = RowView(lang, rows[row]);
        if (!bytes || bytes->isEmpty())
            continue;
        const bool inSource = bytes->data() >= begin && bytes->data() + bytes->size() <= end;
        bool plain = true;
        quint32 letters = 0;
        for (char c : *bytes) {
            if (fold[uchar(c)] < 0) {
                plain = false;
                break;
            }
            letters |= folded.LetterBit(uchar(fold[uchar(c)]));
        }
        if (inSource && plain) {
            folded.spans_[row] = {quint32(bytes->data() - begin), quint32(bytes->data() + bytes->size() - begin)};
            folded.letters_[row] = letters;
        } else {
            folded.unfolded_[row] = AnsiToWide(bytes->toByteArray(), *lang.CodePageRow).toUpper();
        }
    }
    return folded;
}

void FoldedTexts::Update(size_t row, const QString &text)
{
    if (row < RowCount())
        unfolded_[row] = text.toUpper();
}

void FoldedTexts::Match(const QString &wanted, RowBits &matches, const RowBits *narrowed) const
{
    const size_t rows = RowCount();
    if (wanted.isEmpty()) {
        matches.Assign(rows, true);
        return;
    }
    if (narrowed && narrowed->Size() != rows)
        narrowed = nullptr;
    if (matches.Size() != rows)
        matches.Assign(rows, false); // narrowed was not matches then
    // A filter the code page cannot hold matches none of the texts read from the file.
    const std::optional<QByteArray> needle = table_ ? WideToAnsi(wanted, *table_) : std::nullopt;
    if (needle) {
        // The rows in a few parts searched side by side: a keystroke in a long list waits for the
        // slowest part, not for all of them one after another. Each part writes words of its own.
        constexpr size_t RowsPerPart = 65536;
        const size_t words = matches.WordCount();
        const size_t parts = std::clamp<size_t>(rows / RowsPerPart, 1, std::max(1u, std::min(4u, std::thread::hardware_concurrency())));
        quint64 *out = matches.Words();
        const quint64 *allowed = narrowed ? narrowed->Words() : nullptr;
        // On the pool's threads, which stay between keystrokes; a part no thread is free for is
        // searched here.
        std::latch done(ptrdiff_t(parts - 1));
        for (size_t part = 1; part < parts; ++part) {
            auto search = [&, part] {
                MatchWords(*needle, words * part / parts, words * (part + 1) / parts, out, allowed);
                done.count_down();
            };
            if (!QThreadPool::globalInstance()->tryStart(search))
                search();
        }
        MatchWords(*needle, 0, words / parts, out, allowed);
        done.wait();
    } else {
        matches.Assign(rows, false);
    }
    for (const auto &[row, text] : unfolded_)
        matches.Set(row, text.contains(wanted));
}

namespace {
// The bytes whose upper case is letter, when there are at most 4 of them; else -1.
int BytesReadAs(uchar letter, const std::array<uchar, 256> &upper, uchar (&bytes)[4])
{
    int count = 0;
    for (int b = 0; b < 256; ++b)
        if (upper[size_t(b)] == letter) {
            if (count == 4)
                return -1;
            bytes[count++] = uchar(b);
        }
    return count;
}
} // namespace

void FoldedTexts::MatchWords(const QByteArray &needle, size_t first, size_t last, quint64 *matches,
                             const quint64 *narrowed) const
{
    // Texts are short and a filter's first letter is often in every one of them: the places where
    // the filter's first two letters (in either case) stand are found 16 at a time, and only
    // there is the rest compared.
    const auto *wanted = reinterpret_cast<const uchar *>(needle.constData());
    const size_t rest = size_t(needle.size()) - 1;
    const auto *source = reinterpret_cast<const uchar *>(source_.constData());
    const uchar *sourceEnd = source + source_.size();
    auto restMatches = [&](const uchar *at) {
        for (size_t i = 1; i <= rest; ++i)
            if (upper_[at[i]] != wanted[i])
                return false;
        return true;
    };
#if defined(__SSE2__)
    uchar firsts[4], seconds[4];
    const int firstCount = BytesReadAs(wanted[0], upper_, firsts);
    const int secondCount = rest > 0 ? BytesReadAs(wanted[1], upper_, seconds) : -1;
    __m128i first16[4], second16[4];
    for (int k = 0; k < firstCount; ++k)
        first16[k] = _mm_set1_epi8(char(firsts[k]));
    for (int k = 0; k < secondCount; ++k)
        second16[k] = _mm_set1_epi8(char(seconds[k]));
    auto readAs = [](const uchar *at, const __m128i *letters, int count) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
        __m128i hit = _mm_cmpeq_epi8(bytes, letters[0]);
        for (int k = 1; k < count; ++k)
            hit = _mm_or_si128(hit, _mm_cmpeq_epi8(bytes, letters[k]));
        return hit;
    };
#endif
    auto contains = [&](const Span &span) {
        if (span.end - span.begin <= rest)
            return false;
        const uchar *at = source + span.begin;
        const uchar *stop = source + span.end - rest; // the last place the filter can start, plus one
#if defined(__SSE2__)
        // The loads may read past the text, never past the bytes read: the last few are compared
        // one at a time.
        if (firstCount > 0)
            for (; at < stop && sourceEnd - at > 16; at += 16) {
                __m128i hit = readAs(at, first16, firstCount);
                if (secondCount > 0)
                    hit = _mm_and_si128(hit, readAs(at + 1, second16, secondCount));
                unsigned starts = unsigned(_mm_movemask_epi8(hit));
                if (stop - at < 16)
                    starts &= (1u << (stop - at)) - 1;
                for (; starts; starts &= starts - 1)
                    if (restMatches(at + std::countr_zero(starts)))
                        return true;
            }
#else
        (void)sourceEnd;
#endif
        for (; at < stop; ++at)
            if (upper_[*at] == wanted[0] && restMatches(at))
                return true;
        return false;
    };
    quint32 needed = 0;
    for (size_t i = 0; i <= rest; ++i)
        needed |= LetterBit(wanted[i]);
    const bool lettersTell = rest == 0 && letterBit_[wanted[0]] != SharedBit;
    const size_t rows = spans_.size();
    for (size_t word = first; word < last; ++word) {
        const size_t base = word * 64, count = std::min<size_t>(64, rows - base);
        quint64 left = count == 64 ? ~quint64(0) : (quint64(1) << count) - 1;
        if (narrowed)
            left &= narrowed[word];
        quint64 bits = 0;
        for (; left; left &= left - 1) {
            const int bit = std::countr_zero(left);
            const size_t row = base + size_t(bit);
            if ((letters_[row] & needed) == needed && (lettersTell || contains(spans_[row])))
                bits |= quint64(1) << bit;
        }
        matches[word] = bits;
    }
}
