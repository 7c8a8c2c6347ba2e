// The window offscreen, driven with Qt Test's mouse and key helpers.
#include "TranslationWindow.h"
#include "HintDialog.h"
#include "LanguageFileToOpen.h"
#include "PadTestSupport.h"
#include "PhraseTree.h"
#include "QtPadPrompts.h"
#include "NewLanguageDialog.h"
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTimer>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// These tests drive a shown TranslationWindow, its dialogs and the prompt boxes with simulated
// clicks and keystrokes. They then check the two trees' models, the editor's state, the status
// line and the bytes saved to the language file. The PhrasePadWindow fixture gives every test a
// fresh temporary two-language file and a window opened on it through ScriptedPrompts, which
// records errors and questions and hands back queued answers. Tests that need real boxes use
// QtPadPrompts instead, and AnswerNextBox clicks those boxes from a zero-delay timer. ButtonRow
// and TabRow are the editor rows of the button and the tab sheet that several tests edit.
constexpr int ButtonRow = 1, TabRow = 4;

// QTest::keyClicks only sends Latin-1; this sends any text, one character per key.
void TypeText(QWidget *w, const QString &text)
{
    // Each QChar is one UTF-16 unit, so a character outside the Basic Multilingual Plane would be
    // sent as two key events.
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// With PHRASEPAD_SHOTS set to a folder, the tests leave pictures of what they drove there.
void Shot(QWidget *w, const char *name)
{
    // When the variable is unset or empty, no picture is taken and the test behaves the same.
    const QByteArray dir = qgetenv("PHRASEPAD_SHOTS");
    // w->window() is the top-level widget holding w, so the picture covers the whole window,
    // dialog or popup, not just w.
    if (!dir.isEmpty())
        w->window()->grab().save(QString::fromLocal8Bit(dir) + "/" + name + ".png");
}

// Once the next message box shows: keeps its text, takes its picture, clicks the named button.
void AnswerNextBox(QString *shown, const char *shot, const QString &button)
{
    // The zero timer fires only when an event loop runs, which here is the loop of the modal box
    // being shown. So this must be called before the call that opens the box.
    QTimer::singleShot(0, [=] {
        // activeModalWidget is null, or not a QMessageBox, if no box is up yet. ASSERT_NE then
        // fails the test but returns only from the lambda.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        *shown = box->text();
        Shot(box, shot);
        // Button texts carry '&' mnemonic markers, which are stripped before comparing. If no
        // button matches, none is clicked.
        for (QAbstractButton *b : box->buttons())
            if (b->text().remove('&') == button)
                b->click();
    });
}

// Members are built in declaration order, so the prompts and the file exist before the window
// opens that file.
struct PhrasePadWindow : ::testing::Test {
    ScriptedPrompts prompts;
    TempLanguageFile file{TwoLanguageFile(true)};
    TranslationWindow form{prompts, file.path};

    void SetUp() override
    {
        // Showing and waiting for exposure lets the trees lay out, so visualRect and clicks hit
        // real cells. A failed ASSERT skips the test body.
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
    // The row counts among the rows the model shows, which equals the editor row only while no
    // filter hides rows. Scrolling first keeps the centre inside the viewport, where the click
    // lands.
    QPoint Cell(PhraseTreeView *view, int row, int column)
    {
        const QModelIndex index = view->Model()->index(row, column);
        view->scrollTo(index);
        return view->visualRect(index).center();
    }
    // A single left click on column 2 opens the in-place editor. The result is null when no
    // PhraseTextEdit is a child of the viewport.
    PhraseTextEdit *OpenEditor(int row)
    {
        QTest::mouseClick(form.VST1->viewport(), Qt::LeftButton, {}, Cell(form.VST1, row, 2));
        return form.VST1->viewport()->findChild<PhraseTextEdit *>();
    }
    // The button's destination text made long enough to wrap, and its editor opened: the row grows.
    PhraseTextEdit *OpenGrownEditor()
    {
        // The component is copied, changed and written back through SetComponent before the editor
        // opens, so the editor starts from the long text. The single space between the two
        // 300-character words is where the line can wrap.
        PadComponent long_ = form.Editor.File.Languages[1].Component(0, 0);
        long_.Text = QByteArray(300, 'w') + " " + QByteArray(300, 'w');
        form.Editor.File.Languages[1].SetComponent(0, 0, long_);
        PhraseTextEdit *edit = OpenEditor(ButtonRow);
        // Lets the row-height change reach both trees before the caller measures them.
        QApplication::processEvents();
        return edit;
    }
};

} // namespace

TEST_F(PhrasePadWindow, EditCyrillicRowSaveAndReadBytesBack)
{
    EXPECT_EQ(form.sourceLanguageCombo->currentText(), "English");
    EXPECT_EQ(form.destinationLanguageCombo->currentText(), "Russian");
    PhraseTextEdit *edit = OpenEditor(TabRow);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->toPlainText(), "Service");
    // Ctrl+A selects the whole text so the typed word replaces it rather than adding to it.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    TypeText(edit, u"Сервис"_qs);
    QApplication::processEvents();
    Shot(&form, "editing");
    // Return accepts the edit. The editor is removed by deferred deletion, so the posted
    // DeferredDelete events are flushed before checking that it is gone.
    QTest::keyClick(edit, Qt::Key_Return);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(form.VST1->viewport()->findChild<PhraseTextEdit *>());

    const QModelIndex cell = form.VST1->Model()->index(TabRow, 2);
    EXPECT_EQ(cell.data().toString(), u"Сервис"_qs);
    // An accepted but unsaved edit is shown with this background.
    EXPECT_EQ(cell.data(Qt::BackgroundRole).value<QColor>(), QColor(255, 230, 250));
    EXPECT_TRUE(form.StatusLabel->text().contains("1 edited")) << form.StatusLabel->text().toStdString();

    QTest::mouseClick(form.SaveButton, Qt::LeftButton);
    // Saving clears the edited mark, so the cell has no background role at all.
    EXPECT_FALSE(cell.data(Qt::BackgroundRole).isValid());
    EXPECT_TRUE(prompts.Errors.isEmpty());
    // The Russian section holds the text in code page 1251.
    const QByteArray bytes = file.Read();
    // The section header must be found after the start of the file. The row's line is then
    // searched from that header on, so a match in an earlier section does not count.
    const qsizetype russian = bytes.indexOf("%Russian\t204\t5\r\n");
    ASSERT_GT(russian, 0);
    EXPECT_GT(bytes.indexOf("&TabSheet1\tTTabSheet\t\xD1\xE5\xF0\xE2\xE8\xF1\t\r\n", russian), russian);
}

