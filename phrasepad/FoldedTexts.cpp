#include "FoldedTexts.h"
#include <algorithm>
#include <cstring>

FoldedTexts FoldedTexts::Build(const PadLanguage &lang, const std::vector<RowData> &rows)
{
    FoldedTexts folded;
    folded.starts_.reserve(rows.size() + 1);
    // Room for every text at once: a byte of 0x80 or above takes at most 3 in UTF-8. Growing as
    // it goes would copy the whole block each time, and hold two of them while it does.
    qsizetype room = qsizetype(rows.size());
    for (const RowData &row : rows)
        if (const auto bytes = RowBytes(lang, row))
            for (char c : *bytes)
                room += uchar(c) < 0x80 ? 1 : 3;
    folded.utf8_.reserve(room);
    for (const RowData &row : rows) {
        folded.starts_.push_back(quint32(folded.utf8_.size()));
        if (const auto bytes = RowBytes(lang, row))
            folded.utf8_ += AnsiToWide(*bytes, *lang.CodePageRow).toUpper().toUtf8();
        // Texts never hold a line end (it would have ended their record): a search cannot run
        // from one row into the next.
        folded.utf8_ += '\n';
    }
    folded.starts_.push_back(quint32(folded.utf8_.size()));
    return folded;
}

void FoldedTexts::Update(size_t row, const QString &text)
{
    if (row < RowCount())
        edited_[row] = text.toUpper();
}

void FoldedTexts::Match(const QString &wanted, std::vector<char> &matches) const
{
    const size_t rows = RowCount();
    matches.assign(rows, wanted.isEmpty() ? 1 : 0);
    if (!wanted.isEmpty() && !wanted.contains(u'\n')) {
        // UTF-8 keeps substrings: one text holds another exactly when its bytes do.
        const QByteArray needle = wanted.toUtf8();
        const char *begin = utf8_.constData(), *end = begin + utf8_.size();
        size_t row = 0; // hits come in row order: the row of each is found by walking on
        for (const char *at = begin; at < end;) {
            const void *hit = memmem(at, size_t(end - at), needle.constData(), size_t(needle.size()));
            if (!hit)
                break;
            const auto offset = quint32(static_cast<const char *>(hit) - begin);
            while (starts_[row + 1] <= offset)
                ++row;
            matches[row] = 1;
            at = begin + starts_[row + 1]; // the next row
        }
    }
    for (const auto &[row, text] : edited_)
        matches[row] = wanted.isEmpty() || text.contains(wanted);
}
