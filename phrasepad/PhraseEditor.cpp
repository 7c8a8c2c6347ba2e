#include "PhraseEditor.h"
#include "LanguageFileToOpen.h"
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

PhraseEditor::PhraseEditor(PadPrompts &prompts, QObject *parent) : QObject(parent), prompts_(prompts) {}

PhraseEditor::~PhraseEditor()
{
    FinishFolding();
}

bool PhraseEditor::Open(const QString &requested)
{
    const TEditableFile editable = EditableLanguageFile(requested, InstalledFolder, DataFolder);
    const QString path = editable.Path;
    auto fail = [&](const QString &why) {
        if (loaded_)
            prompts_.ShowError(why);
        else
            emit OpenFailed(path, why);
        return false;
    };
    // Read into a fresh model: what is shown now stays until the new file is accepted.
    LanguageFile opened;
    QString error;
    TFileDamage damage;
    if (!opened.ReadLanguageFile(path, &error, &damage))
        return fail(WhyNotOpened(path, error));
    const std::vector<int> filled = opened.PadToReference();
    for (size_t k = 1; k < filled.size(); ++k)
        damage.Filled.push_back({opened.Languages[k].DisplayName(), filled[k]});
    if (damage.Any()) {
        const QString first = opened.Languages.empty() ? QStringLiteral("the first language")
                                                    : opened.Languages.front().DisplayName();
        if (!prompts_.AskOpenDamaged(damage.Describe(QFileInfo(path).fileName(), first)))
            return loaded_ ? false
                           : fail(QStringLiteral("%1 is damaged, and you chose not to open it.")
                                      .arg(QDir::toNativeSeparators(path)));
    }
    if (!editable.Error.isEmpty())
        prompts_.ShowError(editable.Error);
    FinishFolding();
    File = std::move(opened);
    File.FileState.Changed = false;
    File.FileState.LanguageFilePath = path;
    loaded_ = true;
    edited_.clear();
    EndEdit();
    language_[SourceSide] = File.Languages.empty() ? -1 : 0;
    language_[DestinationSide] = int(File.Languages.size()) - 1;
    foldedLanguage_[SourceSide] = foldedLanguage_[DestinationSide] = -1;
    emit LanguagesChanged();
    // The two sides' rows are built at once: in a large file each takes a while.
    std::future<RowList> destinationRows;
    if (const PadLanguage *dest = LanguageAt(language_[DestinationSide]))
        destinationRows = std::async(std::launch::async, [dest] { return RowList::Build(*dest); });
    BuildRows(SourceSide, language_[SourceSide]);
    {
        // Rows equal to the source's are dropped before the texts are folded: one list serves both.
        RowList rows = destinationRows.valid() ? destinationRows.get() : RowList();
        SetRows(DestinationSide, rows == rows_[SourceSide] ? rows_[SourceSide] : std::move(rows));
    }
    StartFolding(SourceSide);
    DestinationChanged();
    emit FileOpened(path);
    return true;
}

bool PhraseEditor::IsUserCopy() const
{
    return loaded_ && !DataFolder.isEmpty() && QFileInfo(FilePath()) == QFileInfo(UserCopyPath(DataFolder));
}

QString PhraseEditor::WhyNotOpened(const QString &path, const QString &readError)
{
    const QFileInfo info(path);
    const QString shown = QDir::toNativeSeparators(info.absoluteFilePath());
    if (!info.exists())
        return QStringLiteral("There is no file %1.").arg(shown);
    if (info.isDir())
        return QStringLiteral("%1 is a folder, not a language file.").arg(shown);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("%1 cannot be read: %2.").arg(shown, f.errorString());
    // A line the reader could not take: its own text names the line.
    return QStringLiteral("%1 is not a language file PhrasePad can read (%2).").arg(shown, readError);
}

QStringList PhraseEditor::LanguageNames() const
{
    QStringList names;
    for (const PadLanguage &k : File.Languages)
        names << k.DisplayName();
    return names;
}

const PadLanguage *PhraseEditor::LanguageAt(int index) const
{
    return index >= 0 && size_t(index) < File.Languages.size() ? &File.Languages[index] : nullptr;
}