TEST_F(PhrasePadWindow, EditingRowGrowsInBothTrees)
{
    PhraseTextEdit *edit = OpenGrownEditor();
    ASSERT_NE(edit, nullptr);
    // The grown height is read from the editor's destination side, and both trees must show the
    // same height for the row.
    const int want = form.Editor.RowHeight(DestinationSide, ButtonRow);
    EXPECT_GT(want, PhraseEditor::DefaultRowHeight);
    EXPECT_EQ(form.VST1->visualRect(form.VST1->Model()->index(ButtonRow, 2)).height(), want);
    EXPECT_EQ(form.VST2->visualRect(form.VST2->Model()->index(ButtonRow, 2)).height(), want);
    // Escape drops the edit: the row returns to the default height and no change is recorded.
    QTest::keyClick(edit, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(form.VST1->visualRect(form.VST1->Model()->index(ButtonRow, 2)).height(), PhraseEditor::DefaultRowHeight);
    EXPECT_FALSE(form.Editor.Changed());
}

// A filter moves the edited row to another place among the shown rows: its editor, the current
// row and its height go with it in both trees, and the place it left has the usual height again.
TEST_F(PhrasePadWindow, FilterMovesEditedRowWithItsEditorAndHeight)
{
    PhraseTextEdit *edit = OpenGrownEditor();
    ASSERT_NE(edit, nullptr);
    const int grown = form.Editor.RowHeight(DestinationSide, ButtonRow);
    ASSERT_GT(grown, PhraseEditor::DefaultRowHeight);
    // The filters read the texts as the file has them: the button's is "Сохранить".
    const struct { QString filter; int place; } steps[] = {{u"сохр"_qs, 0}, {"", ButtonRow}, {u"сохра"_qs, 0}};
    for (const auto &step : steps) {
        form.destinationFilterEdit->setText(step.filter);
        QApplication::processEvents();
        // The same editor object must survive each refilter rather than being closed and reopened.
        EXPECT_EQ(form.VST1->viewport()->findChild<PhraseTextEdit *>(), edit) << step.filter.toStdString();
        // EditorRow maps a shown index back to the editor's row number, so this holds wherever the
        // filter puts the row.
        EXPECT_EQ(form.VST1->Model()->EditorRow(form.VST1->currentIndex()), ButtonRow) << step.filter.toStdString();
        for (PhraseTreeView *view : {form.VST1, form.VST2}) {
            // The view scrolls through the rows shown, no more.
            EXPECT_EQ(view->verticalHeader()->count(), view->Model()->rowCount()) << step.filter.toStdString();
            EXPECT_EQ(view->Model()->IndexOfRow(ButtonRow, 2).row(), step.place) << step.filter.toStdString();
            EXPECT_EQ(view->rowHeight(step.place), grown) << step.filter.toStdString();
            // Neighbours outside the shown rows, such as place -1 when the row is at place 0, are
            // skipped.
            for (int place : {step.place - 1, step.place + 1})
                if (place >= 0 && place < view->Model()->rowCount()) {
                    EXPECT_EQ(view->rowHeight(place), PhraseEditor::DefaultRowHeight) << step.filter.toStdString() << " " << place;
                }
        }
    }
}

TEST_F(PhrasePadWindow, RefusedCharacterKeepsEditorOpenWithItSelected)
{
    PhraseTextEdit *edit = OpenEditor(ButtonRow);
    ASSERT_NE(edit, nullptr);
    // Selecting everything first makes the typed text the whole cell.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    TypeText(edit, u"Išsaugoti"_qs); // š is not in code page 1251
    QTest::keyClick(edit, Qt::Key_Return);
    // Return on a text with a character that code page 1251 lacks is refused with one error naming
    // that character in quotes.
    ASSERT_EQ(prompts.Errors.size(), 1);
    EXPECT_TRUE(prompts.Errors[0].contains(u"\"š\""_qs)) << prompts.Errors[0].toStdString();
    // Flushing deferred deletes shows that the editor was not scheduled for deletion by the
    // refusal.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(form.VST1->viewport()->findChild<PhraseTextEdit *>(), edit);
    EXPECT_EQ(edit->toPlainText(), u"Išsaugoti"_qs);
    EXPECT_EQ(edit->textCursor().selectedText(), u"š"_qs);
    Shot(&form, "phrase-refused");
    EXPECT_EQ(form.VST1->Model()->index(ButtonRow, 2).data().toString(), u"Сохранить"_qs);
    // Nothing reaches the model, so the cell keeps its file text and the editor reports no change.
    EXPECT_FALSE(form.Editor.Changed());

    // Closing the window keeps it open too, rather than dropping the typed text.
    EXPECT_FALSE(form.close());
    EXPECT_EQ(prompts.Errors.size(), 2);
    EXPECT_TRUE(prompts.Questions.isEmpty());
    // So does clicking another row: the edit stays where it was (and this text was told already).
    QTest::mouseClick(form.VST1->viewport(), Qt::LeftButton, {}, Cell(form.VST1, TabRow, 2));
    EXPECT_EQ(prompts.Errors.size(), 2);
    EXPECT_EQ(form.VST1->viewport()->findChild<PhraseTextEdit *>(), edit);
    EXPECT_EQ(form.VST1->currentIndex().row(), ButtonRow);
    EXPECT_EQ(edit->toPlainText(), u"Išsaugoti"_qs);
    // A new refused text is told once, though the click both moves the row and takes the focus.
    edit->moveCursor(QTextCursor::End);
    TypeText(edit, u"ž"_qs);
    QTest::mouseClick(form.VST1->viewport(), Qt::LeftButton, {}, Cell(form.VST1, TabRow, 2));
    EXPECT_EQ(prompts.Errors.size(), 3);
    // With two refused characters, the selection goes to the first one in the text.
    EXPECT_EQ(edit->textCursor().selectedText(), u"š"_qs); // the first refused character
    // Fixed, it is stored; Escape would have dropped it.
    edit->setPlainText("Issaugoti");
    QTest::keyClick(edit, Qt::Key_Return);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(form.VST1->viewport()->findChild<PhraseTextEdit *>());
    EXPECT_EQ(form.VST1->Model()->index(ButtonRow, 2).data().toString(), "Issaugoti");
}

TEST_F(PhrasePadWindow, FilterAndSelectionKeepSidesTogether)
{
    // keyClicks is enough here because the filter text is plain Latin-1.
    QTest::keyClicks(form.sourceFilterEdit, "message 11");
    QApplication::processEvents();
    Shot(&form, "filtered");
    for (PhraseTreeView *view : {form.VST1, form.VST2}) {
        // IndexOfRow returns an invalid index for an editor row the filter hides.
        EXPECT_FALSE(view->Model()->IndexOfRow(0, 0).isValid());
        EXPECT_TRUE(view->Model()->IndexOfRow(4 + 115, 0).isValid());
        // The filter matches the text of messages 11 and 110 to 119, giving 11 shown rows in both
        // trees.
        EXPECT_EQ(view->Model()->rowCount(), 11); // messages 11 and 110 to 119
    }
    const QModelIndex shown = form.VST2->Model()->IndexOfRow(4 + 115, 2);
    // Clicking in the second tree moves the current row of the first tree too.
    QTest::mouseClick(form.VST2->viewport(), Qt::LeftButton, {}, form.VST2->visualRect(shown).center());
    EXPECT_EQ(form.VST1->Model()->EditorRow(form.VST1->currentIndex()), 4 + 115);

    form.sourceFilterEdit->clear();
    QApplication::processEvents();
    // After clearing the filter, scrolling one tree's bar must move the other tree's bar to the
    // same value.
    form.VST1->verticalScrollBar()->setValue(300);
    EXPECT_EQ(form.VST2->verticalScrollBar()->value(), 300);
}

// A scroll bar repaints only when its look changes: on the screen it shows what painting it afresh
// shows, whichever way the filters change the rows' count.
TEST_F(PhrasePadWindow, ScrollBarsOnScreenFollowTheFilters)
{
    // A fixed size gives both trees room for visible scroll bars.
    form.resize(900, 500);
    // What the screen shows of a tree's scroll bar, and what painting it afresh shows.
    const auto onScreenAndFresh = [this](QScrollBar *bar) {
        // grabWindow reads what the screen actually shows. bar->grab() paints the bar afresh,
        // converted to the same format so the two images can be compared.
        const QImage window = form.screen()->grabWindow(form.winId()).toImage();
        const QImage shown = window.copy(QRect(bar->mapTo(&form, QPoint(0, 0)), bar->size()));
        return std::pair{shown, bar->grab().toImage().convertToFormat(shown.format())};
    };
    // The filters raise and lower the shown row count in turn, and return to no filter twice.
    for (const char *filter : {"message 11", "", "message 1", "mess", "", "zz", "message"}) {
        form.sourceFilterEdit->setText(filter);
        for (PhraseTreeView *view : {form.VST1, form.VST2}) {
            // The repaint that follows a keystroke comes from the event loop; one that never
            // comes leaves the old look on the screen.
            (void)QTest::qWaitFor([&] {
                const auto [shown, fresh] = onScreenAndFresh(view->verticalScrollBar());
                return shown == fresh;
            }, 1000);
            const auto [shown, fresh] = onScreenAndFresh(view->verticalScrollBar());
            EXPECT_EQ(shown, fresh) << filter;
        }
    }
}

TEST_F(PhrasePadWindow, RightClickSelectsEnterEditsF2DoesNothing)
{
    // A right click selects the row in the clicked tree and in the other tree.
    QTest::mouseClick(form.VST2->viewport(), Qt::RightButton, {}, Cell(form.VST2, 6, 2));
    EXPECT_EQ(form.VST2->currentIndex().row(), 6);
    EXPECT_EQ(form.VST1->currentIndex().row(), 6);

    form.VST1->setFocus();
    // F2 must not open an editor, while Return on the current row does.
    QTest::keyClick(form.VST1, Qt::Key_F2);
    EXPECT_FALSE(form.VST1->viewport()->findChild<PhraseTextEdit *>());
    QTest::keyClick(form.VST1, Qt::Key_Return);
    PhraseTextEdit *edit = form.VST1->viewport()->findChild<PhraseTextEdit *>();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->toPlainText(), u"Сообщение 2"_qs);
}

