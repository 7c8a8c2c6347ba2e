/*
 * Drives PhraseEditor through its public calls against comps.txt files written to temporary
 * folders, with ScriptedPrompts standing in for the dialogs. The fixture's Open writes the bytes,
 * builds an editor over the shared prompts and opens the file. Tests then read rows, cells, counts
 * and saved bytes, and check what the prompts recorded. Answers must be queued before the call
 * that asks. An empty queue gives the cautious default (Cancel, or no text), and several tests
 * rely on that to end a dialog loop. Most tests use TwoLanguageFile, whose 145 rows the constants
 * below map.
 */
#include "PhraseEditor.h"
#include "LanguageFileToOpen.h"
#include "PadTestSupport.h"
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Rows of TwoLanguageFile: 0 caption, 1 button, 2 and 3 combo items, 4 tab sheet, 5.. messages.
constexpr int ButtonRow = 1, CurrentItemRow = 3, TabRow = 4;
// Messages follow the five component rows, so message n sits at row 4 + n: message 1 at row 5,
// message 3 at row 7, message 115 at row 119.
constexpr int MessageRow(int number) { return 4 + number; }

struct PhrasePadLogic : ::testing::Test {
    ScriptedPrompts prompts;
    // Declared before editor, so reverse destruction order removes the editor before its temporary
    // file and folder.
    std::unique_ptr<TempLanguageFile> file;
    std::unique_ptr<PhraseEditor> editor;

    void Open(const QByteArray &bytes)
    {
        // Each call replaces both the file and the editor, so a test may open several files in
        // turn, as HintMarkers does.
        file = std::make_unique<TempLanguageFile>(bytes);
        editor = std::make_unique<PhraseEditor>(prompts);
        // A failed ASSERT here returns only from this helper, and the test body then runs on with
        // the editor as it is.
        ASSERT_TRUE(editor->Open(file->path));
    }
    std::vector<int> Visible(TSide side) const
    {
        // Rows come out in ascending order, so results compare directly with sorted expected
        // vectors.
        std::vector<int> rows;
        for (int r = 0; r < editor->RowCount(side); ++r)
            if (editor->IsRowVisible(side, r))
                rows.push_back(r);
        return rows;
    }
};

} // namespace

TEST_F(PhrasePadLogic, OpensFirstAsSourceAndLastAsDestination)
{
    Open(TwoLanguageFile(true));
    EXPECT_EQ(editor->LanguageNames(), QStringList({"English", "Russian"}));
    EXPECT_EQ(editor->Language(SourceSide), 0);
    EXPECT_EQ(editor->Language(DestinationSide), 1);
    // Five component rows plus 140 messages give 145 rows on each side.
    EXPECT_EQ(editor->RowCount(SourceSide), 145);
    EXPECT_EQ(editor->RowCount(DestinationSide), 145);
    // Column 2 holds the row's text, decoded from the destination's code page back to Unicode.
    EXPECT_EQ(editor->CellText(DestinationSide, ButtonRow, 2), u"Сохранить"_qs);
    EXPECT_EQ(editor->CellText(DestinationSide, 2, 0), "2");
    EXPECT_FALSE(editor->Changed());
    EXPECT_TRUE(prompts.Errors.isEmpty());
}

TEST_F(PhrasePadLogic, DamagedFileRefusedLeavesEditorEmpty)
{
    // The fixture file opens without a damage report, so the single report counted below belongs
    // to the broken file.
    Open(TwoLanguageFile(true));
    PhraseEditor bad(prompts);
    TempLanguageFile broken(Lines({"%English\t0\t0", "$m", "=\tno name"}));
    // OpenDamaged is false by default, so the damage question is answered no and Open fails.
    EXPECT_FALSE(bad.Open(broken.path)); // the person did not open it anyway
    ASSERT_EQ(prompts.DamageReports.size(), 1);
    EXPECT_TRUE(prompts.DamageReports[0].contains("Line 3: a form without a name.")) << prompts.DamageReports[0].toStdString();
    EXPECT_TRUE(bad.LanguageNames().isEmpty());
    EXPECT_EQ(bad.RowCount(DestinationSide), 0);
    EXPECT_FALSE(bad.Save()); // a half-read file is never written over the whole one
    // AddLanguage returns a refusal text on failure and nothing on success; with no file loaded it
    // refuses.
    EXPECT_TRUE(bad.AddLanguage("New", 3).has_value());
    // Refusing the damaged file leaves its bytes exactly as written.
    EXPECT_EQ(broken.Read(), Lines({"%English\t0\t0", "$m", "=\tno name"}));
}