void PhraseEditor::SetSourceLanguage(int index)
{
    if (!LanguageAt(index) || index == language_[SourceSide])
        return;
    language_[SourceSide] = index;
    ForgetMatches(SourceSide);
    StartFolding(SourceSide);
    emit TextsChanged(SourceSide);
    if (!filter_[SourceSide].isEmpty()) {
        MatchFilter(SourceSide);
        UpdateVisibility();
    }
}

void PhraseEditor::SetDestinationLanguage(int index)
{
    if (!LanguageAt(index))
        return;
    language_[DestinationSide] = index;
    DestinationChanged();
}

void PhraseEditor::DestinationChanged()
{
    counted_ = false;
    ForgetMatches(DestinationSide);
    StartFolding(DestinationSide);
    emit TextsChanged(DestinationSide);
    MatchFilter(DestinationSide);
    ApplyUntranslatedFilter();
    emit StatusChanged();
}

void PhraseEditor::BuildRows(TSide side, int languageIndex)
{
    const PadLanguage *lang = LanguageAt(languageIndex);
    FinishFolding();
    SetRows(side, lang ? RowList::Build(*lang) : RowList());
}

void PhraseEditor::SetRows(TSide side, RowList rows)
{
    FinishFolding();
    counted_ = false;
    rows_[side] = std::move(rows);
    visible_[side].assign(rows_[side].size(), 1);
    // The other tree keeps the list both shared.
    const TSide other = side == SourceSide ? DestinationSide : SourceSide;
    if (sameShown_ && other == DestinationSide)
        shown_[other] = shown_[SourceSide];
    shown_[side].clear();
    allShown_[side] = true;
    sameShown_ = false;
    foldedLanguage_[side] = -1;
    ForgetMatches(side);
    MatchFilter(side);
    emit RowsRebuilt(side);
}

QString PhraseEditor::RowText(TSide side, int row, int languageIndex) const
{
    const PadLanguage *lang = LanguageAt(languageIndex);
    if (!lang || row < 0 || row >= RowCount(side))
        return QString();
    const auto bytes = RowBytes(*lang, rows_[side][row]);
    return bytes ? AnsiToWide(*bytes, *lang->CodePageRow) : QString();
}

QString PhraseEditor::CellText(TSide side, int row, int column) const
{
    if (row < 0 || row >= RowCount(side))
        return QString();
    const RowData &r = rows_[side][row];
    switch (column) {
    case 0:
        return QString::number(row);
    case 1:
        return r.HasHint && (r.Kind != RowData::Message || File.Generation == TModuleGeneration::LMT3)
                   ? QStringLiteral("?")
                   : QString();
    case 2:
        return RowText(side, row, language_[side]);
    }
    return QString();
}

bool PhraseEditor::HintPresent(TSide side, int row) const
{
    const PadLanguage *lang = LanguageAt(language_[side]);
    if (!lang || row < 0 || row >= RowCount(side) || !rows_[side][row].HasHint)
        return false;
    const RowData &r = rows_[side][row];
    if (r.Kind == RowData::Message && File.Generation != TModuleGeneration::LMT3)
        return false;
    const auto hint = RowHint(*lang, r);
    return hint && !hint->isEmpty();
}

bool PhraseEditor::IsUntranslated(int row) const
{
    if (row < 0 || row >= RowCount(DestinationSide) || row >= RowCount(SourceSide) || !LanguageAt(language_[DestinationSide]))
        return false;
    const PadLanguage &dest = File.Languages[size_t(language_[DestinationSide])], &first = File.Languages.front();
    const auto mine = RowView(dest, rows_[DestinationSide][size_t(row)]);
    if (!mine || IsKept(row))
        return false;
    const auto reference = RowView(first, rows_[SourceSide][size_t(row)]);
    if (!reference)
        return RowText(DestinationSide, row, language_[DestinationSide]) == RowText(SourceSide, row, 0);
    // Decoding keeps the length, and plain ASCII reads the same in every code page: most rows are
    // told apart without decoding them.
    if (mine->size() != reference->size())
        return false;
    if (dest.CodePageRow == first.CodePageRow || *mine == *reference) {
        if (*mine != *reference)
            return false;
        if (dest.CodePageRow == first.CodePageRow ||
            std::all_of(mine->begin(), mine->end(), [](char c) { return uchar(c) < 0x80; }))
            return true;
    }
    return AnsiToWide(mine->toByteArray(), *dest.CodePageRow) == AnsiToWide(reference->toByteArray(), *first.CodePageRow);
}