TEST_F(PhrasePadWindow, UntranslatedViewShowsOnlyRowsEqualToEnglish)
{
    // Only rows whose destination text equals the English text stay shown, three in this file,
    // marked yellow.
    QTest::mouseClick(form.UntranslatedCheck, Qt::LeftButton);
    EXPECT_EQ(form.VST1->Model()->rowCount(), 3);
    EXPECT_EQ(form.VST2->Model()->rowCount(), 3);
    EXPECT_EQ(form.VST1->Model()->IndexOfRow(TabRow, 2).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
}

TEST_F(PhrasePadWindow, KeepMarkFromTheEditMenuAndRowsShowWhereTheyAreUsed)
{
    const int message3 = 4 + 3;
    form.VST1->setFocus();
    // The current row is set directly; Ctrl+K then marks it as kept through KeepAction.
    form.VST1->setCurrentIndex(form.VST1->Model()->index(message3, 2));
    ASSERT_TRUE(form.VST1->actions().contains(form.KeepAction)); // the right-click menu has it too
    QTest::keyClick(form.VST1, Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(form.Editor.IsKept(message3));
    EXPECT_TRUE(form.KeepAction->isChecked());
    // The kept row is no longer counted as untranslated, so one untranslated row moves to the kept
    // count.
    EXPECT_TRUE(form.StatusLabel->text().contains("2 untranslated, 1 kept")) << form.StatusLabel->text().toStdString();
    form.SaveAction->trigger();
    // After saving, the kept row still shows the kept colour.
    EXPECT_EQ(form.VST1->Model()->index(message3, 2).data(Qt::BackgroundRole).value<QColor>(), KeptRowColor());
    form.VST1->setCurrentIndex(form.VST1->Model()->index(TabRow, 2));
    // KeepAction's check state follows the current row, and the tab row is not kept.
    EXPECT_FALSE(form.KeepAction->isChecked());
    // ContextRole gives the path of the row's item, joined by a single right-pointing angle
    // quotation mark.
    EXPECT_EQ(form.VST2->Model()->index(ButtonRow, 2).data(ContextRole).toString(), u"Form1 \u203A Button1"_qs);
    EXPECT_TRUE(form.VST1->Model()->index(message3, 2).data(Qt::ToolTipRole).toString().startsWith("Used in: Message 3"));
    Shot(&form, "context-and-keep");
}

// A missing file opens a window that says so in full and offers another file; opening one shows it.
TEST(PhrasePadFile, MissingFileOffersToOpenAnother)
{
    QTemporaryDir dir;
    TempLanguageFile good{TwoLanguageFile(true)};
    ScriptedPrompts prompts;
    // The path lies in a new empty temporary folder, so the file does not exist.
    TranslationWindow form(prompts, dir.filePath("comps.txt"));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.Pages->currentWidget(), form.OpenFailedPage);
    EXPECT_TRUE(form.OpenFailedReason->text().contains(QDir::toNativeSeparators(dir.filePath("comps.txt"))));
    // The failure is shown on OpenFailedPage only, and no error box is raised.
    EXPECT_TRUE(prompts.Errors.isEmpty()); // no box on top of it
    Shot(&form, "missing-file");

    // Paths is consumed one pick per click. std::nullopt stands for a cancelled file dialog, which
    // leaves the failure page in place.
    prompts.Paths = {std::nullopt, good.path}; // the first pick is cancelled
    QTest::mouseClick(form.OpenAnotherButton, Qt::LeftButton);
    EXPECT_EQ(form.Pages->currentWidget(), form.OpenFailedPage);
    QTest::mouseClick(form.OpenAnotherButton, Qt::LeftButton);
    EXPECT_NE(form.Pages->currentWidget(), form.OpenFailedPage);
    // The opened file shows all 145 of its rows.
    EXPECT_EQ(form.VST1->Model()->rowCount(), 145);
    EXPECT_EQ(form.windowTitle(), "Language editor v1.39");
}

TEST(PhrasePadFile, UsersCopyIsNamedInTheTitle)
{
    QTemporaryDir root;
    // An installed copy is written under share and the data folder is left empty. Both folders are
    // set before Open, so Open can tell where the file lies.
    QDir().mkpath(root.filePath("share"));
    QFile installed(root.filePath("share/comps.txt"));
    ASSERT_TRUE(installed.open(QIODevice::WriteOnly));
    installed.write(TwoLanguageFile(true));
    installed.close();
    ScriptedPrompts prompts;
    TranslationWindow form(prompts, QString());
    form.Editor.InstalledFolder = root.filePath("share");
    form.Editor.DataFolder = root.filePath("data");
    form.show();
    ASSERT_TRUE(form.Editor.Open(installed.fileName()));
    EXPECT_TRUE(form.windowTitle().contains("your own copy")) << form.windowTitle().toStdString();
    // The window names the path under the data folder, not the installed file that was opened.
    EXPECT_EQ(form.FileLabel->text(), QDir::toNativeSeparators(root.filePath("data/comps.txt")));
    EXPECT_TRUE(form.SaveAsAction->isEnabled());
}

TEST_F(PhrasePadWindow, HintColumnAndF1OpenHintEditor)
{
    // Each hint request takes the next answer: first a text to store, then std::nullopt, which
    // stores nothing.
    prompts.HintAnswers = {u"Записать всё"_qs, std::nullopt};
    // A click in column 1 opens a hint request for the row and hands it the source hint.
    QTest::mouseClick(form.VST1->viewport(), Qt::LeftButton, {}, Cell(form.VST1, ButtonRow, 1));
    ASSERT_EQ(prompts.HintRequests.size(), 1u);
    EXPECT_EQ(prompts.HintRequests[0].SourceHint, "Writes all");
    EXPECT_TRUE(form.Editor.HintPresent(DestinationSide, ButtonRow));

    form.VST1->setFocus();
    form.VST1->setCurrentIndex(form.VST1->Model()->index(TabRow, 0));
    // F1 on the tab row makes no request; on the button row it does, and the request carries the
    // stored hint.
    QTest::keyClick(form.VST1, Qt::Key_F1); // tab sheets take no hint
    EXPECT_EQ(prompts.HintRequests.size(), 1u);
    form.VST1->setCurrentIndex(form.VST1->Model()->index(ButtonRow, 0));
    QTest::keyClick(form.VST1, Qt::Key_F1);
    EXPECT_EQ(prompts.HintRequests.size(), 2u);
    EXPECT_EQ(prompts.HintRequests[1].DestinationHint, u"Записать всё"_qs);
}

TEST_F(PhrasePadWindow, NewLanguageBecomesDestination)
{
    QTest::mouseClick(form.NewButton, Qt::LeftButton);
    NewLanguageDialog *dialog = form.NewLanguageForm();
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), "New language section");
    // The dialog opens with no letters chosen. OK is refused while the name is empty, and then
    // while no letters are chosen, and the dialog stays open.
    EXPECT_EQ(dialog->CharsetList()->currentIndex(), -1);
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    EXPECT_EQ(prompts.Errors, QStringList({"Enter language name"}));
    EXPECT_TRUE(dialog->isVisible());

    QTest::keyClicks(dialog->NameEdit(), "Latviesu");
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    EXPECT_EQ(prompts.Errors.last(), "Select the letters of the language");
    // List entry 2 gives charset 186 to the new section, checked below.
    dialog->CharsetList()->setCurrentIndex(2);
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(form.destinationLanguageCombo->count(), 3);
    EXPECT_EQ(form.destinationLanguageCombo->currentText(), "Latviesu");
    EXPECT_EQ(form.sourceLanguageCombo->currentText(), "English");
    // Every row of a new language is untranslated.
    EXPECT_TRUE(form.StatusLabel->text().contains("145 untranslated")) << form.StatusLabel->text().toStdString();
    EXPECT_EQ(form.Editor.File.Languages[2].Charset, 186);
    QTest::mouseClick(form.NewButton, Qt::LeftButton);
    dialog->CharsetList()->setCurrentIndex(3);
    // The popup is opened only to take its picture and closed before the dialog's own picture.
    dialog->CharsetList()->showPopup();
    Shot(dialog->CharsetList()->view(), "letters-list");
    dialog->CharsetList()->hidePopup();
    Shot(dialog, "new-language");
    QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);

    // Reopened, the dialog starts empty again.
    QTest::mouseClick(form.NewButton, Qt::LeftButton);
    // Cancel and reopen: the dialog drops the name typed earlier.
    EXPECT_TRUE(dialog->NameEdit()->text().isEmpty());
    QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
    EXPECT_EQ(form.destinationLanguageCombo->count(), 3);
}