TEST_F(PhrasePadLogic, UntranslatedRowsCompareWithFirstLanguage)
{
    Open(TwoLanguageFile(true));
    std::vector<int> untranslated;
    for (int r = 0; r < editor->RowCount(DestinationSide); ++r)
        if (editor->IsUntranslated(r))
            untranslated.push_back(r);
    // A row is untranslated when its destination text equals the first language's. The combo item
    // Current, the tab sheet Service and message 3 stay English. The button differs in text, even
    // though its Russian hint is empty.
    EXPECT_EQ(untranslated, std::vector<int>({CurrentItemRow, TabRow, MessageRow(3)}));
    EXPECT_EQ(editor->UntranslatedCount(), 3);

    // The only-untranslated view hides the same rows on both sides, so source and destination rows
    // stay paired.
    editor->SetOnlyUntranslated(true);
    EXPECT_EQ(Visible(DestinationSide), untranslated);
    EXPECT_EQ(Visible(SourceSide), untranslated);
    editor->SetOnlyUntranslated(false);
    EXPECT_EQ(Visible(DestinationSide).size(), 145u);
}

// A text that stays the same (a name, a number) is marked as kept: it leaves the untranslated
// count and view, counts as an edit until saved, and is kept in the saved file.
TEST_F(PhrasePadLogic, KeptRowsAreNotUntranslatedAndAreSaved)
{
    Open(TwoLanguageFile(true));
    editor->SetOnlyUntranslated(true);
    editor->SetKept(MessageRow(3), true);
    EXPECT_TRUE(editor->IsKept(MessageRow(3)));
    EXPECT_FALSE(editor->IsUntranslated(MessageRow(3)));
    // Three untranslated rows minus the kept message 3 leaves 2.
    EXPECT_EQ(editor->UntranslatedCount(), 2);
    EXPECT_EQ(Visible(DestinationSide), std::vector<int>({CurrentItemRow, TabRow}));
    // Marking counts as an edit, so the status line reports one edited row not yet saved.
    EXPECT_TRUE(editor->IsEdited(MessageRow(3)));
    EXPECT_EQ(editor->StatusText(), "Russian: 2 untranslated, 1 kept as they are, 1 edited and not saved");
    editor->SetKept(ButtonRow, true); // a translated text may be marked too
    editor->SetKept(ButtonRow, false);
    EXPECT_FALSE(editor->IsKept(ButtonRow));
    // The mark belongs to the destination language only.
    editor->SetDestinationLanguage(0);
    EXPECT_FALSE(editor->IsKept(MessageRow(3)));
    editor->SetDestinationLanguage(1);
    ASSERT_TRUE(editor->Save());
    // The mark is written as a #Keep line naming the row's key, $3 for message 3, right after the
    // Russian header.
    EXPECT_TRUE(file->Read().contains("%Russian\t204\t5\r\n#Keep\t$3\r\n"));

    PhraseEditor reopened(prompts);
    ASSERT_TRUE(reopened.Open(file->path));
    // Reading the file back restores the mark without counting it as a change.
    EXPECT_TRUE(reopened.IsKept(MessageRow(3)));
    EXPECT_EQ(reopened.UntranslatedCount(), 2);
    EXPECT_FALSE(reopened.Changed());
    EXPECT_EQ(reopened.RowContext(SourceSide, MessageRow(3)), "Message 3");
}

TEST_F(PhrasePadLogic, TextFilterIgnoresCaseAndPairsRows)
{
    Open(TwoLanguageFile(true));
    // Case is ignored, so message 11 and messages 110 to 119 match, eleven rows, and the
    // destination side shows the same rows.
    editor->ApplyTextFilter(SourceSide, "message 11");
    std::vector<int> want = {MessageRow(11)};
    for (int n = 110; n <= 119; ++n)
        want.push_back(MessageRow(n));
    EXPECT_EQ(Visible(SourceSide), want);
    EXPECT_EQ(Visible(DestinationSide), want);
    // The destination filter reads the destination's own texts.
    editor->ApplyTextFilter(SourceSide, "");
    editor->ApplyTextFilter(DestinationSide, u"сохранить"_qs);
    EXPECT_EQ(Visible(DestinationSide), std::vector<int>({ButtonRow}));
    EXPECT_EQ(Visible(SourceSide), std::vector<int>({ButtonRow}));
    // Both sides show only the button, so PairedRow maps it to the same row.
    EXPECT_EQ(editor->PairedRow(DestinationSide, ButtonRow), ButtonRow);
    editor->ApplyTextFilter(DestinationSide, "");
    EXPECT_EQ(Visible(SourceSide).size(), 145u);
}

// Erasing a filter back to one typed before finds what that filter finds now: an edit in between
// counts, and so does the other language shown in between.
TEST_F(PhrasePadLogic, ErasedFilterSeesEditsMadeSince)
{
    Open(TwoLanguageFile(true));
    // Each keystroke narrows the previous filter; the final x leaves no row matching.
    for (const QString &typed : {u"с"_qs, u"со"_qs, u"сох"_qs, u"сохр"_qs, u"сохрx"_qs})
        editor->ApplyTextFilter(DestinationSide, typed);
    EXPECT_TRUE(Visible(DestinationSide).empty());
    // Message 1 now holds сохр. Stepping back to the shorter filter finds it only if current texts
    // are searched rather than the rows that filter found before the edit.
    ASSERT_TRUE(editor->StoreEdit(MessageRow(1), u"Сохранено"_qs));
    editor->ApplyTextFilter(DestinationSide, u"сохр"_qs);
    EXPECT_EQ(Visible(DestinationSide), std::vector<int>({ButtonRow, MessageRow(1)}));
    // With the destination shown in English, save matches the button's English text, and Message 1
    // does not.
    editor->ApplyTextFilter(DestinationSide, u"save"_qs);
    editor->SetDestinationLanguage(0);
    EXPECT_EQ(Visible(DestinationSide), std::vector<int>({ButtonRow}));
    editor->SetDestinationLanguage(1);
    // Back in Russian, retyping сохр finds both the button and the edited message again.
    editor->ApplyTextFilter(DestinationSide, u"сохр"_qs);
    EXPECT_EQ(Visible(DestinationSide), std::vector<int>({ButtonRow, MessageRow(1)}));
}

