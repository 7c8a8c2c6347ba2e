// "Save" against the virtual module: the change list first (Cancel sends nothing), then the
// check of the reading that follows the write.
#include "LoaderFixture.h"

#include "CarPageView.h"
#include "CarSelection.h"
#include "LanguageFlow.h"
#include "MessageNumbers.h"
#include "ParameterTrees.h"
#include "QtDialogs.h"
#include "WriteReview.h"

#include <QTest>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

namespace {

// Set-function, PIN and car commands the module received: everything that changes it.
int WriteRequests(const VirtualModule &module)
{
    // Counts the reports in the module's received list that are longer than four bytes, carry 0x10
    // at byte 1 and carry 0x14, 0x3A or 0x50 at byte 3. Callers that want only what one click sent
    // clear the list first.
    int writes = 0;
    for (const QByteArray &r : module.Received())
        writes += r.size() > 4 && quint8(r[1]) == 0x10 &&
                  (quint8(r[3]) == 0x14 || quint8(r[3]) == 0x3A || quint8(r[3]) == 0x50);
    return writes;
}

// Adds helpers to the fixture that change one setting, put the window back, wait for a write and
// its check, and read the rows of a shown table.
class SafeWriteTest : public LoaderTest {
protected:
    // The trees and the car page back to what the module holds.
    void Revert(TForm1 &form)
    {
        // Puts the module's own map back into the trees and resets the PIN field, so the next case
        // starts from the module's state. Revert does not touch the car page.
        form.Trees->ApplyMap(form.Trees->ModuleMap());
        form.Trees->SetPinText(QStringLiteral("1234"));
    }
    // Siren time (FN24, step 0.5 s) to 6 s.
    void ChangeSiren(TForm1 &form)
    {
        // The Param1 text "6" is 6 s. At 0.5 s a step, the module stores 12, which is the value
        // the second test reads back. "7" gives 14 in the same way.
        ParamNode *siren = FunctionNode(form.Trees->VT(), 0x24);
        form.Trees->NewCellText(form.Trees->VT(), siren->child(0), TParameterTrees::Param1Column, QStringLiteral("6"));
    }
    // Waits for the write's progress and the reading after it.
    bool WaitForWriteAndReading(qsizetype shownBefore)
    {
        // Waits up to 30 s for at least four progress entries beyond shownBefore. The first
        // reading alone accounts for two in WaitForReadingEnd. It also needs the progress hidden,
        // the reading monitor stopped and no check still pending.
        return WaitUntil([&] { return Dialogs.progress.size() >= shownBefore + 4 && !Dialogs.progressVisible
                                      && !Form->Connection->readingMonitorTimer->isActive() && !Form->Review->CheckPending(); },
                         30000);
    }
    // Takes the first cell of each row, or the second cell when the first is empty. Rows without a
    // function number, such as the PIN or car rows, are known by their name.
    QStringList Numbers(const ScriptedDialogs::ShownTable &t) const
    {
        QStringList numbers;
        for (const QStringList &row : t.table.rows)
            numbers << (row[0].isEmpty() ? row[1] : row[0]);
        return numbers;
    }
};

TEST_F(SafeWriteTest, PreviewListsExactlyTheChangedSettingsAndCancelSendsNothing)
{
    TForm1 &form = Start();
    ASSERT_TRUE(WaitForReadingEnd());
    // The CarProgramChange case relies on this learned car: choosing Auto must list the car the
    // module forgets.
    ASSERT_TRUE(form.Car->View().CurrentRadioButton->isChecked()) << "the module holds a learned car";
    // Each case changes the window, clicks "Save" and answers No to the change list. Then it
    // checks what was shown and that nothing was sent.
    const struct {
        const char *name;
        std::function<void(TForm1 &)> change;
        QStringList rows; // numbers, or names of rows without one
        QStringList firstRow;
    } cases[] = {
        {"NoChange", [](TForm1 &) {}, {}, {}},
        {"ValueChange", [this](TForm1 &f) { ChangeSiren(f); }, {"FN24"}, {"FN24", "Siren sounding time", "5 s", "6 s"}},
        {"ListItemChange",
         [](TForm1 &f) { f.Trees->VT().setChecked(FunctionNode(f.Trees->VT(), 0x12)->child(0), true); },
         {"FN12"},
         {}},
        {"PinChange", [](TForm1 &f) { f.Trees->SetPinText(QStringLiteral("4321")); }, {WideMess(PinChangesMessage)},
         {"", WideMess(PinChangesMessage), "", ""}},
        {"CarProgramChange", [](TForm1 &f) { f.Car->View().AutoRadioButton->click(); },
         // Auto also sets FN57 to 1 (the module holds 4).
         {WideMess(CarForgetsMessage).arg("12/4"), "FN57"},
         {"", WideMess(CarForgetsMessage).arg("12/4"), "12/4", WideMess(CarAutoMessage)}},
    };
    // The cases share one window, so each one ends by undoing its change.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.change(form);
        Module->ClearReceived();
        // These sizes are taken before the click, so the checks below see only what this click
        // added.
        const qsizetype tables = Dialogs.tables.size(), messages = Dialogs.messages.size();
        Dialogs.tableAnswers = {Dialogs::No};
        form.saveButton->click();
        PumpedSleep(300); // a write would have begun by now
        EXPECT_EQ(WriteRequests(*Module), 0);
        // With no change there is no table, only the one "nothing changed" message.
        if (c.rows.isEmpty()) {
            EXPECT_EQ(Dialogs.tables.size(), tables);
            ASSERT_EQ(Dialogs.messages.size(), messages + 1);
            EXPECT_EQ(Dialogs.messages.last().text, WideMess(NothingChangedMessage));
        } else {
            ASSERT_EQ(Dialogs.tables.size(), tables + 1);
            const ScriptedDialogs::ShownTable &t = Dialogs.tables.last();
            EXPECT_EQ(Numbers(t), c.rows);
            // ListItemChange checks only which row is listed, not its cells.
            if (!c.firstRow.isEmpty()) {
                EXPECT_EQ(t.table.rows.value(0), c.firstRow);
            }
            EXPECT_EQ(t.yesText, WideMess(WriteButtonMessage));
            EXPECT_EQ(t.checkText, WideMess(DontAskAgainMessage));
            EXPECT_EQ(Dialogs.messages.size(), messages);
        }
        EXPECT_TRUE(form.isEnabled());
        // Revert restores only the trees and the PIN, so the car page is set back to Current by
        // hand.
        if (c.name == std::string("CarProgramChange"))
            form.Car->View().CurrentRadioButton->click();
        Revert(form);
    }
}