TEST_F(PhrasePadWindow, CloseAsksWhenChanged)
{
    PhraseTextEdit *edit = OpenEditor(TabRow);
    ASSERT_NE(edit, nullptr);
    TypeText(edit, "!");
    QTest::keyClick(edit, Qt::Key_Return);
    // Each question takes the next answer. Cancel keeps the window open, and No closes it without
    // saving, so the file keeps its original bytes.
    prompts.Answers = {PadPrompts::Answer::Cancel, PadPrompts::Answer::No};
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.close());
    EXPECT_EQ(prompts.Questions.size(), 2);
    EXPECT_EQ(file.Read(), TwoLanguageFile(true));
}

TEST_F(PhrasePadWindow, CloseAcceptsEditInProgressBeforeAsking)
{
    // The edit is never accepted with Return. close() accepts it before asking, and Yes saves it.
    PhraseTextEdit *edit = OpenEditor(TabRow);
    ASSERT_NE(edit, nullptr);
    TypeText(edit, "!");
    prompts.Answers = {PadPrompts::Answer::Yes};
    EXPECT_TRUE(form.close());
    EXPECT_EQ(prompts.Questions.size(), 1);
    EXPECT_TRUE(file.Read().contains("&TabSheet1\tTTabSheet\tService!\t\r\n"));
}

