#include "PhraseEditor.h"
#include <cmath>

PhraseEditor::PhraseEditor(PadPrompts &prompts, QObject *parent) : QObject(parent), prompts_(prompts) {}

bool PhraseEditor::Open(const QString &path)
{
    File.Prognust.Changed = false;
    File.Prognust.LanguageFilePath = path;
    QString error;
    if (!File.ReadLanguageFile(path, &error)) {
        // Nothing of a half-read file may be edited or saved over the whole one.
        File.Kalbos.clear();
        prompts_.ShowError(error);
        return false;
    }
    loaded_ = true;
    File.PadToReference();
    if (File.Kalbos.empty())
        return true;
    language_[SourceSide] = 0;
    language_[DestinationSide] = int(File.Kalbos.size()) - 1;
    emit LanguagesChanged();
    BuildRows(SourceSide, language_[SourceSide]);
    BuildRows(DestinationSide, language_[DestinationSide]);
    DestinationChanged();
    return true;
}

QStringList PhraseEditor::LanguageNames() const
{
    QStringList names;
    for (const tkalba &k : File.Kalbos)
        names << k.DisplayName();
    return names;
}

const tkalba *PhraseEditor::LanguageAt(int index) const
{
    return index >= 0 && size_t(index) < File.Kalbos.size() ? &File.Kalbos[index] : nullptr;
}

void PhraseEditor::SetSourceLanguage(int index)
{
    if (!LanguageAt(index) || index == language_[SourceSide])
        return;
    language_[SourceSide] = index;
    emit TextsChanged(SourceSide);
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
    emit TextsChanged(DestinationSide);
    ApplyUntranslatedFilter();
    emit StatusChanged();
}

void PhraseEditor::BuildRows(TSide side, int languageIndex)
{
    const tkalba *lang = LanguageAt(languageIndex);
    rows_[side] = lang ? ::BuildRows(*lang) : std::vector<RowData>();
    visible_[side].assign(rows_[side].size(), 1);
    emit RowsRebuilt(side);
}

QString PhraseEditor::RowText(TSide side, int row, int languageIndex) const
{
    const tkalba *lang = LanguageAt(languageIndex);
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
    const tkalba *lang = LanguageAt(language_[side]);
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
    if (row < 0 || row >= RowCount(DestinationSide) || row >= RowCount(SourceSide) || !CanEdit(row))
        return false;
    return RowText(DestinationSide, row, language_[DestinationSide]) == RowText(SourceSide, row, 0);
}

bool PhraseEditor::IsEdited(int row) const
{
    return Changed() && EditedRows.contains(row);
}

bool PhraseEditor::CanEdit(int row) const
{
    const tkalba *lang = LanguageAt(language_[DestinationSide]);
    return lang && row >= 0 && row < RowCount(DestinationSide) && RowBytes(*lang, rows_[DestinationSide][row]);
}

int PhraseEditor::UntranslatedCount() const
{
    int n = 0;
    for (int row = 0; row < RowCount(DestinationSide); ++row)
        n += IsUntranslated(row);
    return n;
}

int PhraseEditor::EditedCount() const
{
    if (!Changed())
        return 0;
    QList<int> distinct = EditedRows;
    std::sort(distinct.begin(), distinct.end());
    return int(std::unique(distinct.begin(), distinct.end()) - distinct.begin());
}

QString PhraseEditor::StatusText() const
{
    const tkalba *lang = LanguageAt(language_[DestinationSide]);
    if (!lang)
        return QString();
    return QStringLiteral("%1: %2 untranslated, %3 edited and not saved")
        .arg(lang->DisplayName()).arg(UntranslatedCount()).arg(EditedCount());
}

void PhraseEditor::ApplyTextFilter(TSide filtered, const QString &filter)
{
    const TSide paired = filtered == SourceSide ? DestinationSide : SourceSide;
    const QString wanted = filter.toUpper();
    for (int row = 0; row < RowCount(filtered); ++row) {
        const bool show = wanted.isEmpty() || CellText(filtered, row, 2).toUpper().contains(wanted);
        visible_[filtered][row] = show;
        if (row < RowCount(paired))
            visible_[paired][row] = show;
    }
    emit VisibilityChanged();
}

