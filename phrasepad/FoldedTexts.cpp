#include "FoldedTexts.h"
#include <algorithm>
#include <array>
#include <future>
#include <thread>
#include <cstring>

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
    folded.spans_.resize(rows.size());
    const char *begin = folded.source_.constData(), *end = begin + folded.source_.size();
    for (size_t row = 0; row < rows.size(); ++row) {
        const auto bytes = RowView(lang, rows[row]);
        if (!bytes || bytes->isEmpty())
            continue;
        const bool inSource = bytes->data() >= begin && bytes->data() + bytes->size() <= end;
        const bool plain = std::all_of(bytes->begin(), bytes->end(), [&](char c) { return fold[uchar(c)] >= 0; });
        if (inSource && plain)
            folded.spans_[row] = {quint32(bytes->data() - begin), quint32(bytes->data() + bytes->size() - begin)};
        else
            folded.unfolded_[row] = AnsiToWide(bytes->toByteArray(), *lang.CodePageRow).toUpper();
    }
    return folded;
}

void FoldedTexts::Update(size_t row, const QString &text)
{
    if (row < RowCount())
        unfolded_[row] = text.toUpper();
}

void FoldedTexts::Match(const QString &wanted, std::vector<char> &matches, const std::vector<char> *narrowed) const
{
    const size_t rows = RowCount();
    if (wanted.isEmpty()) {
        matches.assign(rows, 1);
        return;
    }
    if (narrowed && narrowed->size() != rows)
        narrowed = nullptr;
    // Narrowed by the matches themselves: the rows that no longer match are cleared in place.
    const bool inPlace = narrowed == &matches;
    if (!inPlace)
        matches.assign(rows, 0);
    // A filter the code page cannot hold matches none of the texts read from the file.
    const std::optional<QByteArray> needle = table_ ? WideToAnsi(wanted, *table_) : std::nullopt;
    if (needle) {
        // The rows in a few parts searched side by side: a keystroke in a long list waits for the
        // slowest part, not for all of them one after another.
        constexpr size_t RowsPerPart = 65536;
        const size_t parts = std::clamp<size_t>(rows / RowsPerPart, 1, std::max(1u, std::min(4u, std::thread::hardware_concurrency())));
        std::vector<std::future<void>> others;
        for (size_t part = 1; part < parts; ++part)
            others.push_back(std::async(std::launch::async, [&, part] {
                MatchRows(*needle, rows * part / parts, rows * (part + 1) / parts, matches, narrowed);
            }));
        MatchRows(*needle, 0, rows / parts, matches, narrowed);
        for (auto &other : others)
            other.get();
    } else if (inPlace) {
        std::fill(matches.begin(), matches.end(), 0);
    }
    for (const auto &[row, text] : unfolded_)
        matches[row] = text.contains(wanted);
}

void FoldedTexts::MatchRows(const QByteArray &needle, size_t first, size_t last, std::vector<char> &matches,
                            const std::vector<char> *narrowed) const
{
    // Texts are short and a filter's first letter is often in every one of them: finding that
    // letter (in either case) and comparing the rest beats a search that sets itself up for each row.
    const auto *wanted = reinterpret_cast<const uchar *>(needle.constData());
    const size_t rest = size_t(needle.size()) - 1;
    uchar firsts[4];
    int firstCount = 0;
    for (int b = 0; b < 256; ++b)
        if (upper_[size_t(b)] == wanted[0]) {
            if (firstCount == int(sizeof firsts))
                firstCount = -1; // too many bytes read as that letter: compare byte by byte
            if (firstCount < 0)
                break;
            firsts[firstCount++] = uchar(b);
        }
    const auto *source = reinterpret_cast<const uchar *>(source_.constData());
    auto restMatches = [&](const uchar *at) {
        for (size_t i = 1; i <= rest; ++i)
            if (upper_[at[i]] != wanted[i])
                return false;
        return true;
    };
    auto contains = [&](const Span &span) {
        const uchar *at = source + span.begin;
        if (span.end - span.begin <= rest)
            return false;
        const uchar *stop = source + span.end - rest; // the last place the filter can start, plus one
        while (at < stop) {
            const uchar *hit = stop;
            if (firstCount < 0) {
                for (const uchar *p = at; p < stop; ++p)
                    if (upper_[*p] == wanted[0]) {
                        hit = p;
                        break;
                    }
            } else {
                for (int k = 0; k < firstCount; ++k)
                    if (const void *p = memchr(at, firsts[k], size_t(hit - at)))
                        hit = static_cast<const uchar *>(p);
            }
            if (hit == stop)
                return false;
            if (restMatches(hit))
                return true;
            at = hit + 1;
        }
        return false;
    };
    for (size_t row = first; row < last; ++row)
        if (!narrowed || (*narrowed)[row])
            matches[row] = char(contains(spans_[row]));
}