TEST_F(PhrasePadWindow, WindowSizes)
{
    EXPECT_EQ(form.windowTitle(), "Language editor v1.39");
    EXPECT_EQ(form.size(), QSize(879, 521));
    EXPECT_EQ(form.minimumSize(), QSize(879, 400));
    EXPECT_EQ(form.VST1->columnWidth(2), form.VST1->width() - 30 - 25 - 20);
}

TEST(PhrasePadFile, CommandLineFileOpenEditSaveReopen)
{
    TempLanguageFile file{TwoLanguageFile(true)};
    ScriptedPrompts prompts;
    // An argument after the program name is the file to open.
    const QString path = LanguageFileToOpen({"PhrasePad", file.path});
    EXPECT_EQ(path, file.path);
    TranslationWindow form(prompts, path);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.FileLabel->text(), QDir::toNativeSeparators(file.path));

    QTest::mouseClick(form.VST1->viewport(), Qt::LeftButton, {},
                      form.VST1->visualRect(form.VST1->Model()->index(TabRow, 2)).center());
    PhraseTextEdit *edit = form.VST1->viewport()->findChild<PhraseTextEdit *>();
    ASSERT_NE(edit, nullptr);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    TypeText(edit, u"Сервис"_qs);
    form.SaveAction->trigger(); // File > Save accepts the edit in progress first
    EXPECT_TRUE(prompts.Errors.isEmpty());
    EXPECT_FALSE(form.Editor.Changed());
    EXPECT_TRUE(file.Read().contains("&TabSheet1\tTTabSheet\t\xD1\xE5\xF0\xE2\xE8\xF1\t\r\n"));

    // File > Open, the same file again: the saved text is what it shows.
    prompts.Paths = {file.path};
    form.OpenAction->trigger();
    EXPECT_TRUE(prompts.DamageReports.isEmpty());
    EXPECT_EQ(form.VST1->Model()->index(TabRow, 2).data().toString(), u"Сервис"_qs);
    EXPECT_EQ(form.destinationLanguageCombo->currentText(), "Russian");
    EXPECT_TRUE(prompts.Questions.isEmpty());
}