bool PhraseEditor::IsKept(int row) const
{
    const PadLanguage *lang = LanguageAt(language_[DestinationSide]);
    return lang && !lang->Keep.empty() && row >= 0 && row < RowCount(DestinationSide) &&
           lang->Keep.count(RowKey(*lang, rows_[DestinationSide][row]));
}

void PhraseEditor::SetKept(int row, bool keep)
{
    if (!CanEdit(row) || IsKept(row) == keep)
        return;
    PadLanguage &lang = File.Languages[language_[DestinationSide]];
    const QByteArray key = RowKey(lang, rows_[DestinationSide][row]);
    if (keep)
        lang.Keep.insert(key);
    else
        lang.Keep.erase(key);
    MarkEdited(row);
    emit TextsChanged(DestinationSide);
    if (OnlyUntranslated)
        UpdateVisibility();
    emit StatusChanged();
}

QString PhraseEditor::RowContext(TSide side, int row) const
{
    const PadLanguage *lang = LanguageAt(language_[side]);
    return lang && row >= 0 && row < RowCount(side) ? ::RowContext(*lang, rows_[side][row]) : QString();
}

bool PhraseEditor::IsEdited(int row) const
{
    const auto it = edited_.find(language_[DestinationSide]);
    return Changed() && it != edited_.end() && it->second.count(row);
}

int PhraseEditor::EditedCount(int language) const
{
    const auto it = edited_.find(language);
    return Changed() && it != edited_.end() ? int(it->second.size()) : 0;
}

void PhraseEditor::MarkEdited(int row)
{
    Restate(row);
    File.FileState.Changed = true;
    if (row >= 0)
        edited_[language_[DestinationSide]].insert(row);
}

bool PhraseEditor::CanEdit(int row) const
{
    const PadLanguage *lang = LanguageAt(language_[DestinationSide]);
    return lang && row >= 0 && row < RowCount(DestinationSide) && RowView(*lang, rows_[DestinationSide][size_t(row)]);
}

char PhraseEditor::StateOf(int row) const
{
    return char((IsUntranslated(row) ? 1 : 0) | (IsKept(row) ? 2 : 0));
}

void PhraseEditor::EnsureCounted() const
{
    if (counted_)
        return;
    state_.resize(size_t(RowCount(DestinationSide)));
    untranslated_ = kept_ = 0;
    for (int row = 0; row < RowCount(DestinationSide); ++row) {
        state_[size_t(row)] = StateOf(row);
        untranslated_ += state_[size_t(row)] & 1;
        kept_ += (state_[size_t(row)] >> 1) & 1;
    }
    counted_ = true;
}

void PhraseEditor::Restate(int row)
{
    // One row changed: the counts follow it without going through every row again.
    if (!counted_ || row < 0 || size_t(row) >= state_.size())
        return;
    const char before = state_[size_t(row)], after = StateOf(row);
    untranslated_ += (after & 1) - (before & 1);
    kept_ += ((after >> 1) & 1) - ((before >> 1) & 1);
    state_[size_t(row)] = after;
}

int PhraseEditor::UntranslatedCount() const
{
    EnsureCounted();
    return untranslated_;
}

int PhraseEditor::KeptCount() const
{
    EnsureCounted();
    return kept_;
}

int PhraseEditor::EditedCount() const
{
    return EditedCount(language_[DestinationSide]);
}

QString PhraseEditor::StatusText() const
{
    const PadLanguage *lang = LanguageAt(language_[DestinationSide]);
    if (!lang)
        return QString();
    return QStringLiteral("%1: %2 untranslated, %3 kept as they are, %4 edited and not saved")
        .arg(lang->DisplayName()).arg(UntranslatedCount()).arg(KeptCount()).arg(EditedCount());
}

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

