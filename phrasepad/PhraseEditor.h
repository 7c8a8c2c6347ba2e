#pragma once
// The editor window's logic: the two row lists paired by position, the languages they show,
// filters, edits, hints, saving and the close question. The widgets only show what it says.
#include "LanguageFile.h"
#include "PadPrompts.h"
#include "FoldedTexts.h"
#include "PhraseRows.h"
#include <QList>
#include <future>
#include <QObject>
#include <functional>
#include <map>
#include <set>

enum TSide { SourceSide = 0, DestinationSide = 1 };

class PhraseEditor : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultRowHeight = 36;

    explicit PhraseEditor(PadPrompts &prompts, QObject *parent = nullptr);
    ~PhraseEditor() override;

    LanguageFile File;
    bool OnlyUntranslated = false;

    // Where a language file that cannot be saved in place gets the user's own copy (see
    // EditableLanguageFile); empty folders: every file is edited where it is.
    QString InstalledFolder, DataFolder;

    // Reads, completes and shows the file (or the user's own copy of it). A damaged one is shown
    // only when the person says so. On failure or refusal the editor keeps what it showed before;
    // with nothing shown yet it says why through OpenFailed, else in an error box.
    bool Open(const QString &path);
    QString FilePath() const { return File.FileState.LanguageFilePath; }
    // The file open is the user's own copy in the data folder.
    bool IsUserCopy() const;
    // Why the file could not be opened, in full, for the window that offers another.
    static QString WhyNotOpened(const QString &path, const QString &readError);
    bool Loaded() const { return loaded_; }
    bool Changed() const { return File.FileState.Changed; }

    QStringList LanguageNames() const;
    int Language(TSide side) const { return language_[side]; }
    void SetSourceLanguage(int index);
    void SetDestinationLanguage(int index);

    void BuildRows(TSide side, int languageIndex);
    const RowList &Rows(TSide side) const { return rows_[side]; }
    int RowCount(TSide side) const { return int(rows_[side].size()); }

    QString RowText(TSide side, int row, int languageIndex) const;
    // Text of a cell: 0 the position, 1 the hint marker, 2 the text in the tree's language.
    QString CellText(TSide side, int row, int column) const;
    bool HintPresent(TSide side, int row) const;
    // Equal to the first language's text and not kept as it is.
    bool IsUntranslated(int row) const;
    // The destination language keeps the row's text as it is: it needs no translation.
    bool IsKept(int row) const;
    void SetKept(int row, bool keep);
    // Where the row's text is used ("Message 26", "Form1 > Button1").
    QString RowContext(TSide side, int row) const;
    // Edited since the last save in the destination language: its text or its hint.
    bool IsEdited(int row) const;
    // Distinct rows of a language edited since the last save.
    int EditedCount(int language) const;
    bool CanEdit(int row) const;
    int UntranslatedCount() const;
    int KeptCount() const;
    int EditedCount() const;
    QString StatusText() const;

    bool IsRowVisible(TSide side, int row) const { return row >= 0 && visible_[side].Test(size_t(row)); }
    // The rows that show, in order: how many, the one at a place among them (or -1), and the
    // place of a row among them (or -1 while it is hidden).
    int ShownCount(TSide side) const { return int(visible_[side].Ones()); }
    int ShownRow(TSide side, int place) const { return place < 0 ? -1 : int(visible_[side].Select(size_t(place))); }
    int ShownPlace(TSide side, int row) const { return IsRowVisible(side, row) ? int(visible_[side].Rank(size_t(row))) : -1; }
    // The filter of one side: rows whose text in that side's language contains it (in upper case).
    // Both sides' filters and the untranslated view hold together, whatever language is shown.
    void ApplyTextFilter(TSide filtered, const QString &filter);
    void ApplyUntranslatedFilter();
    void SetOnlyUntranslated(bool on);
    // The row at the same position among the other tree's visible rows, or -1.
    int PairedRow(TSide from, int row) const;

    // In-place editing: the edited row and its source partner grow to show their texts.
    static int GrownRowHeight(int textHeight);
    // typed: the editor's text so far, which replaces the stored one while the person types.
    void BeginEdit(int row, const std::function<int(const QString &)> &textHeight,
                   const std::optional<QString> &typed = std::nullopt);
    void EndEdit();
    int EditingRow() const { return editingRow_; }
    int RowHeight(TSide side, int row) const;

    // Why an edit of the destination row cannot be stored as it is, without telling anyone.
    std::optional<TextRefusal> CheckEdit(int row, const QString &text) const;
    // Tells why an edit in progress was refused; the editor stays open with the text.
    void TellRefusal(const TextRefusal &refusal);
    // Stores an accepted edit of the destination row; false (after telling why) when refused.
    bool StoreEdit(int row, const QString &text);
    // Opens the hint dialog for a destination row and stores what it returns.
    bool EditHint(int row);
    bool EditHint(int kind, int formIndex, int itemIndex);
    // Returns the message to show when refused.
    std::optional<QString> AddLanguage(const QString &name, int charsetPosition);
    // Writes the file; asks first when someone else changed it on disk since it was read.
    bool Save();
    // Writes the file under a name the person picks, and goes on with that file.
    bool SaveAs();
    // Asks about unsaved changes; true when the window may close.
    bool CloseRequested();