TEST_F(PhrasePadLogic, PairedRowCountsVisibleRows)
{
    Open(TwoLanguageFile(true));
    EXPECT_EQ(editor->PairedRow(SourceSide, 7), 7);
    editor->ApplyTextFilter(SourceSide, "zzz");
    // A filter matching nothing hides row 7, and a hidden row has no partner, so the result is -1.
    EXPECT_EQ(editor->PairedRow(SourceSide, 7), -1);
}

TEST_F(PhrasePadLogic, EditStoresThroughDestinationCodePage)
{
    Open(TwoLanguageFile(true));
    ASSERT_TRUE(editor->StoreEdit(TabRow, u"Сервис"_qs));
    // Component(0, 2) is the first form's third component, the tab sheet. The edit is stored as
    // code page 1251 bytes in Russian only, while English keeps Service.
    EXPECT_EQ(editor->File.Languages[1].Component(0, 2).Text, *WideToAnsi(u"Сервис"_qs, CodePage1251));
    EXPECT_TRUE(editor->Changed());
    EXPECT_TRUE(editor->IsEdited(TabRow));
    EXPECT_EQ(editor->EditedCount(), 1);
    EXPECT_EQ(editor->File.Languages[0].Component(0, 2).Text, "Service");
}

TEST_F(PhrasePadLogic, EditOfListItemKeepsEmptyItem)
{
    Open(TwoLanguageFile(true));
    ASSERT_TRUE(editor->StoreEdit(CurrentItemRow, u"Текущий"_qs));
    // Row 3 is list index 2 of Авто, empty, Current. Replacing it keeps the empty middle item, so
    // two tabs still separate the first and last items.
    EXPECT_EQ(editor->File.Languages[1].Component(0, 1).Text,
              *WideToAnsi(u"Авто\t\tТекущий"_qs, CodePage1251));
}

TEST_F(PhrasePadLogic, UnmappableCharacterIsRefusedAndNamed)
{
    Open(TwoLanguageFile(true));
    const QByteArray before = editor->File.Languages[1].Component(0, 0).Text;
    EXPECT_FALSE(editor->StoreEdit(ButtonRow, u"Išsaugoti"_qs)); // š is not in code page 1251
    ASSERT_EQ(prompts.Errors.size(), 1);
    // The error quotes the refused character and names the code page.
    EXPECT_TRUE(prompts.Errors[0].contains(u"\"š\""_qs)) << prompts.Errors[0].toStdString();
    EXPECT_TRUE(prompts.Errors[0].contains("1251"));
    // A refused edit leaves the bytes, the changed flag and the edited count as they were.
    EXPECT_EQ(editor->File.Languages[1].Component(0, 0).Text, before);
    EXPECT_FALSE(editor->Changed());
    EXPECT_EQ(editor->EditedCount(), 0);

    // Text with a line break is refused too and stores nothing.
    EXPECT_FALSE(editor->StoreEdit(ButtonRow, "two\nlines"));
    EXPECT_EQ(editor->File.Languages[1].Component(0, 0).Text, before);
}

TEST_F(PhrasePadLogic, EditedColourLastsUntilSave)
{
    Open(TwoLanguageFile(true));
    // Edited back to the English text: still edited, not untranslated, until saved.
    ASSERT_TRUE(editor->StoreEdit(ButtonRow, "Save"));
    EXPECT_TRUE(editor->IsEdited(ButtonRow));
    ASSERT_TRUE(editor->Save());
    EXPECT_FALSE(editor->IsEdited(ButtonRow));
    // Once saved, Save equals the English text, so the row counts as untranslated again.
    EXPECT_TRUE(editor->IsUntranslated(ButtonRow));
    EXPECT_FALSE(editor->Changed());
    // The saved record keeps the empty hint field after the text, as the Russian record had it.
    EXPECT_TRUE(file->Read().contains("&Button1\tTButton\tSave\t\r\n"));
}

