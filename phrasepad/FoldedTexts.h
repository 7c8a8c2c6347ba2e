#pragma once
// The rows' texts of one side for the text filter, compared in upper case without a copy of them:
// where each row's text lies in the bytes of the file read, and each byte's upper case in the
// language's own code page. Rows with a letter whose upper case the code page cannot hold as one
// byte, and rows changed since the file was read, are kept upper-cased and compared the long way.
#include "LanguageFile.h"
#include "PhraseRows.h"
#include "RowBits.h"
#include <QByteArray>
#include <QString>
#include <array>
#include <unordered_map>
#include <vector>

class FoldedTexts {
public:
    // The texts of rows in lang (one that lacks an entry gives an empty text).
    static FoldedTexts Build(const PadLanguage &lang, const RowList &rows);

    size_t RowCount() const { return spans_.size(); }
    // A row's text changed (an edit): filtered from now on by its new text.
    void Update(size_t row, const QString &text);
    // Sets the rows whose upper-cased text contains wanted, which is upper-cased already.
    // With narrowed, only the rows it sets can match (they matched a filter that wanted contains);
    // narrowed may be matches itself.
    void Match(const QString &wanted, RowBits &matches, const RowBits *narrowed = nullptr) const;

private:
    struct Span {
        quint32 begin = 0, end = 0;
    };
    // The rows of the words [first, last) of matches.
    void MatchWords(const QByteArray &needle, size_t first, size_t last, quint64 *matches, const quint64 *narrowed) const;
    quint32 LetterBit(uchar upper) const { return quint32(1) << letterBit_[upper]; }

    const CodePageTable *table_ = nullptr;
    // Shares the language's bytes: they stay while the filter reads them, whatever the language does.
    QByteArray source_;
    std::array<uchar, 256> upper_{};
    std::vector<Span> spans_;
    // The letters each row's text holds, a bit a letter for those the texts use most (the others
    // share one bit): a row that lacks one of the filter's letters is not read, and a filter of
    // one letter with a bit of its own is answered from the bits alone.
    static constexpr int SharedBit = 31;
    std::array<uchar, 256> letterBit_{};
    std::vector<quint32> letters_;
    std::unordered_map<size_t, QString> unfolded_;
};
