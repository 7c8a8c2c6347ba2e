// The history in the window: a "Save" is recorded with its change and check; the Templates
// page's "History" lists the connected module's jobs first with their changes, and "Write these
// settings again" writes a record's settings back through the change list; a restored backup
// is recorded as a restore from that file. Pictures of the dialog in English and Russian with
// RZ4M_SHOT_DIR=folder.
#include "LoaderFixture.h"

#include "Backups.h"
#include "History.h"
#include "HistoryDialog.h"
#include "MessageNumbers.h"
#include "ModuleStack.h"
#include "ParameterTrees.h"
#include "Templates.h"
#include "WriteReview.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

namespace {

constexpr uint8_t EditedFn = 0x24;

class HistoryWindowTest : public LoaderTest {
protected:
    int ReadingsEnded() const
    {
        int ended = 0;
        for (qsizetype i = 1; i < Dialogs.progress.size(); ++i)
            ended += Dialogs.progress[i - 1] && !Dialogs.progress[i];
        return ended;
    }
    // Loads the map with fn := value as a template would, then "Save"; waits for its reading.
    bool SaveWith(TForm1 &form, uint8_t fn, uint8_t value)
    {
        TFnMap edited = form.Trees->FnMap();
        edited.SetMapValue(fn, value);
        if (!form.Templates->TemplateFromBytes(AppendMapToTemplate(EmptyTemplateImage(), edited, false)))
            return false;
        const int readings = ReadingsEnded();
        form.saveButton->click();
        return WaitUntil([&] { return ReadingsEnded() > readings && !form.Review->CheckPending(); }, 20000);
    }
    // Clicks "History" and runs inside(dialog) while it is open; then closes it.
    void WithHistoryDialog(TForm1 &form, const std::function<void(HistoryDialog &)> &inside)
    {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<HistoryDialog *>(QApplication::activeModalWidget());
            EXPECT_NE(dialog, nullptr);
            if (dialog) {
                inside(*dialog);
                if (dialog->isVisible())
                    dialog->reject();
            }
            ran = true;
        });
        auto *button = form.findChild<QPushButton *>(QStringLiteral("HistoryButton"));
        ASSERT_NE(button, nullptr);
        button->click();
        EXPECT_TRUE(ran);
    }
};

TEST_F(HistoryWindowTest, SaveIsRecordedAndWriteAgainGoesThroughTheChangeList)
{
    TForm1 &form = Start([](ModuleProfile &p) { p.Values[EditedFn] = 10; });
    ASSERT_TRUE(WaitForReadingEnd());
    const QString serial = form.Device->serialNumber();
    History &history = form.Stack->JobHistory;
    // Another module's job, newer than this module's: it still comes after them.
    JobRecord other;
    other.Serial = QStringLiteral("RZ4M-OTHER");
    other.Time = QDateTime::currentDateTimeUtc().addDays(1);
    ASSERT_TRUE(history.Add(other)) << history.Error().toStdString();

    ASSERT_TRUE(SaveWith(form, EditedFn, 12));
    ASSERT_EQ(Module->FunctionValue(EditedFn), 12);
    const JobRecord write = history.Records({serial, true, 1}).value(0);
    EXPECT_EQ(write.JobKind, JobRecord::Kind::Write);
    EXPECT_EQ(write.Source, "template"); // SaveWith loads its values as a template
    EXPECT_TRUE(write.Checked);
    // The edit, and what the car page stages at every write (FN57, FN82-FN84, FN59) aside.
    const auto carPage = [](uint8_t fn) { return fn == 0x57 || fn == 0x59 || (fn >= 0x82 && fn <= 0x84); };
    int edits = 0;
    for (const JobChange &c : write.Changes) {
        if (c.Fn == EditedFn) {
            ++edits;
            EXPECT_EQ(c.Before, 10);
            EXPECT_EQ(c.After, 12);
        } else {
            EXPECT_TRUE(carPage(c.Fn)) << "fn " << int(c.Fn);
        }
    }
    EXPECT_EQ(edits, 1);
    // The settings kept with the record never hold the PIN (functions 1 to 4).
    for (const auto &[fn, value] : write.Settings)
        EXPECT_GT(fn, 4);

    // The module is set back behind our back; the history writes the record's settings again.
    ASSERT_TRUE(SaveWith(form, EditedFn, 10));
    const qsizetype tables = Dialogs.tables.size();
    const int readings = ReadingsEnded();
    WithHistoryDialog(form, [&](HistoryDialog &dialog) {
        QTreeWidget *list = dialog.recordList();
        ASSERT_GE(list->topLevelItemCount(), 4);
        EXPECT_EQ(list->topLevelItem(0)->text(1), serial);
        EXPECT_EQ(list->topLevelItem(list->topLevelItemCount() - 1)->text(1), "RZ4M-OTHER");
        // Search by serial.
        dialog.searchEdit()->setText(QStringLiteral("other"));
        EXPECT_EQ(list->topLevelItemCount(), 1);
        dialog.searchEdit()->clear();
        // This module's records newest first: the write back to 10, the first write, the reading.
        list->setCurrentItem(list->topLevelItem(1));
        ASSERT_EQ(dialog.Chosen()->Id, write.Id);
        ASSERT_EQ(dialog.changeList()->topLevelItemCount(), write.Changes.size());
        EXPECT_EQ(dialog.changeList()->findItems("FN24", Qt::MatchExactly).size(), 1);
        EXPECT_TRUE(dialog.pdfButton()->isEnabled());
        ASSERT_TRUE(dialog.writeAgainButton()->isEnabled());
        dialog.writeAgainButton()->click();
    });
    ASSERT_EQ(Dialogs.tables.size(), tables + 1) << "the change list before the write";
    bool listed = false;
    for (const QStringList &row : Dialogs.tables.last().table.rows)
        listed = listed || row.value(0) == "FN24";
    EXPECT_TRUE(listed);
    ASSERT_TRUE(WaitUntil([&] { return ReadingsEnded() > readings && !form.Review->CheckPending(); }, 20000));
    EXPECT_EQ(Module->FunctionValue(EditedFn), 12);
    const JobRecord again = history.Records({serial, true, 1}).value(0);
    EXPECT_EQ(again.JobKind, JobRecord::Kind::Restore);
    EXPECT_EQ(again.Source, "history");
    EXPECT_EQ(again.SourceFile, QStringLiteral("#%1").arg(write.Id));
    EXPECT_TRUE(again.Checked);

    // "Restore backup" of the newest backup (the settings before that write): a restore from it.
    const QString newest = Backups::List(serial).value(0).Path;
    ASSERT_FALSE(newest.isEmpty());
    const int before = ReadingsEnded();
    Dialogs.backupAnswers = {0};
    form.findChild<QPushButton *>(QStringLiteral("RestoreBackupButton"))->click();
    ASSERT_TRUE(WaitUntil([&] { return ReadingsEnded() > before && !form.Review->CheckPending(); }, 20000));
    EXPECT_EQ(Module->FunctionValue(EditedFn), 10);
    const JobRecord restore = history.Records({serial, true, 1}).value(0);
    EXPECT_EQ(restore.JobKind, JobRecord::Kind::Restore);
    EXPECT_EQ(restore.Source, "backup");
    EXPECT_EQ(restore.SourceFile, QFileInfo(newest).fileName());
}