TEST(PhrasePadFile, LastFileIsOpenedWithoutArgument)
{
    TempLanguageFile file{TwoLanguageFile(true)};
    // With no argument, the remembered file is opened. An argument overrides it, and once the
    // remembered file is gone the default path is used.
    RememberLanguageFile(file.path);
    EXPECT_EQ(LanguageFileToOpen({"PhrasePad"}), file.path);
    EXPECT_EQ(LanguageFileToOpen({"PhrasePad", "other.txt"}), "other.txt");
    QFile::remove(file.path);
    EXPECT_EQ(LanguageFileToOpen({"PhrasePad"}), DefaultLanguageFilePath());
}

// The real message boxes: the damaged-file question, answered by clicking as a person would.
TEST(PhrasePadFile, DamagedFileWarningOffersOpenAnyway)
{
    QByteArray cut = TwoLanguageFile(true);
    // The header names a third language that has no section, and dropping the last seven bytes
    // leaves the file without a final line end. Both problems go into one message.
    cut.insert(0, "#Languages\tEnglish\tRussian\tLithuanian\r\n");
    cut = cut.left(cut.size() - 7);
    TempLanguageFile file{cut};
    QtPadPrompts prompts;
    PhraseEditor editor(prompts);
    QString shown;
    // The answer is queued before Open, which shows the box modally.
    AnswerNextBox(&shown, "damaged-file", "Open anyway");
    EXPECT_TRUE(editor.Open(file.path));
    EXPECT_TRUE(shown.contains("Language Lithuanian is listed at the top of the file but missing.")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("has no line end")) << shown.toStdString();
    // Opening anyway does not count as a change.
    EXPECT_FALSE(editor.Changed());
}

