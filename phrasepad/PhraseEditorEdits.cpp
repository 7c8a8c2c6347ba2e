// Editing in the editor: row heights while editing, the checks on a typed text, storing it, hints.
#include "PhraseEditor.h"
#include <algorithm>
#include <cmath>

// Divides the text height by 14, rounds to the nearest whole number, then gives 18 per step plus
// 18. For example, 0 gives 18, 21 gives 1.5, which rounds to 2 and so 54, and 30 gives 2.14, which
// rounds to 2 and so 54.
int PhraseEditor::GrownRowHeight(int textHeight)
{
    // Halves go to the even neighbour.
    return int(std::nearbyint(textHeight / 14.0)) * 18 + 18;
}

// The row takes the larger of two grown heights: one for the destination text and one for the
// source row's text, so either fits. The destination text is what was typed, or else the stored
// text. Nothing is emitted when both the row and the height are the same as before, so keystrokes
// that add no line cause no relayout.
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

// An editingRow_ of -1 means no row is being edited, so a second call emits nothing.
void PhraseEditor::EndEdit()
{
    if (editingRow_ < 0)
        return;
    editingRow_ = -1;
    emit RowHeightsChanged();
}

// The side is ignored, so both trees give the edited row the same height, and every other row gets
// DefaultRowHeight.
int PhraseEditor::RowHeight(TSide, int row) const
{
    return row == editingRow_ ? editingHeight_ : DefaultRowHeight;
}

// The text is checked against the language's code page first. On a refusal the person is told and
// no bytes come back, so the caller stores nothing. Otherwise the result is whatever WideToAnsi
// gives.
std::optional<QByteArray> PhraseEditor::Narrow(const QString &text, const PadLanguage &lang, bool allowTabs)
{
    if (const auto refused = CheckPhrase(text, *lang.CodePageRow, lang.DisplayName(), allowTabs)) {
        prompts_.ShowError(refused->Message + " Nothing was changed.");
        return std::nullopt;
    }
    return WideToAnsi(text, *lang.CodePageRow);
}

// Runs before a commit is let through. Tabs are never allowed in a row's own text. A missing
// language or a row out of range passes here, so that StoreEdit gets to report it.
std::optional<TextRefusal> PhraseEditor::CheckEdit(int row, const QString &text) const
{
    const PadLanguage *lang = LanguageAt(language_[DestinationSide]);
    if (!lang || row < 0 || row >= RowCount(DestinationSide))
        return std::nullopt; // StoreEdit tells about these
    return CheckPhrase(text, *lang->CodePageRow, lang->DisplayName(), false);
}

// Only shows the message; the caller selects the refused character with the refusal's Position and
// Length.
void PhraseEditor::TellRefusal(const TextRefusal &refusal)
{
    prompts_.ShowError(refusal.Message +
                       " The character is selected: change or remove it, or press Escape to drop the edit.");
}

// Order matters here: check the row, narrow the text, compare it with the stored bytes, wait for
// folding, store, then mark, refresh and notify. Text equal to the stored bytes counts as
// accepted, so the editor can close without the row being marked as edited.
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
    // A folding worker may still be reading this language, and StoreRowBytes is about to change
    // it.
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

// Only rows flagged HasHint open a hint. The row's kind, form and item select the entry.
bool PhraseEditor::EditHint(int row)
{
    if (row < 0 || row >= RowCount(DestinationSide) || !rows_[DestinationSide][row].HasHint)
        return false;
    const RowData &r = rows_[DestinationSide][row];
    return EditHint(r.Kind, r.FormIndex, r.ItemIndex);
}

// Only messages and component texts carry hints. A temporary RowData addresses the entry in both
// languages. If the destination language lacks the hint, nothing is asked; if the source language
// lacks it, it is shown as empty.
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
    // Keeps asking until the answer passes CheckPhrase or the person cancels; a cancel stores
    // nothing.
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
    // Folding must finish before StoreRowHint changes the language it reads.
    const auto bytes = WideToAnsi(*answer, *destLang.CodePageRow);
    FinishFolding();
    if (!bytes || !StoreRowHint(destLang, r, *bytes))
        return false;
    // The hint may belong to an entry with no row in this tree, and then FindRow gives -1.
    const int row = FindRow(kind, formIndex, itemIndex);
    MarkEdited(row);
    if (row >= 0)
        RefreshFolded(row);
    emit TextsChanged(DestinationSide);
    emit StatusChanged();
    return true;
}

// Linear search of the destination rows. Message rows all carry FormIndex 0, so for a message the
// formIndex argument is not compared.
int PhraseEditor::FindRow(int kind, int formIndex, int itemIndex) const
{
    const auto &rows = rows_[DestinationSide];
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].Kind == kind && rows[i].ItemIndex == itemIndex && (kind == RowData::Message || rows[i].FormIndex == formIndex))
            return int(i);
    return -1;
}