TEST_F(SafeWriteTest, SuccessOnlyAfterTheReadBackAndDontAskAgainIsKept)
{
    TForm1 &form = Start();
    ASSERT_TRUE(WaitForReadingEnd());
    ChangeSiren(form);
    Dialogs.tableChecked = true; // "Don't ask again"
    const qsizetype shown = Dialogs.progress.size();
    form.saveButton->click();
    // The preview was shown once and accepted, because write requests follow it at once.
    ASSERT_EQ(Dialogs.tables.size(), 1);
    EXPECT_GT(WriteRequests(*Module), 0);
    // A 6 s siren at 0.5 s a step is stored as 12.
    EXPECT_EQ(Module->FunctionValue(0x24), 12);
    // Written, not yet read back: no word of success.
    EXPECT_TRUE(form.Review->CheckPending());
    EXPECT_TRUE(Dialogs.messages.isEmpty());
    ASSERT_TRUE(WaitForWriteAndReading(shown));
    ASSERT_EQ(Dialogs.messages.size(), 1);
    EXPECT_EQ(Dialogs.messages[0].kind, Dialogs::Kind::Information);
    EXPECT_TRUE(Dialogs.messages[0].text.startsWith(WideMess(CheckPassedMessage).section(u'%', 0, 0)));
    EXPECT_FALSE(Dialogs.messages[0].text.contains(u'%'));
    // Ticking "Don't ask again" stores "0" under the review's ask key.
    EXPECT_EQ(ReadSetting(QStringLiteral("Settings"), QString::fromLatin1(WriteReview::AskKey), {}), "0");

    // Asked no more: the next "Save" writes at once.
    form.Trees->NewCellText(form.Trees->VT(), FunctionNode(form.Trees->VT(), 0x24)->child(0),
                            TParameterTrees::Param1Column, QStringLiteral("7"));
    // A 7 s siren is stored as 14, and no second preview appears.
    Module->ClearReceived();
    form.saveButton->click();
    EXPECT_EQ(Dialogs.tables.size(), 1);
    EXPECT_EQ(Module->FunctionValue(0x24), 14);
}

