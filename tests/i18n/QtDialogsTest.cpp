// The Qt dialogs behind the Dialogs interface, driven offscreen.
#include "DeferredDialogs.h"
#include "QtDialogs.h"
#include "ScriptedDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMessageBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Runs action on the modal dialog once it is up.
void WhenModal(std::function<void(QWidget *)> action)
{
    // A zero-delay timer fires once the modal dialog's event loop is running, so activeModalWidget
    // is the dialog. If no modal widget is up at that moment, the action is skipped.
    QTimer::singleShot(0, [action] {
        if (QWidget *w = QApplication::activeModalWidget())
            action(w);
    });
}

TEST(QtDialogs, FilterBecomesQtForm)
{
    // A name that already contains its pattern keeps it as it is, and the "|*.tpl" part adds
    // nothing.
    EXPECT_EQ(QtDialogs::QtFilter("Templates (*.tpl)|*.tpl"), "Templates (*.tpl)");
    // The "name|pattern" pairs become "name (pattern)" entries joined by ";;".
    EXPECT_EQ(QtDialogs::QtFilter("Templates|*.tpl|All|*.*"), "Templates (*.tpl);;All (*.*)");
    // Semicolons inside one pattern become spaces.
    EXPECT_EQ(QtDialogs::QtFilter("Lists|*.csv;*.txt"), "Lists (*.csv *.txt)");
    // A filter already in Qt's form passes through unchanged.
    EXPECT_EQ(QtDialogs::QtFilter("Templates (*.tpl);;All (*)"), "Templates (*.tpl);;All (*)");
}

// The change list: its rows, Write with the box ticked, and Enter or closing never writes.
TEST(QtDialogs, TableBoxAnswersAndKeepsTheCheckBox)
{
    QtDialogs dialogs;
    // The first list is the header, followed by two data rows, so every case expects a row count
    // of 2.
    const Dialogs::Table table{{"No.", "Setting", "Before", "After"},
                               {{"FN12", "Arming mode", "3 - Passive", "1 - Manual"}, {"", "PIN changes", "", ""}}};
    const struct {
        const char *name;
        std::function<void(TableBoxForm *)> act;
        int answer;
        bool checked;
    } cases[] = {
        {"WriteTicked",
         [](TableBoxForm *f) {
             f->checkBox()->setChecked(true);
             f->button(Dialogs::Yes)->click();
         },
         Dialogs::Yes, true},
        {"Enter", [](TableBoxForm *) { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Return); },
         Dialogs::No, false},
        {"Closed", [](TableBoxForm *f) { f->reject(); }, Dialogs::Cancel, false},
    };
    for (const auto &c : cases) {
        // rows stays -1 if the dialog never came up, which makes the row check fail.
        int rows = -1;
        WhenModal([&](QWidget *w) {
            auto *form = qobject_cast<TableBoxForm *>(w);
            ASSERT_NE(form, nullptr);
            rows = form->grid()->rowCount();
            c.act(form);
        });
        // checked starts opposite to the expected value, which proves the dialog writes it back in
        // every case.
        bool checked = !c.checked;
        // Enter answers No, and closing the dialog answers Cancel, so only the Write button with
        // the box ticked answers Yes.
        const int answer = dialogs.tableBox(Dialogs::Kind::Confirmation, "Changes", "Writing changes:", table,
                                            Dialogs::Yes | Dialogs::No, "Write", "Cancel", "Don't ask again", &checked);
        EXPECT_EQ(answer, c.answer) << c.name;
        EXPECT_EQ(checked, c.checked) << c.name;
        EXPECT_EQ(rows, 2) << c.name;
    }
}