TEST(PhrasePadFile, ChangedOnDiskQuestionOffersThreeWays)
{
    QtPadPrompts prompts;
    // Each button text maps to the answer AskChangedOnDisk must return, and the box shows the
    // given message unchanged.
    const struct { const char *button; PadPrompts::DiskAnswer want; } cases[] = {
        {"Save elsewhere...", PadPrompts::DiskAnswer::SaveElsewhere},
        {"Overwrite", PadPrompts::DiskAnswer::Overwrite},
        {"Cancel", PadPrompts::DiskAnswer::Cancel},
    };
    for (const auto &c : cases) {
        QString shown;
        // The click is queued again on each pass, before the call that shows the box.
        AnswerNextBox(&shown, "changed-on-disk", c.button);
        EXPECT_EQ(prompts.AskChangedOnDisk("comps.txt was changed by someone else"), c.want) << c.button;
        EXPECT_EQ(shown, "comps.txt was changed by someone else");
    }
}

TEST(PhrasePadNewLanguage, RefusedNameShowsReasonAndSelectsCharacter)
{
    TempLanguageFile file{TwoLanguageFile(true)};
    QtPadPrompts prompts;
    TranslationWindow form(prompts, file.path);
    prompts.SetParent(&form);
    form.show();
    NewLanguageDialog *dialog = form.NewLanguageForm();
    dialog->show();
    // The tab in "Pol\tski" is refused. The box is clicked through, the dialog stays open, and the
    // tab at position 3 is selected so it can be fixed.
    dialog->NameEdit()->setText("Pol\tski");
    dialog->CharsetList()->setCurrentIndex(1);
    QString shown;
    AnswerNextBox(&shown, "name-refused", "OK");
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    EXPECT_TRUE(shown.contains("cannot hold a TAB")) << shown.toStdString();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->NameEdit()->selectedText(), "\t");
    EXPECT_EQ(dialog->NameEdit()->selectionStart(), 3);
    Shot(dialog, "name-refused-dialog");
    // No section is added while the name is refused.
    EXPECT_EQ(form.destinationLanguageCombo->count(), 2);
    dialog->NameEdit()->setText("Polski");
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    EXPECT_EQ(form.destinationLanguageCombo->currentText(), "Polski");
}

