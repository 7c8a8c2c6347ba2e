#pragma once
// The rows' texts of one side, upper-cased once, for the text filter: one block of bytes in the
// language's own code page (a byte a character) with a line end after each row, so that a filter is
// one search through it, and where each row starts. Rows with a letter whose upper case the code
// page cannot hold as one byte are compared the long way.
#include "LanguageFile.h"
#include "PhraseRows.h"
#include <QByteArray>
#include <QString>
#include <unordered_map>
#include <vector>

class FoldedTexts {
public:
    // The texts of rows in lang (one that lacks an entry gives an empty text).
    static FoldedTexts Build(const PadLanguage &lang, const RowList &rows);

    size_t RowCount() const { return starts_.empty() ? 0 : starts_.size() - 1; }
    // A row's text changed (an edit): filtered from now on by its new text.
    void Update(size_t row, const QString &text);
    // matches[row] := the row's upper-cased text contains wanted, which is upper-cased already.
    // With narrowed, only the rows it marks can match (they matched a filter that wanted contains).
    void Match(const QString &wanted, std::vector<char> &matches, const std::vector<char> *narrowed = nullptr) const;

private:
    void MatchRows(const QByteArray &needle, size_t first, size_t last, std::vector<char> &matches,
                   const std::vector<char> *narrowed) const;

    const CodePageTable *table_ = nullptr;
    QByteArray folded_;
    std::vector<quint32> starts_;
    // Rows compared through their upper-cased Unicode text: those with a letter the block cannot hold,
    // and those edited since.
    std::unordered_map<size_t, QString> unfolded_;
};