TEST(QtDialogs, MessageBoxUsesTheGivenTitleAndCaptions)
{
    QtDialogs dialogs;
    QString title, yes, no, cancel;
    bool onTop = false;
    WhenModal([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        ASSERT_NE(box, nullptr);
        // The flags are read while the box is up, because the stay-on-top hint is set on the live
        // box.
        onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        title = box->windowTitle();
        yes = box->button(QMessageBox::Yes)->text();
        no = box->button(QMessageBox::No)->text();
        cancel = box->button(QMessageBox::Cancel)->text();
        box->button(QMessageBox::No)->click();
    });
    // The cancel caption is empty, so Qt's standard text is kept for that button.
    const int result = dialogs.messageBox(Dialogs::Kind::Confirmation, "Patvirtinimas", "Tęsti?",
                                          Dialogs::Yes | Dialogs::No | Dialogs::Cancel, "Taip", "Ne", "");
    EXPECT_EQ(result, Dialogs::No);
    EXPECT_EQ(title, "Patvirtinimas");
    EXPECT_EQ(yes, "Taip");
    EXPECT_EQ(no, "Ne");
    EXPECT_FALSE(cancel.isEmpty()); // no caption given: the standard one stays
    EXPECT_TRUE(onTop) << "the progress box stays on top and would hide it";
}

TEST(QtDialogs, WithoutAParentItsFormsGoWithIt)
{
    const qsizetype before = QApplication::topLevelWidgets().size();
    {
        QtDialogs dialogs;
        // A QtDialogs without a parent adds two top-level forms, and destroying it removes both.
        EXPECT_EQ(QApplication::topLevelWidgets().size(), before + 2);
    }
    EXPECT_EQ(QApplication::topLevelWidgets().size(), before);
}

// Enter answers with the default button: Yes as usual, No where the question asks for it.
TEST(QtDialogs, EnterAnswersNoWhereNoIsTheDefault)
{
    // The second pass ORs DefaultNo into the buttons, which makes No the button Enter presses.
    for (const int extra : {0, int(Dialogs::DefaultNo)}) {
        QtDialogs dialogs;
        WhenModal([](QWidget *w) { QTest::keyClick(w, Qt::Key_Return); });
        const int result =
            dialogs.messageBox(Dialogs::Kind::Confirmation, "", "Reset?", Dialogs::Yes | Dialogs::No | extra, "", "", "");
        EXPECT_EQ(result, extra ? Dialogs::No : Dialogs::Yes);
    }
}

TEST(QtDialogs, PasswordIsTypedUnseen)
{
    QtDialogs dialogs;
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    WhenModal([&](QWidget *w) {
        auto *edit = w->findChild<QLineEdit *>();
        ASSERT_NE(edit, nullptr);
        echo = edit->echoMode();
        edit->setText("secret");
        // Accepting the dialog returns the typed text wrapped in the optional.
        qobject_cast<QDialog *>(w)->accept();
    });
    EXPECT_EQ(dialogs.askSecret("USB password", "Enter the password"), std::optional<QString>("secret"));
    EXPECT_EQ(echo, QLineEdit::Password);
}