signals:
    void FileOpened(const QString &path);
    // Nothing is shown and the file could not be opened: why, in full.
    void OpenFailed(const QString &path, const QString &why);
    void RowsRebuilt(TSide side);
    void LanguagesChanged();
    void TextsChanged(TSide side);
    // The shown rows are about to change: the trees still read the lists as they were.
    void VisibilityAboutToChange();
    void VisibilityChanged();
    void RowHeightsChanged();
    void StatusChanged();

private:
    const PadLanguage *LanguageAt(int index) const;
    void SetRows(TSide side, RowList rows);
    void DestinationChanged();
    std::optional<QByteArray> Narrow(const QString &text, const PadLanguage &lang, bool allowTabs);
    // Marks a changed destination row: edited, and counted again.
    void MarkEdited(int row);
    // Untranslated (1) and kept (2) of a destination row; the counts of all rows, kept up to date.
    char StateOf(int row) const;
    void EnsureCounted() const;
    void Restate(int row);
    int FindRow(int kind, int formIndex, int itemIndex) const;
    // Upper-cased texts of a side's rows in its language: folded on a worker thread as soon as
    // the side shows a language, so that the first keystroke of a filter finds them ready.
    void StartFolding(TSide side);
    // Waits for the folding under way: it reads the model, which must not change meanwhile.
    void FinishFolding();
    void FinishFolding(TSide side);
    const FoldedTexts &Folded(TSide side);
    void RefreshFolded(int row);
    void MatchFilter(TSide side);
    // The texts or the language of a side changed: the rows kept for its filters no longer hold.
    void ForgetMatches(TSide side);
    void UpdateVisibility();
    bool WriteTo(const QString &path);

    PadPrompts &prompts_;
    bool loaded_ = false;
    int language_[2] = {-1, -1};
    RowList rows_[2];
    RowBits visible_[2];
    RowBits nextShown_[2]; // room for the next keystroke's rows
    // Per language: the destination rows edited since the last save.
    std::map<int, std::set<int>> edited_;
    QString filter_[2];
    RowBits matches_[2];
    // The filter matches_ holds the rows of, while the texts stay as they were: a longer filter
    // that contains it looks at those rows only.
    std::optional<QString> matched_[2];
    // The rows of the filters typed last on each side, while the texts stay as they were.
    struct RecentMatch {
        QString Filter;
        RowBits Rows;
    };
    std::vector<RecentMatch> recent_[2];
    FoldedTexts folded_[2];
    int foldedLanguage_[2] = {-1, -1};
    std::future<FoldedTexts> folding_[2];
    int foldingLanguage_[2] = {-1, -1};
    mutable bool counted_ = false;
    mutable std::vector<char> state_;
    mutable int untranslated_ = 0, kept_ = 0;
    int editingRow_ = -1;
    int editingHeight_ = DefaultRowHeight;
};
