#pragma once
// The rows' texts of one side, decoded and upper-cased once, for the text filter: one block of
// UTF-8 with a line end after each row, so a filter is one search through it, and a row's start.
#include "LanguageFile.h"
#include "PhraseRows.h"
#include <QByteArray>
#include <QString>
#include <unordered_map>
#include <vector>

class FoldedTexts {
public:
    // The texts of rows in lang (one that lacks an entry gives an empty text).
    static FoldedTexts Build(const PadLanguage &lang, const std::vector<RowData> &rows);

    size_t RowCount() const { return starts_.empty() ? 0 : starts_.size() - 1; }
    // A row's text changed (an edit): filtered from now on by its new text.
    void Update(size_t row, const QString &text);
    // matches[row] := the row's upper-cased text contains wanted, which is upper-cased already.
    void Match(const QString &wanted, std::vector<char> &matches) const;

private:
    QByteArray utf8_;
    std::vector<quint32> starts_;
    std::unordered_map<size_t, QString> edited_;
};
