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
        matches_[side].assign(rows_[side].size(), 1);
        matched_[side].reset(); // the rows kept for filters typed before stay
        return;
    }
    const FoldedTexts &folded = Folded(side);
    std::vector<char> &matches = matches_[side];
    auto &recent = recent_[side];
    // Erasing goes back through filters just typed: their rows are kept, one bit a row.
    const auto known = std::find_if(recent.begin(), recent.end(), [&](const RecentMatch &m) { return m.Filter == filter_[side]; });
    if (known != recent.end()) {
        const size_t rows = rows_[side].size();
        matches.resize(rows);
        // A word of bits at a time: a keystroke in a long list does no more than it must.
        for (size_t word = 0; word * 64 < rows; ++word) {
            const quint64 bits = known->Rows[word];
            char *out = matches.data() + word * 64;
            const size_t count = std::min<size_t>(64, rows - word * 64);
            for (size_t bit = 0; bit < count; ++bit)
                out[bit] = char((bits >> bit) & 1);
        }
    } else {
        // Typing on: only the rows that matched the shorter filter can match the longer one.
        const bool narrow = matched_[side] && filter_[side].contains(*matched_[side]);
        folded.Match(filter_[side], matches, narrow ? &matches : nullptr);
        constexpr size_t MaxRecent = 24;
        if (recent.size() >= MaxRecent)
            recent.erase(recent.begin());
        RecentMatch m{filter_[side], std::vector<quint64>((matches.size() + 63) / 64)};
        for (size_t word = 0; word < m.Rows.size(); ++word) {
            const char *in = matches.data() + word * 64;
            const size_t count = std::min<size_t>(64, matches.size() - word * 64);
            quint64 bits = 0;
            for (size_t bit = 0; bit < count; ++bit)
                bits |= quint64(in[bit] != 0) << bit;
            m.Rows[word] = bits;
        }
        recent.push_back(std::move(m));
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
    const int rows = std::max(counts[SourceSide], counts[DestinationSide]);
    // Usually both sides have the same rows: one list serves both.
    const bool same = counts[SourceSide] == counts[DestinationSide];
    // The trees read the lists as they are: the new ones are made beside them, and the trees are
    // told before and after they take their place.
    std::vector<int> shown[2];
    if (same && !OnlyUntranslated) {
        // A keystroke in a long list comes here: no more than it takes.
        const char *source = matches_[SourceSide].data(), *destination = matches_[DestinationSide].data();
        char *visibleSource = visible_[SourceSide].data(), *visibleDestination = visible_[DestinationSide].data();
        // Into the memory of the list before last: a new one would be paged in afresh.
        std::vector<int> &list = shown[SourceSide];
        list.swap(spareShown_);
        list.resize(size_t(rows));
        int *out = list.data();
        for (int row = 0; row < rows; ++row) {
            const char show = char(source[row] && destination[row]);
            visibleSource[row] = visibleDestination[row] = show;
            *out = row;
            out += show;
        }
        list.resize(size_t(out - list.data()));
    } else {
        for (int row = 0; row < rows; ++row) {
            bool show = true;
            for (TSide side : {SourceSide, DestinationSide})
                if (row < counts[side] && !matches_[side][size_t(row)])
                    show = false;
            if (OnlyUntranslated && row < counts[SourceSide] && row < counts[DestinationSide] && !IsUntranslated(row))
                show = false;
            for (TSide side : {SourceSide, DestinationSide})
                if (row < counts[side]) {
                    visible_[side][size_t(row)] = show;
                    if (show && (side == SourceSide || !same))
                        shown[side].push_back(row);
                }
        }
    }
    bool all[2];
    for (TSide side : {SourceSide, DestinationSide})
        all[side] = shown[same ? SourceSide : side].size() == size_t(counts[side]);
    for (TSide side : {SourceSide, DestinationSide})
        if (all[side] || (same && side == DestinationSide))
            shown[side].clear();
    if (same == sameShown_ && all[SourceSide] == allShown_[SourceSide] && all[DestinationSide] == allShown_[DestinationSide] &&
        shown[SourceSide] == shown_[SourceSide] && shown[DestinationSide] == shown_[DestinationSide]) {
        KeepSpare({&shown[SourceSide], &shown[DestinationSide]});
        return;
    }
    emit VisibilityAboutToChange();
    sameShown_ = same;
    for (TSide side : {SourceSide, DestinationSide}) {
        allShown_[side] = all[side];
        shown_[side].swap(shown[side]);
    }
    KeepSpare({&shown[SourceSide], &shown[DestinationSide], shown_[SourceSide].empty() ? &shown_[SourceSide] : nullptr,
               shown_[DestinationSide].empty() ? &shown_[DestinationSide] : nullptr});
    emit VisibilityChanged();
}

void PhraseEditor::KeepSpare(std::initializer_list<std::vector<int> *> unused)
{
    // The largest room is kept for the next keystroke's list; the rest goes.
    for (std::vector<int> *list : unused)
        if (list && list->capacity() > spareShown_.capacity())
            spareShown_.swap(*list);
    spareShown_.clear();
    for (std::vector<int> *list : unused)
        if (list)
            *list = {};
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
    if (row < 0 || row >= RowCount(from) || !visible_[from][row])
        return -1;
    int k = 0;
    for (int r = 0; r < row; ++r)
        k += visible_[from][r];
    const TSide other = from == SourceSide ? DestinationSide : SourceSide;
    for (int r = 0; r < RowCount(other); ++r)
        if (visible_[other][r] && k-- == 0)
            return r;
    return -1;
}
