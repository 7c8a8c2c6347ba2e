/*
 * Holds the open language file and drives the editor window's two trees, a source side and a
 * destination side. Each side has its own chosen language, row list, visibility bits and filter
 * state, and rows of the two sides are paired by position. Open reads a file into a separate model
 * and swaps it in only once it is accepted, then rebuilds both sides and emits the signals the
 * widgets redraw from. Untranslated and kept counts are cached in state_: they are counted again
 * after counted_ is cleared, or patched one row at a time by Restate. Background folding reads the
 * model, so FinishFolding runs before File or the rows change.
 */
#include "PhraseEditor.h"
#include "LanguageFileToOpen.h"
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

PhraseEditor::PhraseEditor(PadPrompts &prompts, QObject *parent) : QObject(parent), prompts_(prompts) {}

PhraseEditor::~PhraseEditor()
{
    // A folding task still running reads File, so it is waited for before the members are
    // destroyed.
    FinishFolding();
}

bool PhraseEditor::Open(const QString &requested)
{
    const TEditableFile editable = EditableLanguageFile(requested, InstalledFolder, DataFolder);
    const QString path = editable.Path;
    // While no file is shown, failures go to OpenFailed so the window can offer another file. Once
    // a file is shown, they appear in an error box and the current file stays.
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
    // PadToReference gives a count of filled-in records per language. The loop skips index 0, the
    // first language.
    const std::vector<int> filled = opened.PadToReference();
    for (size_t k = 1; k < filled.size(); ++k)
        damage.Filled.push_back({opened.Languages[k].DisplayName(), filled[k]});
    if (damage.Any()) {
        const QString first = opened.Languages.empty() ? QStringLiteral("the first language")
                                                    : opened.Languages.front().DisplayName();
        // Declining on a file that is already shown just returns false. With nothing shown, the
        // refusal is reported through fail.
        if (!prompts_.AskOpenDamaged(damage.Describe(QFileInfo(path).fileName(), first)))
            return loaded_ ? false
                           : fail(QStringLiteral("%1 is damaged, and you chose not to open it.")
                                      .arg(QDir::toNativeSeparators(path)));
    }
    // The error from EditableLanguageFile is shown, but it does not stop the file from opening.
    if (!editable.Error.isEmpty())
        prompts_.ShowError(editable.Error);
    // Folding must end before File is replaced, because it reads the old model.
    FinishFolding();
    File = std::move(opened);
    File.FileState.Changed = false;
    File.FileState.LanguageFilePath = path;
    loaded_ = true;
    edited_.clear();
    EndEdit();
    // The source starts on the first language and the destination on the last; with no languages,
    // both are -1.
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
    // Paths are compared through QFileInfo rather than as strings.
    return loaded_ && !DataFolder.isEmpty() && QFileInfo(FilePath()) == QFileInfo(UserCopyPath(DataFolder));
}

QString PhraseEditor::WhyNotOpened(const QString &path, const QString &readError)
{
    const QFileInfo info(path);
    const QString shown = QDir::toNativeSeparators(info.absoluteFilePath());
    // Checked in order: missing, folder, unreadable. Only a file that can be opened for reading
    // gets the reader's own error.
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
    // An invalid index, or the language already shown, changes nothing.
    if (!LanguageAt(index) || index == language_[SourceSide])
        return;
    language_[SourceSide] = index;
    ForgetMatches(SourceSide);
    StartFolding(SourceSide);
    emit TextsChanged(SourceSide);
    // Filter matches are redone only when the side has a filter.
    if (!filter_[SourceSide].isEmpty()) {
        MatchFilter(SourceSide);
        UpdateVisibility();
    }
}

void PhraseEditor::SetDestinationLanguage(int index)
{
    // Unlike the source, the destination is refreshed even when the index is unchanged.
    if (!LanguageAt(index))
        return;
    language_[DestinationSide] = index;
    DestinationChanged();
}

void PhraseEditor::DestinationChanged()
{
    // Untranslated and kept counts depend on the destination language, so they are counted again
    // on next use.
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
    // Every row of a new list starts visible, and MatchFilter then applies the side's filter.
    visible_[side].Assign(rows_[side].size(), true);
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
    // A row with no text in this language gives an empty string.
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
        // A message row shows the marker only in LMT3 files; other rows show it whenever they have
        // a hint.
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
    // Follows the same LMT3 rule for message rows as column 1 of CellText.
    if (r.Kind == RowData::Message && File.Generation != TModuleGeneration::LMT3)
        return false;
    const auto hint = RowHint(*lang, r);
    return hint && !hint->isEmpty();
}