TEST_F(PhrasePadLogic, HintMarkers)
{
    // Runs once for each file version; Open replaces the editor on each pass.
    for (bool lmt3 : {true, false}) {
        Open(TwoLanguageFile(lmt3));
        const int m115 = MessageRow(115);
        // Column 1 shows ? where the source row has a hint. Message 115's backslash hint shows
        // only in a file with the @FileVersion 3.00 line.
        EXPECT_EQ(editor->CellText(SourceSide, m115, 1), lmt3 ? "?" : "") << lmt3;
        EXPECT_EQ(editor->HintPresent(SourceSide, m115), lmt3) << lmt3;      // "Message 115\on screen"
        EXPECT_FALSE(editor->HintPresent(DestinationSide, m115)) << lmt3;    // no backslash
        // The button's hint shows in either version; the Russian button has none, and the tab
        // sheet shows nothing in column 1.
        EXPECT_EQ(editor->CellText(SourceSide, ButtonRow, 1), "?");
        EXPECT_TRUE(editor->HintPresent(SourceSide, ButtonRow));
        EXPECT_FALSE(editor->HintPresent(DestinationSide, ButtonRow));
        EXPECT_EQ(editor->CellText(SourceSide, TabRow, 1), "");
    }
}

TEST_F(PhrasePadLogic, HintSavedOnMessageWithoutBackslash)
{
    Open(TwoLanguageFile(true));
    const int m115 = MessageRow(115);
    // An empty answer still counts as an answer: it writes an empty hint rather than cancelling.
    prompts.HintAnswers = {QString()};
    ASSERT_TRUE(editor->EditHint(m115));
    ASSERT_EQ(prompts.HintRequests.size(), 1u);
    // The dialog gets the English hint after the backslash, the empty Russian one and the
    // destination's name.
    EXPECT_EQ(prompts.HintRequests[0].SourceHint, "on screen");
    EXPECT_EQ(prompts.HintRequests[0].DestinationHint, "");
    EXPECT_EQ(prompts.HintRequests[0].DestinationName, "Russian");
    // Message(114) is zero-based, so it is message 115; the empty hint leaves a bare trailing
    // backslash on the Russian text.
    EXPECT_EQ(editor->File.Languages[1].Message(114), *WideToAnsi(u"Сообщение 115\\"_qs, CodePage1251));
    EXPECT_TRUE(editor->Changed());

    prompts.HintAnswers = {u"на экране"_qs};
    ASSERT_TRUE(editor->EditHint(m115));
    // A real hint goes after that backslash, and the destination now shows a hint.
    EXPECT_EQ(editor->File.Languages[1].Message(114), *WideToAnsi(u"Сообщение 115\\на экране"_qs, CodePage1251));
    EXPECT_TRUE(editor->HintPresent(DestinationSide, m115));
}

TEST_F(PhrasePadLogic, ComponentHintAndItsRefusals)
{
    Open(TwoLanguageFile(true));
    // The three answers are cancel, an accepted hint, then one the code page cannot hold. After
    // that, the empty queue answers the repeated dialog with cancel.
    prompts.HintAnswers = {std::nullopt, u"Записать"_qs, u"Ωμέγα"_qs};
    EXPECT_FALSE(editor->EditHint(ButtonRow)); // cancelled
    EXPECT_FALSE(editor->Changed());
    EXPECT_EQ(prompts.HintRequests[0].SourceHint, "Writes all");
    ASSERT_TRUE(editor->EditHint(ButtonRow));
    EXPECT_TRUE(editor->HintPresent(DestinationSide, ButtonRow));
    EXPECT_FALSE(editor->EditHint(ButtonRow)); // Greek in code page 1251, then cancelled
    EXPECT_EQ(prompts.Errors.size(), 1);
    // Refused, the dialog comes back with what was typed and the character selected.
    ASSERT_EQ(prompts.HintRequests.size(), 4u);
    // There are four requests: the cancel, Записать, Ωμέγα, and the repeat carrying Ωμέγα with its
    // first character selected, span 0 to 1.
    EXPECT_EQ(prompts.HintRequests[3].DestinationHint, u"Ωμέγα"_qs);
    EXPECT_EQ(prompts.HintRequests[3].Selection, std::make_pair(qsizetype(0), qsizetype(1)));
    // The refused attempt leaves the hint stored by the second answer.
    EXPECT_EQ(editor->File.Languages[1].Component(0, 0).Hint, *WideToAnsi(u"Записать"_qs, CodePage1251));
    EXPECT_FALSE(editor->EditHint(TabRow)); // no hint on tab sheets
    // The kind, form and index overload refuses a hint for a list item.
    EXPECT_FALSE(editor->EditHint(RowData::ListItem, 0, 1));
}

