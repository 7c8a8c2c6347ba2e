// The editor's folded texts, its filters and which rows they leave in view.
#include "PhraseEditor.h"
#include <algorithm>

void PhraseEditor::StartFolding(TSide side)
{
    const int language = language_[side];
    if (!LanguageAt(language) || language == foldedLanguage_[side] || language == foldingLanguage_[side])
        return;
    FinishFolding(side);
    foldingLanguage_[side] = language;
    // Until FinishFolding, neither the language nor the rows change: the worker reads them as they are.
    folding_[side] = std::async(std::launch::async, [lang = &File.Languages[size_t(language)], rows = &rows_[side]] {
        return FoldedTexts::Build(*lang, *rows);
    });
}

void PhraseEditor::FinishFolding(TSide side)
{
    if (!folding_[side].valid())
        return;
    folded_[side] = folding_[side].get();
    foldedLanguage_[side] = foldingLanguage_[side];
    ForgetMatches(side);
    foldingLanguage_[side] = -1;
}

void PhraseEditor::FinishFolding()
{
    FinishFolding(SourceSide);
    FinishFolding(DestinationSide);
}

const FoldedTexts &PhraseEditor::Folded(TSide side)
{
    FinishFolding(side);
    if (foldedLanguage_[side] != language_[side] || folded_[side].RowCount() != rows_[side].size()) {
        const PadLanguage *lang = LanguageAt(language_[side]);
        folded_[side] = lang ? FoldedTexts::Build(*lang, rows_[side]) : FoldedTexts();
        foldedLanguage_[side] = language_[side];
        ForgetMatches(side);
    }
    return folded_[side];
}

void PhraseEditor::RefreshFolded(int row)
{
    FinishFolding();
    // The source side may show the destination language too.
    for (TSide side : {SourceSide, DestinationSide})
        if (foldedLanguage_[side] == language_[DestinationSide]) {
            folded_[side].Update(size_t(row), RowText(side, row, language_[side]));
            ForgetMatches(side);
        }
}

void PhraseEditor::MatchFilter(TSide side)
{
    if (filter_[side].isEmpty()) {
        matches_[side].Assign(rows_[side].size(), true);
        matched_[side].reset(); // the rows kept for filters typed before stay
        return;
    }
    const FoldedTexts &folded = Folded(side);
    RowBits &matches = matches_[side];
    auto &recent = recent_[side];
    // Erasing goes back through filters just typed: their rows are kept.
    const auto known = std::find_if(recent.begin(), recent.end(), [&](const RecentMatch &m) { return m.Filter == filter_[side]; });
    if (known != recent.end()) {
        matches = known->Rows;
    } else {
        // Typing on: only the rows that matched the shorter filter can match the longer one.
        const bool narrow = matched_[side] && filter_[side].contains(*matched_[side]);
        folded.Match(filter_[side], matches, narrow ? &matches : nullptr);
        constexpr size_t MaxRecent = 24;
        if (recent.size() >= MaxRecent)
            recent.erase(recent.begin());
        recent.push_back({filter_[side], matches});
    }
    matched_[side] = filter_[side];
}

void PhraseEditor::ForgetMatches(TSide side)
{
    matched_[side].reset();
    recent_[side].clear();
}

void PhraseEditor::UpdateVisibility()
{
    // A row shows when both filters and the untranslated view let it; paired rows go together.
    const int counts[2] = {RowCount(SourceSide), RowCount(DestinationSide)};
    // Made in the memory of the rows shown before last: a keystroke asks the system for none.
    RowBits (&shown)[2] = nextShown_;
    if (counts[SourceSide] == counts[DestinationSide] && !OnlyUntranslated &&
        matches_[SourceSide].Size() == size_t(counts[SourceSide]) && matches_[DestinationSide].Size() == size_t(counts[SourceSide])) {
        // A keystroke in a long list comes here: a word of rows at a time.
        shown[SourceSide] = matches_[SourceSide];
        quint64 *out = shown[SourceSide].Words();
        const quint64 *other = matches_[DestinationSide].Words();
        for (size_t word = 0; word < shown[SourceSide].WordCount(); ++word)
            out[word] &= other[word];
        shown[DestinationSide] = shown[SourceSide];
    } else {
        const int rows = std::max(counts[SourceSide], counts[DestinationSide]);
        for (TSide side : {SourceSide, DestinationSide})
            shown[side].Assign(size_t(counts[side]), false);
        for (int row = 0; row < rows; ++row) {
            bool show = true;
            for (TSide side : {SourceSide, DestinationSide})
                if (row < counts[side] && !matches_[side].Test(size_t(row)))
                    show = false;
            if (OnlyUntranslated && row < counts[SourceSide] && row < counts[DestinationSide] && !IsUntranslated(row))
                show = false;
            for (TSide side : {SourceSide, DestinationSide})
                shown[side].Set(size_t(row), show);
        }
    }
    if (shown[SourceSide] == visible_[SourceSide] && shown[DestinationSide] == visible_[DestinationSide])
        return;
    // The trees read the rows as they were until told the change is there.
    emit VisibilityAboutToChange();
    for (TSide side : {SourceSide, DestinationSide})
        std::swap(visible_[side], shown[side]);
    emit VisibilityChanged();
}

void PhraseEditor::ApplyTextFilter(TSide filtered, const QString &filter)
{
    const QString wanted = filter.toUpper();
    if (wanted == filter_[filtered])
        return;
    filter_[filtered] = wanted;
    MatchFilter(filtered);
    UpdateVisibility();
}

void PhraseEditor::ApplyUntranslatedFilter()
{
    UpdateVisibility();
}

void PhraseEditor::SetOnlyUntranslated(bool on)
{
    OnlyUntranslated = on;
    ApplyUntranslatedFilter();
}

int PhraseEditor::PairedRow(TSide from, int row) const
{
    const TSide other = from == SourceSide ? DestinationSide : SourceSide;
    return ShownRow(other, ShownPlace(from, row));
}