int PhraseEditor::GrownRowHeight(int textHeight)
{
    // Halves go to the even neighbour.
    return int(std::nearbyint(textHeight / 14.0)) * 18 + 18;
}

void PhraseEditor::BeginEdit(int row, const std::function<int(const QString &)> &textHeight,
                             const std::optional<QString> &typed)
{
    const QString text = typed ? *typed : RowText(DestinationSide, row, language_[DestinationSide]);
    const int height = std::max(GrownRowHeight(textHeight(text)),
                                GrownRowHeight(textHeight(RowText(SourceSide, row, language_[SourceSide]))));
    if (row == editingRow_ && height == editingHeight_)
        return;
    editingRow_ = row;
    editingHeight_ = height;
    emit RowHeightsChanged();
}

void PhraseEditor::EndEdit()
{
    if (editingRow_ < 0)
        return;
    editingRow_ = -1;
    emit RowHeightsChanged();
}

int PhraseEditor::RowHeight(TSide, int row) const
{
    return row == editingRow_ ? editingHeight_ : DefaultRowHeight;
}

std::optional<QByteArray> PhraseEditor::Narrow(const QString &text, const PadLanguage &lang, bool allowTabs)
{
    if (const auto refused = CheckPhrase(text, *lang.CodePageRow, lang.DisplayName(), allowTabs)) {
        prompts_.ShowError(refused->Message + " Nothing was changed.");
        return std::nullopt;
    }
    return WideToAnsi(text, *lang.CodePageRow);
}

std::optional<TextRefusal> PhraseEditor::CheckEdit(int row, const QString &text) const
{
    const PadLanguage *lang = LanguageAt(language_[DestinationSide]);
    if (!lang || row < 0 || row >= RowCount(DestinationSide))
        return std::nullopt; // StoreEdit tells about these
    return CheckPhrase(text, *lang->CodePageRow, lang->DisplayName(), false);
}

void PhraseEditor::TellRefusal(const TextRefusal &refusal)
{
    prompts_.ShowError(refusal.Message +
                       " The character is selected: change or remove it, or press Escape to drop the edit.");
}

bool PhraseEditor::StoreEdit(int row, const QString &text)
{
    const int langIndex = language_[DestinationSide];
    if (!LanguageAt(langIndex) || row < 0 || row >= RowCount(DestinationSide)) {
        prompts_.ShowError(QStringLiteral("Error occured while saving a phrase. Please restart the program."));
        return false;
    }
    PadLanguage &lang = File.Languages[langIndex];
    const RowData &r = rows_[DestinationSide][row];
    const auto bytes = Narrow(text, lang, false);
    if (!bytes)
        return false;
    const auto old = RowBytes(lang, r);
    if (old && *old == *bytes)
        return true; // accepted unchanged: nothing to mark
    FinishFolding();
    if (!StoreRowBytes(lang, r, *bytes)) {
        prompts_.ShowError(QStringLiteral("Error occured while saving a phrase. Please restart the program."));
        return false;
    }
    MarkEdited(row);
    RefreshFolded(row);
    emit TextsChanged(DestinationSide);
    emit StatusChanged();
    return true;
}

bool PhraseEditor::EditHint(int row)
{
    if (row < 0 || row >= RowCount(DestinationSide) || !rows_[DestinationSide][row].HasHint)
        return false;
    const RowData &r = rows_[DestinationSide][row];
    return EditHint(r.Kind, r.FormIndex, r.ItemIndex);
}