TEST_F(PhrasePadLogic, CloseQuestionAfterEditOfCompletedFile)
{
    // Answering yes to the damage question lets the short file open.
    prompts.OpenDamaged = true;
    Open(TwoLanguageFile(true, 100)); // Russian lacks 40 messages
    // Filling the 40 missing messages on open does not count as a change.
    EXPECT_FALSE(editor->Changed());
    ASSERT_TRUE(editor->StoreEdit(TabRow, "Service!"));
    // Cancel keeps the editor open; No closes without saving.
    prompts.Answers = {PadPrompts::Answer::Cancel, PadPrompts::Answer::No};
    EXPECT_FALSE(editor->CloseRequested());
    EXPECT_TRUE(editor->CloseRequested());
    EXPECT_EQ(prompts.Questions.size(), 2);
    EXPECT_EQ(prompts.Questions[0], "Language file has been changed. Do you wish to save changes?");
    EXPECT_EQ(file->Read(), TwoLanguageFile(true, 100)); // No writes nothing

    prompts.Answers = {PadPrompts::Answer::Yes};
    EXPECT_TRUE(editor->CloseRequested());
    // Yes saves, and the saved file includes the messages filled from English, up to message 140.
    EXPECT_TRUE(file->Read().contains("$Message 140\r\n"));
    EXPECT_FALSE(editor->Changed());
    EXPECT_TRUE(editor->CloseRequested()); // nothing to ask now
    // The last close, with nothing changed, added no question, leaving three in all.
    EXPECT_EQ(prompts.Questions.size(), 3);
}

TEST_F(PhrasePadLogic, CompleteFileClosesWithoutQuestion)
{
    Open(TwoLanguageFile(true));
    EXPECT_TRUE(editor->CloseRequested());
    EXPECT_TRUE(prompts.Questions.isEmpty());
}

TEST_F(PhrasePadLogic, FailedSaveKeepsChangesAndStaysOpen)
{
    Open(TwoLanguageFile(true));
    ASSERT_TRUE(editor->StoreEdit(TabRow, u"Сервис"_qs));
    // A path inside a folder that does not exist makes the save fail.
    editor->File.FileState.LanguageFilePath = file->dir.filePath("gone/comps.txt");
    prompts.Answers = {PadPrompts::Answer::Yes};
    // Yes tries to save; the failed save shows one error and keeps the editor open with its edits.
    EXPECT_FALSE(editor->CloseRequested());
    EXPECT_EQ(prompts.Errors.size(), 1);
    EXPECT_TRUE(editor->Changed());
    EXPECT_TRUE(editor->IsEdited(TabRow));
}

// With nothing shown the window gets the whole reason to show; with a file shown a failed Open
// leaves it there and says why in a box.
TEST_F(PhrasePadLogic, OpenFailureSaysWhyInFull)
{
    QTemporaryDir dir;
    // The charset field x makes this file damaged, and with OpenDamaged false it is refused.
    TempLanguageFile bad(Lines({"%English\tx\t0"}));
    const struct { QString path; const char *want; } cases[] = {
        {dir.filePath("missing/comps.txt"), "There is no file "},
        {dir.path(), "is a folder, not a language file."},
        {bad.path, "is damaged, and you chose not to open it."},
    };
    for (const auto &c : cases) {
        PhraseEditor fresh(prompts);
        QStringList failed;
        // OpenFailed carries the path as given and the whole reason; each case must raise it
        // exactly once.
        QObject::connect(&fresh, &PhraseEditor::OpenFailed, [&](const QString &path, const QString &why) {
            failed << why;
            EXPECT_EQ(path, c.path);
        });
        EXPECT_FALSE(fresh.Open(c.path));
        ASSERT_EQ(failed.size(), 1) << c.want;
        EXPECT_TRUE(failed[0].contains(c.want)) << failed[0].toStdString();
        // The reason names the file by its absolute path in native separators.
        EXPECT_TRUE(failed[0].contains(QDir::toNativeSeparators(QFileInfo(c.path).absoluteFilePath())));
    }
    EXPECT_TRUE(prompts.Errors.isEmpty());

    Open(TwoLanguageFile(true));
    // With a file shown, the failure goes to ShowError instead, and the open file stays with all
    // 145 rows.
    EXPECT_FALSE(editor->Open(dir.filePath("missing/comps.txt")));
    ASSERT_EQ(prompts.Errors.size(), 1);
    EXPECT_TRUE(prompts.Errors[0].startsWith("There is no file"));
    EXPECT_EQ(editor->RowCount(DestinationSide), 145);
}