// "Set default": what it changed shows in the reading after it, and is recorded so.
TEST_F(HistoryWindowTest, SetDefaultIsRecordedWithWhatItChanged)
{
    TForm1 &form = Start([](ModuleProfile &p) {
        p.Values = p.Defaults;
        p.Values[EditedFn] = 10;
        p.Defaults[EditedFn] = 8;
    });
    ASSERT_TRUE(WaitForReadingEnd());
    const int readings = ReadingsEnded();
    form.defaultsButton->click(); // the question: Yes
    // The write's progress box, then the reading's.
    ASSERT_TRUE(WaitUntil([&] { return ReadingsEnded() >= readings + 2 && !Dialogs.progressVisible; }, 20000));
    ASSERT_EQ(Module->FunctionValue(EditedFn), 8);
    const JobRecord r = form.Stack->JobHistory.Records({form.Device->serialNumber(), true, 1}).value(0);
    EXPECT_EQ(r.JobKind, JobRecord::Kind::Defaults);
    EXPECT_EQ(r.Source, "defaults");
    EXPECT_EQ(r.JobResult, JobRecord::Result::Done);
    QList<JobChange> edited;
    for (const JobChange &c : r.Changes)
        if (c.Fn == EditedFn)
            edited << c;
    ASSERT_EQ(edited.size(), 1);
    EXPECT_EQ(edited[0].Before, 10);
    EXPECT_EQ(edited[0].After, 8);
}

TEST_F(HistoryWindowTest, DialogSpeaksTheLanguageChosen)
{
    TForm1 &form = Start([](ModuleProfile &p) { p.Values[EditedFn] = 10; });
    ASSERT_TRUE(WaitForReadingEnd());
    ASSERT_TRUE(SaveWith(form, EditedFn, 12));
    Dialogs.messageAnswers = {Dialogs::No, Dialogs::No};
    const struct {
        const char *language, *button, *writeAgain;
    } cases[] = {{"English", "History", "Write these settings again"},
                 {"Russian", "История работ", "Записать эти настройки снова"}};
    for (const auto &c : cases) {
        form.languageCombo->setCurrentIndex(form.languageCombo->findData(QString::fromLatin1(c.language)));
        form.Language->LanguageChosen(false);
        ASSERT_TRUE(WaitForReadingEnd());
        auto *button = form.findChild<QPushButton *>(QStringLiteral("HistoryButton"));
        EXPECT_EQ(button->text(), QString::fromUtf8(c.button));
        WithHistoryDialog(form, [&](HistoryDialog &dialog) {
            EXPECT_EQ(dialog.writeAgainButton()->text(), QString::fromUtf8(c.writeAgain));
            // The write is listed with its change; choose it to show its change.
            for (int i = 0; i < dialog.recordList()->topLevelItemCount(); ++i)
                if (dialog.recordList()->topLevelItem(i)->text(2) == WideMess(JobWriteMessage)) {
                    dialog.recordList()->setCurrentItem(dialog.recordList()->topLevelItem(i));
                    break;
                }
            EXPECT_EQ(dialog.changeList()->findItems("FN24", Qt::MatchExactly).size(), 1);
            if (const QString shots = qEnvironmentVariable("RZ4M_SHOT_DIR"); !shots.isEmpty())
                dialog.grab().save(shots + "/history-" + c.language + ".png");
        });
    }
}

} // namespace