bool PhraseEditor::EditHint(int kind, int formIndex, int itemIndex)
{
    if (kind != RowData::Message && kind != RowData::ComponentText)
        return false;
    const PadLanguage *dest = LanguageAt(language_[DestinationSide]);
    const PadLanguage *src = LanguageAt(language_[SourceSide]);
    if (!dest || !src)
        return false;
    RowData r;
    r.Kind = kind;
    r.FormIndex = formIndex;
    r.ItemIndex = itemIndex;
    const auto destHint = RowHint(*dest, r);
    if (!destHint)
        return false;
    PadPrompts::HintRequest request;
    request.DestinationName = dest->DisplayName();
    request.SourceName = src->DisplayName();
    request.DestinationHint = AnsiToWide(*destHint, *dest->CodePageRow);
    request.SourceHint = AnsiToWide(RowHint(*src, r).value_or(QByteArray()), *src->CodePageRow);
    PadLanguage &destLang = File.Languages[language_[DestinationSide]];
    // A radio group keeps its TAB-separated items in the hint.
    const bool allowTabs = kind == RowData::ComponentText &&
                           IsRadioGroupClass(destLang.ClassNameView(size_t(formIndex), size_t(itemIndex)));
    std::optional<QString> answer;
    for (;;) {
        answer = prompts_.AskHint(request);
        if (!answer)
            return false;
        const auto refused = CheckPhrase(*answer, *destLang.CodePageRow, destLang.DisplayName(), allowTabs);
        if (!refused)
            break;
        // Asked again with what was typed and the refused character selected.
        TellRefusal(*refused);
        request.DestinationHint = *answer;
        request.Selection = {refused->Position, refused->Length};
    }
    const auto bytes = WideToAnsi(*answer, *destLang.CodePageRow);
    FinishFolding();
    if (!bytes || !StoreRowHint(destLang, r, *bytes))
        return false;
    const int row = FindRow(kind, formIndex, itemIndex);
    MarkEdited(row);
    if (row >= 0)
        RefreshFolded(row);
    emit TextsChanged(DestinationSide);
    emit StatusChanged();
    return true;
}

int PhraseEditor::FindRow(int kind, int formIndex, int itemIndex) const
{
    const auto &rows = rows_[DestinationSide];
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].Kind == kind && rows[i].ItemIndex == itemIndex && (kind == RowData::Message || rows[i].FormIndex == formIndex))
            return int(i);
    return -1;
}

std::optional<QString> PhraseEditor::AddLanguage(const QString &name, int charsetPosition)
{
    FinishFolding(); // the language list may move
    if (auto refused = File.AddLanguageSection(name, CharsetListToCharset(charsetPosition), std::nullopt))
        return refused;
    File.FileState.Changed = true;
    emit LanguagesChanged();
    language_[DestinationSide] = int(File.Languages.size()) - 1;
    DestinationChanged();
    return std::nullopt;
}

bool PhraseEditor::Save()
{
    if (!loaded_)
        return false;
    QString path = File.FileState.LanguageFilePath;
    if (File.ChangedOnDisk(path)) {
        const QString question =
            QStringLiteral("%1 was changed by someone else since PhrasePad opened it.\n\n"
                           "Save elsewhere to keep both, overwrite it with your work, or cancel?")
                .arg(QDir::toNativeSeparators(path));
        switch (prompts_.AskChangedOnDisk(question)) {
        case PadPrompts::DiskAnswer::Cancel:
            return false;
        case PadPrompts::DiskAnswer::Overwrite:
            break;
        case PadPrompts::DiskAnswer::SaveElsewhere: {
            const auto chosen = prompts_.AskSavePath(path);
            if (!chosen)
                return false;
            path = *chosen;
            break;
        }
        }
    }
    return WriteTo(path);
}

bool PhraseEditor::SaveAs()
{
    if (!loaded_)
        return false;
    const auto chosen = prompts_.AskSavePath(FilePath());
    return chosen && WriteTo(*chosen);
}

bool PhraseEditor::WriteTo(const QString &path)
{
    QString error;
    if (!File.WriteLanguageFile(path, &error)) {
        prompts_.ShowError(error);
        return false;
    }
    edited_.clear();
    if (path != File.FileState.LanguageFilePath) {
        File.FileState.LanguageFilePath = path;
        emit FileOpened(path);
    }
    emit TextsChanged(DestinationSide);
    emit StatusChanged();
    return true;
}

bool PhraseEditor::CloseRequested()
{
    if (!Changed())
        return true;
    switch (prompts_.Ask(QStringLiteral("Language file has been changed. Do you wish to save changes?"))) {
    case PadPrompts::Answer::Yes:
        return Save();
    case PadPrompts::Answer::No:
        return true;
    case PadPrompts::Answer::Cancel:
        break;
    }
    return false;
}