// The installed comps.txt, or one that cannot be saved in place, is edited as the user's own copy.
TEST(PhrasePadUserCopy, InstalledOrReadOnlyFileOpensTheUsersCopy)
{
    QTemporaryDir root;
    const QString installed = root.filePath("share/rz4m"), data = root.filePath("data/RZ4M Loader");
    QDir().mkpath(installed);
    QDir().mkpath(root.filePath("mine"));
    const QByteArray shipped = TwoLanguageFile(true);
    // The same bytes go to the installed comps.txt and to two files of the user's own.
    for (const QString &p : {installed + "/comps.txt", root.filePath("mine/comps.txt"), root.filePath("mine/other.txt")}) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(shipped);
    }
    const QString copy = data + "/comps.txt";
    // Files of one's own are edited where they are; other names are never swapped for the copy.
    for (const QString &own : {root.filePath("mine/comps.txt"), root.filePath("mine/other.txt")})
        EXPECT_EQ(EditableLanguageFile(own, installed, data).Path, own);
    // With no data folder given, the installed file is edited where it lies.
    EXPECT_EQ(EditableLanguageFile(installed + "/comps.txt", installed, QString()).Path, installed + "/comps.txt");

    ScriptedPrompts prompts;
    PhraseEditor editor(prompts);
    editor.InstalledFolder = installed;
    editor.DataFolder = data;
    // With both folders set, opening the installed file switches to the comps.txt in the data
    // folder, marked as the user's copy.
    ASSERT_TRUE(editor.Open(installed + "/comps.txt"));
    EXPECT_EQ(editor.FilePath(), copy);
    EXPECT_TRUE(editor.IsUserCopy());
    ASSERT_TRUE(editor.StoreEdit(TabRow, u"Сервис"_qs));
    ASSERT_TRUE(editor.Save());
    QFile installedFile(installed + "/comps.txt");
    ASSERT_TRUE(installedFile.open(QIODevice::ReadOnly));
    // Saving writes the copy only; the installed bytes stay as shipped.
    EXPECT_EQ(installedFile.readAll(), shipped);

    // The copy, once made, is what opens: the work saved in it is not replaced by the installed file.
    PhraseEditor again(prompts);
    again.InstalledFolder = installed;
    again.DataFolder = data;
    ASSERT_TRUE(again.Open(installed + "/comps.txt"));
    // A new editor opening the installed path again reads the copy, which holds the saved edit.
    EXPECT_EQ(again.CellText(DestinationSide, TabRow, 2), u"Сервис"_qs);
    EXPECT_TRUE(prompts.Errors.isEmpty());

    // Save As goes on with the file picked.
    prompts.Paths = {root.filePath("mine/saved.txt")};
    // SaveAs takes the queued path from the save picker, and the new file is no longer a user
    // copy.
    ASSERT_TRUE(again.SaveAs());
    EXPECT_EQ(again.FilePath(), root.filePath("mine/saved.txt"));
    EXPECT_FALSE(again.IsUserCopy());
    EXPECT_TRUE(QFileInfo(root.filePath("mine/saved.txt")).isFile());
}

TEST_F(PhrasePadLogic, NewLanguageShowsEveryRowUntranslated)
{
    Open(TwoLanguageFile(true));
    // Letters -1 and an exact duplicate name are refused with a message; a name that differs only
    // in case is taken.
    EXPECT_EQ(editor->AddLanguage("Lietuviu", -1).value_or(""), "Select the letters of the language");
    EXPECT_EQ(editor->AddLanguage("Russian", 3).value_or(""), "Language already exists");
    EXPECT_FALSE(editor->AddLanguage("russian", 2)); // letter case differs: accepted
    EXPECT_TRUE(editor->Changed());
    // The new language becomes the destination, third in the list.
    EXPECT_EQ(editor->Language(DestinationSide), 2);
    EXPECT_EQ(editor->LanguageNames().last(), "russian");
    editor->SetOnlyUntranslated(true);
    EXPECT_EQ(Visible(DestinationSide).size(), 145u);
    EXPECT_EQ(editor->UntranslatedCount(), 145);
}

TEST_F(PhrasePadLogic, MissingEntriesAreShownEmptyAndNotEditable)
{
    // The destination at open has 150 messages; the source has 140.
    QByteArray bytes = TwoLanguageFile(true);
    // The ten extra messages land in the Russian block, giving Russian messages 141 to 150, which
    // English lacks.
    for (int i = 141; i <= 150; ++i)
        bytes += "$extra " + QByteArray::number(i) + "\r\n";
    Open(bytes);
    // MessageRow(145) is row 149, whose message exists only in Russian.
    const int extra = MessageRow(145);
    EXPECT_EQ(editor->CellText(DestinationSide, extra, 2), "extra 145");
    editor->SetDestinationLanguage(0);
    // Shown as English, the row is empty and refuses edits; a forced store gives the generic
    // restart error.
    EXPECT_EQ(editor->CellText(DestinationSide, extra, 2), "");
    EXPECT_FALSE(editor->CanEdit(extra));
    EXPECT_FALSE(editor->StoreEdit(extra, "x"));
    EXPECT_EQ(prompts.Errors, QStringList({"Error occured while saving a phrase. Please restart the program."}));
}

TEST_F(PhrasePadLogic, EditingRowGrowsWithItsPartner)
{
    Open(TwoLanguageFile(true));
    // Pretend each character needs 10 pixels of height.
    editor->BeginEdit(ButtonRow, [](const QString &t) { return int(t.size()) * 10; });
    // "Сохранить" 9 chars -> 90 -> round(6.43)=6 -> 126; "Save" 4 -> 40 -> 3 -> 72.
    EXPECT_EQ(editor->RowHeight(DestinationSide, ButtonRow), 126);
    EXPECT_EQ(editor->RowHeight(SourceSide, ButtonRow), 126);
    // Only the edited row grows; row 0 keeps the default height.
    EXPECT_EQ(editor->RowHeight(DestinationSide, 0), PhraseEditor::DefaultRowHeight);
    // What is typed counts instead of the stored text; the source's text still sets the floor.
    editor->BeginEdit(ButtonRow, [](const QString &t) { return int(t.size()) * 10; }, QString(20, 'x'));
    // Twenty typed characters measure 200, and 200 / 14 rounds to 14, so the height is 14 × 18 +
    // 18 = 270, above Save's 72.
    EXPECT_EQ(editor->RowHeight(SourceSide, ButtonRow), 14 * 18 + 18);
    editor->BeginEdit(ButtonRow, [](const QString &t) { return int(t.size()) * 10; }, QString());
    // Typing nothing measures 0, which gives height 18, so the source's Save height of 72 sets the
    // row.
    EXPECT_EQ(editor->RowHeight(DestinationSide, ButtonRow), 72);
    editor->EndEdit();
    // EndEdit returns the row to the default height.
    EXPECT_EQ(editor->RowHeight(DestinationSide, ButtonRow), PhraseEditor::DefaultRowHeight);
}