bool PhraseEditor::IsUntranslated(int row) const
{
    // The row must exist on both sides, because the destination row is compared with the source
    // row at the same position.
    if (row < 0 || row >= RowCount(DestinationSide) || row >= RowCount(SourceSide) || !LanguageAt(language_[DestinationSide]))
        return false;
    const PadLanguage &dest = File.Languages[size_t(language_[DestinationSide])], &first = File.Languages.front();
    const auto mine = RowView(dest, rows_[DestinationSide][size_t(row)]);
    if (!mine || IsKept(row))
        return false;
    // The reference is always the first language's text, whatever language the source side shows,
    // read through the source side's row.
    const auto reference = RowView(first, rows_[SourceSide][size_t(row)]);
    if (!reference)
        return RowText(DestinationSide, row, language_[DestinationSide]) == RowText(SourceSide, row, 0);
    // Decoding keeps the length, and plain ASCII reads the same in every code page: most rows are
    // told apart without decoding them.
    if (mine->size() != reference->size())
        return false;
    // With the same code page, equal bytes mean untranslated and different bytes mean translated.
    // With different code pages, equal bytes decide only when every byte is below 0x80. Otherwise
    // a byte of 0x80 or above could decode to different letters, so the texts are decoded and
    // compared.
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
    // An empty Keep set skips building the row key.
    return lang && !lang->Keep.empty() && row >= 0 && row < RowCount(DestinationSide) &&
           lang->Keep.count(RowKey(*lang, rows_[DestinationSide][row]));
}

void PhraseEditor::SetKept(int row, bool keep)
{
    // Rows without a destination text, and calls that would change nothing, return early, so they
    // are never marked edited.
    if (!CanEdit(row) || IsKept(row) == keep)
        return;
    PadLanguage &lang = File.Languages[language_[DestinationSide]];
    const QByteArray key = RowKey(lang, rows_[DestinationSide][row]);
    if (keep)
        lang.Keep.insert(key);
    else
        lang.Keep.erase(key);
    // MarkEdited updates the counts through Restate and flags the file as changed.
    MarkEdited(row);
    emit TextsChanged(DestinationSide);
    // Only the untranslated view depends on kept rows, so visibility is redone only when it is on.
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
    // Rows count as edited only while the file has unsaved changes.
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
    // Row -1 still marks the file changed, but records no row.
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
    // Bit 1 means untranslated and bit 2 means kept. A kept row equal to the first language gives
    // 2, because IsUntranslated returns false for kept rows.
    return char((IsUntranslated(row) ? 1 : 0) | (IsKept(row) ? 2 : 0));
}

void PhraseEditor::EnsureCounted() const
{
    if (counted_)
        return;
    // Every destination row is evaluated once, and its state is cached for Restate.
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
    // For example, a row going from 1 (untranslated) to 2 (kept) changes untranslated_ by -1 and
    // kept_ by +1.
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

std::optional<QString> PhraseEditor::AddLanguage(const QString &name, int charsetPosition)
{
    FinishFolding(); // the language list may move
    // The combo position becomes a charset; position -1 passes no charset.
    if (auto refused = File.AddLanguageSection(name, CharsetListToCharset(charsetPosition), std::nullopt))
        return refused;
    File.FileState.Changed = true;
    emit LanguagesChanged();
    // The new section is the last language, and it becomes the destination.
    language_[DestinationSide] = int(File.Languages.size()) - 1;
    DestinationChanged();
    return std::nullopt;
}

bool PhraseEditor::Save()
{
    if (!loaded_)
        return false;
    QString path = File.FileState.LanguageFilePath;
    // The question is asked only when ChangedOnDisk reports a change. Overwrite keeps the same
    // path, and Save elsewhere asks for a new one with the current path suggested.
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
            // Cancelling the file picker cancels the save.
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
    // After a successful write, nothing counts as edited. A new path becomes the open file and is
    // announced through FileOpened.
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
        // Yes returns whether saving succeeded, so a failed or cancelled save keeps the window
        // open.
        return Save();
    case PadPrompts::Answer::No:
        return true;
    case PadPrompts::Answer::Cancel:
        break;
    }
    return false;
}