void PhraseEditor::ApplyUntranslatedFilter()
{
    for (int row = 0; row < RowCount(DestinationSide) && row < RowCount(SourceSide); ++row) {
        const bool show = !OnlyUntranslated || IsUntranslated(row);
        visible_[DestinationSide][row] = show;
        visible_[SourceSide][row] = show;
    }
    emit VisibilityChanged();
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

std::optional<QByteArray> PhraseEditor::Narrow(const QString &text, const tkalba &lang, bool allowTabs)
{
    // A line break would end the record early; a TAB would shift the fields after it.
    for (QChar c : text)
        if (c == u'\r' || c == u'\n' || (c == u'\t' && !allowTabs)) {
            prompts_.ShowError(QStringLiteral("A phrase cannot hold a TAB or a line break. Nothing was changed."));
            return std::nullopt;
        }
    QChar bad;
    const auto bytes = WideToAnsi(text, *lang.CodePageRow, &bad);
    if (!bytes)
        prompts_.ShowError(QStringLiteral("The character \"%1\" (U+%2) cannot be stored in the code page %3 of "
                                          "the language %4. Nothing was changed.")
                               .arg(bad)
                               .arg(bad.unicode(), 4, 16, QChar(u'0'))
                               .arg(lang.CodePageRow->codePage)
                               .arg(lang.DisplayName()));
    return bytes;
}

bool PhraseEditor::StoreEdit(int row, const QString &text)
{
    const int langIndex = language_[DestinationSide];
    if (!LanguageAt(langIndex) || row < 0 || row >= RowCount(DestinationSide)) {
        prompts_.ShowError(QStringLiteral("Error occured while saving a phrase. Please restart the program."));
        return false;
    }
    tkalba &lang = File.Kalbos[langIndex];
    const RowData &r = rows_[DestinationSide][row];
    const auto bytes = Narrow(text, lang, false);
    if (!bytes)
        return false;
    const auto old = RowBytes(lang, r);
    if (old && *old == *bytes)
        return true; // accepted unchanged: nothing to mark
    if (!StoreRowBytes(lang, r, *bytes)) {
        prompts_.ShowError(QStringLiteral("Error occured while saving a phrase. Please restart the program."));
        return false;
    }
    File.Prognust.Changed = true;
    EditedRows.append(row);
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
    const tkalba *dest = LanguageAt(language_[DestinationSide]);
    const tkalba *src = LanguageAt(language_[SourceSide]);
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
    const auto answer = prompts_.AskHint(request);
    if (!answer)
        return false;
    tkalba &destLang = File.Kalbos[language_[DestinationSide]];
    // A radio group keeps its TAB-separated items in the hint.
    const bool allowTabs = kind == RowData::ComponentText &&
                           IsRadioGroupClass(destLang.Forms[formIndex].Components[itemIndex].ClassName);
    const auto bytes = Narrow(*answer, destLang, allowTabs);
    if (!bytes || !StoreRowHint(destLang, r, *bytes))
        return false;
    File.Prognust.Changed = true;
    emit TextsChanged(DestinationSide);
    emit StatusChanged();
    return true;
}

std::optional<QString> PhraseEditor::AddLanguage(const QString &name, int charsetPosition)
{
    if (auto refused = File.AddLanguageSection(name, CharsetListToCharset(charsetPosition), std::nullopt))
        return refused;
    File.Prognust.Changed = true;
    emit LanguagesChanged();
    language_[DestinationSide] = int(File.Kalbos.size()) - 1;
    DestinationChanged();
    return std::nullopt;
}

bool PhraseEditor::Save()
{
    if (!loaded_)
        return false;
    QString error;
    if (!File.WriteLanguageFile(File.Prognust.LanguageFilePath, &error)) {
        prompts_.ShowError(error);
        return false;
    }
    EditedRows.clear();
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