TEST_F(PhrasePadLogic, FiltersHoldAcrossLanguageSwitchesAndTogether)
{
    Open(TwoLanguageFile(true));
    editor->ApplyTextFilter(DestinationSide, u"сообщение 11"_qs);
    const size_t russianMatches = Visible(DestinationSide).size();
    EXPECT_EQ(russianMatches, 11u); // 11 and 110-119
    // Shown in English, the destination's filter now reads English texts: none contain it.
    editor->SetDestinationLanguage(0);
    EXPECT_TRUE(Visible(DestinationSide).empty());
    editor->SetDestinationLanguage(1);
    // Back in Russian the same eleven rows show, so the filter text was kept.
    EXPECT_EQ(Visible(DestinationSide).size(), russianMatches);
    // The untranslated view does not undo the text filter, and both filters hold together.
    editor->SetOnlyUntranslated(true);
    editor->SetOnlyUntranslated(false);
    // Toggling the untranslated view leaves the text filter in force, and the source side shows
    // the destination filter's rows.
    EXPECT_EQ(Visible(SourceSide).size(), russianMatches);
    editor->ApplyTextFilter(SourceSide, "message 115");
    // Both filters must match, so the source filter narrows the rows to message 115.
    EXPECT_EQ(Visible(SourceSide), std::vector<int>({MessageRow(115)}));
    editor->SetSourceLanguage(1);
    // With Russian as the source, message 115 reads Сообщение 115, so the English source filter
    // finds nothing.
    EXPECT_TRUE(Visible(SourceSide).empty());
    // An edit is found by the next keystroke.
    editor->SetSourceLanguage(0);
    editor->ApplyTextFilter(SourceSide, "");
    // The button now holds the typed phrase, so a filter extending it matches only that row on the
    // next keystroke.
    ASSERT_TRUE(editor->StoreEdit(ButtonRow, u"Сообщение 11 Записать"_qs));
    editor->ApplyTextFilter(DestinationSide, u"сообщение 11 з"_qs);
    EXPECT_EQ(Visible(SourceSide), std::vector<int>({ButtonRow}));
}

TEST_F(PhrasePadLogic, HintEditsCountInTheirOwnLanguage)
{
    Open(TwoLanguageFile(true));
    prompts.HintAnswers = {u"Записать"_qs, u"на экране"_qs};
    ASSERT_TRUE(editor->EditHint(ButtonRow));
    EXPECT_TRUE(editor->IsEdited(ButtonRow));
    EXPECT_EQ(editor->EditedCount(), 1);
    ASSERT_TRUE(editor->EditHint(RowData::Message, 0, 114)); // message 115, as the dialog's caller gives it
    EXPECT_TRUE(editor->IsEdited(MessageRow(115)));
    EXPECT_EQ(editor->EditedCount(), 2);
    EXPECT_TRUE(editor->StatusText().contains("2 edited")) << editor->StatusText().toStdString();

    // A new language has nothing edited yet; the Russian edits are still counted for Russian.
    ASSERT_FALSE(editor->AddLanguage("Polski", 1));
    // Polski becomes the destination, with nothing edited in it yet.
    EXPECT_EQ(editor->EditedCount(), 0);
    EXPECT_FALSE(editor->IsEdited(ButtonRow));
    // EditedCount with a language index reads Russian's two edits.
    EXPECT_EQ(editor->EditedCount(1), 2);
    ASSERT_TRUE(editor->StoreEdit(TabRow, "Serwis"));
    EXPECT_EQ(editor->EditedCount(), 1);
    editor->SetDestinationLanguage(1);
    // The Polski edit of the tab sheet is not counted for Russian.
    EXPECT_FALSE(editor->IsEdited(TabRow));
    EXPECT_EQ(editor->EditedCount(), 2);
    ASSERT_TRUE(editor->Save());
    // Saving clears the edited marks of both Russian and Polski.
    EXPECT_EQ(editor->EditedCount(1) + editor->EditedCount(2), 0);
}