TEST(QtDialogs, SelectBaseChooserTakesTheClickedRow)
{
    QtDialogs dialogs;
    SelectBaseForm *form = dialogs.selectBaseForm();
    EXPECT_EQ(form->objectName(), "Form7");
    EXPECT_EQ(form->windowTitle(), "Select base");
    EXPECT_FALSE(form->hint()->text().isEmpty());
    WhenModal([form](QWidget *w) {
        ASSERT_EQ(w, form);
        QTableWidget *grid = form->grid();
        EXPECT_EQ(grid->rowCount(), 3);
        // The grid uses a fixed row height of 16 and a first-column width of 300.
        EXPECT_EQ(grid->rowHeight(1), 16);
        EXPECT_EQ(grid->columnWidth(0), 300);
        const QRect cell = grid->visualRect(grid->model()->index(1, 0));
        // A single click on row 1 chooses it and closes the chooser right away, so chooseModule
        // returns 1.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    });
    EXPECT_EQ(dialogs.chooseModule({"RZ4M.HUPS v6.5\tSN:1", "RZ4M.HUPS v6.5\tSN:2", "RZ4M.HUPS v6.6\tSN:3"}), 1);
    // OK takes the selected row, the first one unless another was picked; Cancel chooses none.
    WhenModal([form](QWidget *) { form->okButton()->click(); });
    // OK without a pick returns the first row, 0.
    EXPECT_EQ(dialogs.chooseModule({"a", "b"}), 0);
    WhenModal([form](QWidget *) {
        form->grid()->setCurrentCell(1, 0);
        form->okButton()->click();
    });
    EXPECT_EQ(dialogs.chooseModule({"a", "b"}), 1);
    WhenModal([form](QWidget *) { form->cancelButton()->click(); });
    EXPECT_EQ(dialogs.chooseModule({"a", "b"}), -1);
    // Rejecting the dialog answers -1, the same as Cancel.
    WhenModal([](QWidget *w) { qobject_cast<QDialog *>(w)->reject(); });
    EXPECT_EQ(dialogs.chooseModule({"a", "b"}), -1);
}

// The chosen backup is written at once: a single click only selects, a double click or Restore chooses.
TEST(QtDialogs, RestoreChooserNeedsADoubleClickOrRestore)
{
    QtDialogs dialogs;
    TRestoreForm *form = dialogs.restoreForm();
    EXPECT_EQ(form->objectName(), "RestoreForm");
    EXPECT_EQ(form->okButton()->objectName(), "RestoreOk");
    const QStringList rows{"2026-12-17 10:00:00", "2026-12-16 10:00:00", "2026-12-15 10:00:00"};
    bool stillOpen = false;
    WhenModal([&](QWidget *w) {
        QTableWidget *grid = form->grid();
        // cellClicked is emitted directly; a single click only selects, so the form must still be
        // visible afterwards.
        emit grid->cellClicked(2, 0);
        stillOpen = w == form && form->isVisible();
        // A double click on row 1 chooses that row and closes the form, so the reject below is
        // skipped.
        emit grid->cellDoubleClicked(1, 0);
        if (form->isVisible())
            form->reject(); // never leave the test waiting
    });
    EXPECT_EQ(dialogs.chooseBackup(rows), 1);
    EXPECT_TRUE(stillOpen) << "a click alone chose a backup";
    WhenModal([form](QWidget *) {
        // OK takes the current cell's row, 2 here.
        form->grid()->setCurrentCell(2, 0);
        form->okButton()->click();
    });
    EXPECT_EQ(dialogs.chooseBackup(rows), 2);
    WhenModal([form](QWidget *) { form->cancelButton()->click(); });
    EXPECT_EQ(dialogs.chooseBackup(rows), -1);
}

TEST(QtDialogs, ProgressGoesToTheWindowsHandler)
{
    QtDialogs dialogs;
    // Without a handler the call is ignored and nothing is recorded.
    dialogs.showProgress(true); // no handler yet: nothing happens
    QList<bool> shown;
    dialogs.setProgressHandler([&](bool v) { shown << v; });
    dialogs.showProgress(true);
    dialogs.showProgress(false);
    // Each call reaches the handler in order with its flag.
    EXPECT_EQ(shown, (QList<bool>{true, false}));
}

} // namespace

namespace {

TEST(DeferredDialogs, BoxesAskedBeforeTheWindowIsUpAreShownAfterInOrder)
{
    DeferredDialogs late;
    ScriptedDialogs real;
    // The settings description's errors come during start-up, before the dialogs exist.
    EXPECT_EQ(late.messageBox(Dialogs::Kind::Custom, "", "Error opening file (x)", Dialogs::Ok, "", "", ""),
              Dialogs::Ok);
    late.messageBox(Dialogs::Kind::Error, "", "Error in line: y", Dialogs::Ok, "", "", "");
    EXPECT_EQ(late.askText("t", "p", ""), std::nullopt);
    // setTarget alone shows nothing; queued boxes wait for showPending.
    late.setTarget(&real);
    EXPECT_TRUE(real.messages.isEmpty()) << "not before the window shows them";
    late.messageBox(Dialogs::Kind::Information, "", "later", Dialogs::Ok, "", "", "");
    // showPending shows the queue in the order asked, including the box asked after setTarget.
    late.showPending();
    ASSERT_EQ(real.messages.size(), 3);
    EXPECT_EQ(real.messages[0].text, "Error opening file (x)");
    EXPECT_EQ(real.messages[1].kind, Dialogs::Kind::Error);
    EXPECT_EQ(real.messages[2].text, "later");
    late.messageBox(Dialogs::Kind::Information, "", "now", Dialogs::Ok, "", "", "");
    EXPECT_EQ(real.messages.size(), 4) << "once shown, boxes go straight through";
    EXPECT_EQ(late.pendingCount(), 0);
}

} // namespace