TEST(PhrasePadHintDialog, SourceSideOnlyWithSourceHint)
{
    HintDialog dialog;
    // The request fields go in order: destination language, source language, destination hint,
    // source hint and selection. With an empty source hint, the source side is hidden.
    dialog.Prepare({"Russian", "English", u"подсказка"_qs, "", std::nullopt});
    dialog.show();
    EXPECT_FALSE(dialog.SourceSide()->isVisible());
    EXPECT_EQ(dialog.DestinationHeading()->text(), "Destination: Russian");
    // Escape in the destination memo rejects the dialog, and Return accepts it.
    QTest::keyClick(dialog.DestinationMemo(), Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);

    dialog.Prepare({"Russian", "English", u"подсказка"_qs, "hint", std::nullopt});
    dialog.show();
    Shot(&dialog, "hint");
    EXPECT_TRUE(dialog.SourceSide()->isVisible());
    EXPECT_EQ(dialog.SourceMemo()->toPlainText(), "hint");
    TypeText(dialog.DestinationMemo(), "!");
    QTest::keyClick(dialog.DestinationMemo(), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.DestinationHint(), u"подсказка!"_qs); // caret was after the last character

    PadPrompts::HintRequest refused{"Russian", "English", u"aΩb"_qs, "", std::nullopt};
    // Selection {1, 1} starts at index 1 and spans one character, so in "aΩb" the memo selects
    // "Ω".
    refused.Selection = {1, 1};
    dialog.Prepare(refused);
    dialog.show();
    EXPECT_EQ(dialog.DestinationMemo()->textCursor().selectedText(), u"Ω"_qs);
}