TEST_F(SafeWriteTest, CheckNamesTheFunctionTheModuleKept)
{
    // The module answers the write for FN24 but keeps its old value of 10 (5 s). The check must
    // then show the planned 6 s against the module's 5 s.
    TForm1 &form = Start([](ModuleProfile &p) { p.Faults.KeepsOldValue = {0x24}; });
    ASSERT_TRUE(WaitForReadingEnd());
    ChangeSiren(form);
    const qsizetype shown = Dialogs.progress.size();
    form.saveButton->click();
    ASSERT_TRUE(WaitForWriteAndReading(shown));
    ASSERT_EQ(Dialogs.tables.size(), 2) << "the preview, then the check";
    const ScriptedDialogs::ShownTable &check = Dialogs.tables[1];
    EXPECT_EQ(check.kind, Dialogs::Kind::Error);
    EXPECT_EQ(check.table.rows, QList<QStringList>({{"FN24", "Siren sounding time", "6 s", "5 s"}}));
    // Compares only the first four words of the "differs" message, filled in with a count of 1.
    EXPECT_TRUE(check.text.startsWith(WideMess(CheckDiffersMessage).arg(1).section(u' ', 0, 3)));
    for (const auto &m : Dialogs.messages)
        EXPECT_FALSE(m.text.startsWith(WideMess(CheckPassedMessage).section(u'%', 0, 0))) << m.text.toStdString();
}

TEST_F(SafeWriteTest, ReadBackThatFailsSaysTheWriteIsNotChecked)
{
    TForm1 &form = Start();
    ASSERT_TRUE(WaitForReadingEnd());
    ChangeSiren(form);
    const qsizetype shown = Dialogs.progress.size();
    form.saveButton->click();
    // The write is done; the reading that checks it starts now and loses the module midway.
    Module->Profile().Faults.SilentAfterRequests = Module->RequestCount() + 20;
    Module->SetFaults(Module->Profile().Faults);
    ASSERT_TRUE(WaitUntil([&] { return !form.Review->CheckPending(); }, 30000));
    QStringList texts;
    for (const auto &m : Dialogs.messages)
        texts << m.text;
    EXPECT_TRUE(texts.contains(WideMess(CheckFailedMessage))) << texts.join('\n').toStdString();
    for (const QString &t : texts)
        EXPECT_FALSE(t.startsWith(WideMess(CheckPassedMessage).section(u'%', 0, 0)));
    // The click added at least two progress entries, even though the check could not finish.
    EXPECT_GE(Dialogs.progress.size(), shown + 2);
}

// Pictures of the change list and of a check that found a kept value, for a person to look at:
// RZ4M_SHOT_DIR=folder, RZ4M_SHOT_LANGUAGE=Russian.
TEST_F(SafeWriteTest, PreviewAndCheckPictures)
{
    // Without a folder this test only skips, so ordinary runs produce no pictures.
    const QString folder = qEnvironmentVariable("RZ4M_SHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "RZ4M_SHOT_DIR not set";
    const QString language = qEnvironmentVariable("RZ4M_SHOT_LANGUAGE", QStringLiteral("English"));
    // The language is written before Start so the window opens in it.
    WriteSetting(QStringLiteral("Settings"), QStringLiteral("Language"), language);
    TForm1 &form = Start([](ModuleProfile &p) { p.Faults.KeepsOldValue = {0x24}; });
    ASSERT_TRUE(WaitForReadingEnd());
    ChangeSiren(form);
    // Changes a value, a list item, the PIN and the car program, so every kind of row appears in
    // the preview.
    form.Trees->VT().setChecked(FunctionNode(form.Trees->VT(), 0x12)->child(0), true);
    form.Trees->SetPinText(QStringLiteral("4321"));
    Dialogs.messageAnswers = {Dialogs::No}; // the PIN question: keep the PIN
    const qsizetype shown = Dialogs.progress.size();
    form.Car->View().AutoRadioButton->click();
    form.saveButton->click();
    ASSERT_TRUE(WaitForWriteAndReading(shown));
    // The tag is the language's first two letters, lower-cased. For example, "English" gives "en",
    // so the files are preview-en.png and check-en.png.
    SaveTablePictures(Dialogs, {"preview", "check"}, folder, language.left(2).toLower(), &form);
}

} // namespace