TEST_F(PhrasePadLogic, DamagedFileListsWhatWasWrongAndOpensUnchanged)
{
    // A file PhrasePad saved, cut off inside message 100 of Russian: Lithuanian and 40 messages are gone.
    QByteArray whole = TwoLanguageFile(true);
    // A #Languages line before English lists Lithuanian, whose block is added after Russian.
    whole.insert(whole.indexOf("%English"), "#Languages\tEnglish\tRussian\tLithuanian\r\n");
    whole += Lines({"%Lithuanian\t186\t2", "=Form1\tLangas"});
    // The cut falls four bytes into Russian message 100's record, keeping the $ and three letters.
    // The file therefore ends without a line end, and Lithuanian and messages 101 to 140 are lost.
    QByteArray cut = whole.left(whole.indexOf("$" + *WideToAnsi(u"Сообщение 100"_qs, CodePage1251)) + 4);
    // The cut line's number is one more than the count of line feeds.
    const int lastLine = int(cut.count('\n')) + 1;
    prompts.OpenDamaged = true;
    Open(cut);
    ASSERT_EQ(prompts.DamageReports.size(), 1);
    const QString report = prompts.DamageReports[0];
    for (const QString &want : {QStringLiteral("Line %1 has no line end").arg(lastLine),
                                QStringLiteral("Language Lithuanian is listed at the top of the file but missing."),
                                QStringLiteral("Russian: 40 entries missing, filled from English.")})
        EXPECT_TRUE(report.contains(want)) << want.toStdString() << "\n" << report.toStdString();
    EXPECT_EQ(editor->LanguageNames(), QStringList({"English", "Russian"}));
    // Opening filled the gaps but the translator did nothing: closing asks nothing, writes nothing.
    EXPECT_FALSE(editor->Changed());
    EXPECT_TRUE(editor->CloseRequested());
    EXPECT_TRUE(prompts.Questions.isEmpty());
    // Closing wrote nothing: the file still holds the cut bytes.
    EXPECT_EQ(file->Read(), cut);
    // An edit makes it the translator's file to save, fillings included.
    ASSERT_TRUE(editor->StoreEdit(TabRow, u"Сервис"_qs));
    // The 42 untranslated rows are the Current combo item and message 3 plus the 40 messages
    // filled from English; the tab sheet left the count when it was edited.
    EXPECT_EQ(editor->StatusText(), "Russian: 42 untranslated, 0 kept as they are, 1 edited and not saved");
}

TEST_F(PhrasePadLogic, CompleteFileOpensWithoutReport)
{
    Open(TwoLanguageFile(true));
    EXPECT_TRUE(prompts.DamageReports.isEmpty());
}

TEST_F(PhrasePadLogic, SaveOverFileChangedOnDiskAsksFirst)
{
    Open(TwoLanguageFile(true));
    ASSERT_TRUE(editor->StoreEdit(TabRow, u"Сервис"_qs));
    // This is another writer's version: the same file plus one more message.
    const QByteArray theirs = TwoLanguageFile(true) + "$their message\r\n";
    auto overwriteOnDisk = [&] {
        QFile f(file->path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(theirs);
    };
    overwriteOnDisk();
    // Cancel: nothing written, still changed.
    prompts.DiskAnswers = {PadPrompts::DiskAnswer::Cancel};
    EXPECT_FALSE(editor->Save());
    // Cancel on the disk question writes nothing and keeps the changes.
    EXPECT_EQ(prompts.DiskQuestions.size(), 1);
    EXPECT_TRUE(prompts.DiskQuestions[0].contains("changed by someone else"));
    EXPECT_EQ(file->Read(), theirs);
    EXPECT_TRUE(editor->Changed());
    // Save elsewhere keeps both; the editor goes on with the new file.
    const QString elsewhere = file->dir.filePath("comps-mine.txt");
    prompts.DiskAnswers = {PadPrompts::DiskAnswer::SaveElsewhere};
    prompts.Paths = {elsewhere};
    // SaveElsewhere takes the queued path; their file stays, and the editor moves to the new one.
    ASSERT_TRUE(editor->Save());
    EXPECT_EQ(file->Read(), theirs);
    EXPECT_EQ(editor->FilePath(), elsewhere);
    QFile mine(elsewhere);
    ASSERT_TRUE(mine.open(QIODevice::ReadOnly));
    EXPECT_TRUE(mine.readAll().contains(*WideToAnsi(u"Сервис"_qs, CodePage1251)));
    // Saving again to a file nobody else touched asks nothing.
    ASSERT_TRUE(editor->StoreEdit(ButtonRow, "x"));
    ASSERT_TRUE(editor->Save());
    // The save to comps-mine.txt, untouched since, asked no new question, so the count is still
    // two.
    EXPECT_EQ(prompts.DiskQuestions.size(), 2);
    // Overwrite replaces theirs.
    editor->File.FileState.LanguageFilePath = file->path;
    // The editor points back at the original path, changed on disk after it was read, so the next
    // save asks again.
    ASSERT_TRUE(editor->StoreEdit(ButtonRow, "y"));
    prompts.DiskAnswers = {PadPrompts::DiskAnswer::Overwrite};
    ASSERT_TRUE(editor->Save());
    EXPECT_EQ(prompts.DiskQuestions.size(), 3);
    // Overwrite replaces the other writer's file with the editor's.
    EXPECT_FALSE(file->Read().contains("their message"));
}
