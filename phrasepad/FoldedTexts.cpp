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
    const std::array<int, 256> fold = FoldTable(*lang.CodePageRow);
    folded.starts_.reserve(rows.size() + 1);
    // Room for every text at once: growing as it goes would copy the whole block each time, and
    // hold two of them while it does.
    qsizetype room = qsizetype(rows.size());
    for (size_t row = 0; row < rows.size(); ++row)
        if (const auto bytes = RowView(lang, rows[row]))
            room += bytes->size();
    folded.folded_.resize(room);
    char *out = folded.folded_.data();
    const char *begin = out;
    for (size_t row = 0; row < rows.size(); ++row) {
        folded.starts_.push_back(quint32(out - begin));
        if (const auto bytes = RowView(lang, rows[row])) {
            bool plain = true;
            for (char c : *bytes) {
                const int f = fold[uchar(c)];
                plain = plain && f >= 0;
                *out++ = char(f);
            }
            if (!plain)
                folded.unfolded_[row] = AnsiToWide(bytes->toByteArray(), *lang.CodePageRow).toUpper();
        }
        // Texts never hold a line end (it would have ended their record): a search cannot run
        // from one row into the next.
        *out++ = '\n';
    }
    folded.starts_.push_back(quint32(out - begin));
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
    matches.assign(rows, 0);
    // A filter the code page cannot hold matches none of the block's texts.
    const std::optional<QByteArray> needle =
        table_ && !wanted.contains(u'\n') ? WideToAnsi(wanted, *table_) : std::nullopt;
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
    }
    for (const auto &[row, text] : unfolded_)
        matches[row] = text.contains(wanted);
}

void FoldedTexts::MatchRows(const QByteArray &needle, size_t first, size_t last, std::vector<char> &matches,
                            const std::vector<char> *narrowed) const
{
    // Texts are short and a filter's first letter is often in every one of them: finding that
    // letter and comparing the rest beats a search that sets itself up for each row.
    const char first0 = needle[0];
    const qsizetype rest = needle.size() - 1;
    auto find = [&](const char *from, const char *to) -> const char * {
        for (const char *at = from; to - at > rest;) {
            at = static_cast<const char *>(memchr(at, first0, size_t(to - at - rest)));
            if (!at)
                return nullptr;
            if (rest == 0 || memcmp(at + 1, needle.constData() + 1, size_t(rest)) == 0)
                return at;
            ++at;
        }
        return nullptr;
    };
    const char *begin = folded_.constData();
    size_t candidates = last - first;
    if (narrowed)
        candidates = size_t(std::count(narrowed->begin() + qsizetype(first), narrowed->begin() + qsizetype(last), 1));
    if (narrowed && candidates < (last - first) / 4) {
        // Few rows left: each of them searched on its own.
        for (size_t row = first; row < last; ++row)
            if ((*narrowed)[row])
                matches[row] = find(begin + starts_[row], begin + starts_[row + 1]) != nullptr;
        return;
    }
    const char *end = begin + starts_[last];
    size_t row = first; // hits come in row order: the row of each is found by walking on
    for (const char *at = begin + starts_[first]; at < end;) {
        const char *hit = find(at, end);
        if (!hit)
            break;
        const auto offset = quint32(hit - begin);
        while (starts_[row + 1] <= offset)
            ++row;
        matches[row] = 1;
        at = begin + starts_[row + 1]; // the next row
    }
}
