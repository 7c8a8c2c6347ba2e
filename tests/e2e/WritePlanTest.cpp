// Every path that writes, through the window against the virtual module: what the installer
// meant is what the module holds, and "written and checked" only when it does. One case per way
// a write used to go wrong.
#include "LoaderFixture.h"

#include "Backups.h"
#include "CarPageView.h"
#include "CarSelection.h"
#include "MessageNumbers.h"
#include "ParameterTrees.h"
#include "SettingsFlows.h"
#include "Rc4.h"
#include "Templates.h"
#include "WriteReview.h"

#include "QtDialogs.h"

#include <QPushButton>
#include <QTest>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

constexpr uint8_t SirenFn = 0x24; // the module holds 10 (5 s)

// Declared ahead because the fixture is parameterized by PlanCase, while PlanCase holds a function
// that takes the fixture.
struct PlanCase;

// The helpers are public, and Dialogs and Module are made public here, because the cases are free
// lambdas that receive the fixture by reference.
class WritePlanPaths : public BackupsLoaderTest, public ::testing::WithParamInterface<PlanCase> {
public:
    using LoaderTest::Dialogs;
    using LoaderTest::Module;
    QString Serial() const { return Form->Device->serialNumber(); }
    // The module's own settings with changes, as a backup or unwritten file of module serial.
    QString StoreFile(const QString &serial, bool unwritten, const std::function<void(TFnMap &)> &change,
                      int daysAgo = 1) const
    {
        // Builds the module's map with the given changes and stores it as a backup (or, when
        // unwritten is set, an unwritten file) of the given serial. The file is dated daysAgo days
        // before now. Returns its path, or an empty string when Store gives none.
        TFnMap map = Form->Trees->ModuleMap();
        change(map);
        return Backups::Store(Backups::TemplateFile(map, true), serial, QDateTime::currentDateTime().addDays(-daysAgo),
                              unwritten, nullptr)
            .value_or(QString());
    }
    // Waits until the write, its reading and its check are over.
    bool WaitForCheck(qsizetype progressBefore)
    {
        // Waits up to 30 s for at least four progress entries beyond progressBefore, the progress
        // hidden, the reading monitor stopped and no check pending.
        return WaitUntil([&] { return Dialogs.progress.size() >= progressBefore + 4 && !Dialogs.progressVisible &&
                                      !Form->Connection->readingMonitorTimer->isActive() &&
                                      !Form->Review->CheckPending(); },
                         30000);
    }
    // True when any message starts with the "check passed" text up to its first '%'.
    bool Passed() const
    {
        for (const ScriptedDialogs::Shown &m : Dialogs.messages)
            if (m.text.startsWith(WideMess(CheckPassedMessage).section(u'%', 0, 0)))
                return true;
        return false;
    }
    // Counts reports whose bytes from index 2 onward equal the given list and that are longer than
    // the list plus one. For example, {0x03, 0x14, 0x59, 0x02} needs at least six bytes and
    // matches bytes 2 to 5.
    int Received(std::initializer_list<int> bytes) const
    {
        int n = 0;
        for (const QByteArray &r : Module->Received()) {
            bool same = r.size() > int(bytes.size()) + 1;
            int i = 2;
            for (int b : bytes)
                same = same && uint8_t(r[i++]) == b;
            n += same;
        }
        return n;
    }
    // A template file of the module's reading, changed.
    QString WriteTemplate(const QString &name, bool withPin, const std::function<void(TFnMap &)> &change = {}) const
    {
        // Writes the module's map, changed, into the data folder as a template encrypted with Rc4
        // under the template key. withPin decides whether FN01 to FN04 go into it.
        TFnMap map = Form->Trees->ModuleMap();
        if (change)
            change(map);
        const QString file = QDir(GetDataFolder()).filePath(name);
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Rc4(TemplateKey(TemplatePassPhrase()), AppendMapToTemplate(EmptyTemplateImage(), map, withPin)));
        return file;
    }
    // Joins the decimal values of FN01 to FN04. For example, 1, 2, 3, 4 gives "1234".
    QString Pin() const
    {
        QString pin;
        for (uint8_t fn = 1; fn <= 4; ++fn)
            pin += QString::number(Module->FunctionValue(fn));
        return pin;
    }
    // Queues the row the backup dialog will pick, then clicks the restore button, found by its
    // object name. Row 0 is the first file listed.
    void Restore(int row)
    {
        Dialogs.backupAnswers = {row};
        Form->findChild<QPushButton *>(QStringLiteral("RestoreBackupButton"))->click();
    }
};

struct PlanCase {
    const char *name;
    // Runs the path on the window, whose module has been read, and checks what the module holds.
    std::function<void(WritePlanPaths &t, TForm1 &form)> run;
    // The path every case uses unless it names another description.
    QString functionsFile = QStringLiteral(RZ4M_SOURCE_DIR "/data/Functions.csv");
};
void PrintTo(const PlanCase &c, std::ostream *os) { *os << c.name; }

TEST_P(WritePlanPaths, ModuleHoldsWhatWasMeant)
{
    // This must be set before Start, which hands FunctionsFile to the window's options.
    FunctionsFile = GetParam().functionsFile;
    TForm1 &form = Start();
    ASSERT_TRUE(WaitForReadingEnd());
    // StoreFile and WriteTemplate build on ModuleMap, so the reading must have filled it.
    ASSERT_TRUE(form.Trees->ModuleMapValid());
    ASSERT_TRUE(RunWhatIsQueued()); // the offer of unwritten settings after the reading has run
    GetParam().run(*this, form);
}

// A copy of Functions.csv without the columns that tie option values to their functions.
QString DescriptionWithoutAssignedColumns()
{
    // The directory is static so the copied file outlives this call. The case that uses it keeps
    // only the path.
    static QTemporaryDir dir;
    const QString path = dir.filePath("Functions.csv");
    QFile in(RZ4M_SOURCE_DIR "/data/Functions.csv"), out(path);
    // On failure the path is empty.
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return {};
    // Both stay -1 until the header line is met, so lines before it are copied unchanged.
    int fn1 = -1, fn2 = -1;
    for (QByteArray line : in.readAll().split('\n')) {
        QList<QByteArray> cells = line.split('\t');
        // The header line names the columns, and their positions are looked up there.
        if (line.startsWith("#TOPLINE")) {
            fn1 = int(cells.indexOf("#ASSIGNED_FN1"));
            fn2 = int(cells.indexOf("#ASSIGNED_FN2"));
        }
        // FN2's column goes first. With FN2 to the right of FN1, FN1's index still points at its
        // column after the removal.
        for (int c : {fn2, fn1})
            if (c >= 0 && c < cells.size())
                cells.removeAt(c);
        out.write(cells.join('\t') + '\n');
    }
    return path;
}

const PlanCase Cases[] = {
    {"PinTypedAfterLoadTemplateIsWritten",
     [](WritePlanPaths &t, TForm1 &form) {
         // A template of this module with its PIN (1234): its digits show in the PIN field.
         t.Dialogs.fileAnswers = {t.WriteTemplate("with-pin.tpl", true)};
         // LoadTemplate takes the queued file answer as the file to open.
         form.Templates->LoadTemplate();
         EXPECT_EQ(form.Trees->Pin().text, "1234");
         form.Trees->SetPinText("5678");
         const qsizetype shown = t.Dialogs.progress.size();
         form.saveButton->click();
         ASSERT_EQ(t.Dialogs.tables.size(), 1);
         // The change list holds the PIN row, with its name in the second cell.
         EXPECT_TRUE(t.Dialogs.tables[0].table.rows.contains(QStringList{"", WideMess(PinChangesMessage), "", ""}));
         ASSERT_TRUE(t.WaitForCheck(shown));
         // The module now holds the typed PIN, not the template's.
         EXPECT_EQ(t.Pin(), "5678");
         EXPECT_TRUE(t.Passed());
     }},
    {"RestoreKeepsTheLearnedCar",
     [](WritePlanPaths &t, TForm1 &form) {
         // A backup, not an unwritten file, with the siren at 7 s (14).
         t.StoreFile(t.Serial(), false, [](TFnMap &m) { m.SetMapValue(SirenFn, 14); });
         const qsizetype shown = t.Dialogs.progress.size();
         t.Module->ClearReceived();
         t.Restore(0);
         ASSERT_EQ(t.Dialogs.tables.size(), 1);
         EXPECT_EQ(t.Dialogs.tables[0].table.rows.size(), 1) << "FN24 only: no car reset, FN57 and FN82-84 kept";
         ASSERT_TRUE(t.WaitForCheck(shown));
         // The module never received the reset that would make it forget its car.
         EXPECT_EQ(t.Received({0x03, 0x14, 0x59, 0x02}), 0) << "no car reset";
         // FN06 and FN07 still hold the learned car, 12 and 4, the same "12/4" the car messages
         // elsewhere show.
         EXPECT_EQ(t.Module->FunctionValue(0x06), 12);
         EXPECT_EQ(t.Module->FunctionValue(0x07), 4);
         EXPECT_EQ(t.Module->FunctionValue(SirenFn), 14);
         EXPECT_TRUE(form.Car->View().CurrentRadioButton->isChecked());
         EXPECT_TRUE(t.Passed());
     }},
    {"RestoreAndTheUnwrittenOfferShowTheChangeListFirst",
     [](WritePlanPaths &t, TForm1 &form) {
         // The same unwritten file is met both by the restore and by the offer. Both previews are
         // answered No.
         const QString file = t.StoreFile(t.Serial(), true, [](TFnMap &m) { m.SetMapValue(SirenFn, 14); });
         t.Module->ClearReceived();
         t.Dialogs.tableAnswers = {Dialogs::No, Dialogs::No};
         t.Restore(0);
         form.Settings->Backups.OfferUnwritten();
         PumpedSleep(300); // a write would have begun by now
         ASSERT_EQ(t.Dialogs.tables.size(), 2);
         for (const ScriptedDialogs::ShownTable &table : t.Dialogs.tables) {
             // Both change lists carry the title of the file's own plan, with FN24 as their first
             // row.
             EXPECT_EQ(table.title, WritePreview::TitleOf(form.Settings->Backups.FilePlan(*Backups::Describe(file), {})));
             EXPECT_EQ(table.table.rows.value(0).value(0), "FN24");
         }
         EXPECT_EQ(t.Received({0x03, 0x14}), 0) << "nothing written";
         // The siren keeps the module's 10.
         EXPECT_EQ(t.Module->FunctionValue(SirenFn), 10);
     }},
    {"UnwrittenSettingsRetireAfterALaterWrite",
     [](WritePlanPaths &t, TForm1 &form) {
         // An older unwritten file with 6 s (12). The write that follows sets 7 s (14) instead.
         const QString stale = t.StoreFile(t.Serial(), true, [](TFnMap &m) { m.SetMapValue(SirenFn, 12); });
         form.Trees->NewCellText(form.Trees->VT(), FunctionNode(form.Trees->VT(), SirenFn)->child(0),
                                 TParameterTrees::Param1Column, QStringLiteral("7"));
         const qsizetype shown = t.Dialogs.progress.size();
         form.saveButton->click();
         ASSERT_TRUE(t.WaitForCheck(shown));
         // With the stale file retired there must be no confirmation offering it.
         PumpedSleep(200); // the offer would come right after the reading
         for (const ScriptedDialogs::Shown &m : t.Dialogs.messages)
             EXPECT_NE(m.kind, Dialogs::Kind::Confirmation) << m.text.toStdString();
         EXPECT_EQ(t.Module->FunctionValue(SirenFn), 14);
         // The write removes the stale unwritten file, and the backup list marks at least one file
         // as superseded.
         EXPECT_FALSE(QFile::exists(stale));
         const QList<TBackupFile> files = Backups::List(t.Serial());
         EXPECT_TRUE(std::any_of(files.begin(), files.end(), [](const TBackupFile &f) { return f.Superseded; }));
     }},
    {"AnotherModulesBackupKeepsThisModulesPin",
     [](WritePlanPaths &t, TForm1 &) {
         // A backup of another serial whose PIN digits are all 9.
         t.StoreFile("RZ4M00777", false, [](TFnMap &m) {
             for (uint8_t fn = 1; fn <= 4; ++fn)
                 m.SetMapValue(fn, 9);
             m.SetMapValue(SirenFn, 14);
         });
         const qsizetype shown = t.Dialogs.progress.size();
         t.Restore(0);
         ASSERT_EQ(t.Dialogs.tables.size(), 1);
         // The preview offers, as its check box, to write that module's PIN too.
         EXPECT_EQ(t.Dialogs.tables[0].checkText, WideMess(AlsoWriteOtherPinMessage).arg("RZ4M00777"));
         ASSERT_TRUE(t.WaitForCheck(shown));
         // The module keeps 1234, so the other module's PIN was not written.
         EXPECT_EQ(t.Pin(), "1234");
         EXPECT_EQ(t.Module->FunctionValue(SirenFn), 14);
         EXPECT_TRUE(t.Passed());
     }},
    {"CheckComparesEveryFunctionWithThePlan",
     [](WritePlanPaths &t, TForm1 &) {
         // The module forgets its learned car on its own while it is written: FN06/07 are never
         // sent, so only a check of every function against the plan sees it.
         t.StoreFile(t.Serial(), false, [](TFnMap &m) { m.SetMapValue(SirenFn, 14); });
         const qsizetype shown = t.Dialogs.progress.size();
         t.Restore(0);
         // Once the module has received this report mid-restore, FN06 and FN07 are changed on the
         // module's side alone.
         ASSERT_TRUE(WaitUntil([&] { return t.Received({0x3F, 0x14, 0x11, 0x01}) > 0; }, 20000));
         t.Module->Profile().Values[0x06] = 255;
         t.Module->Profile().Values[0x07] = 255;
         ASSERT_TRUE(t.WaitForCheck(shown));
         EXPECT_FALSE(t.Passed());
         // The check lists exactly FN06 and FN07, the functions the plan never sent.
         ASSERT_EQ(t.Dialogs.tables.size(), 2);
         const ScriptedDialogs::ShownTable &check = t.Dialogs.tables[1];
         EXPECT_EQ(check.kind, Dialogs::Kind::Error);
         QStringList numbers;
         for (const QStringList &row : check.table.rows)
             numbers << row.value(0);
         EXPECT_EQ(numbers, (QStringList{"FN06", "FN07"}));
     }},
    {"SettingsTheDescriptionCannotShowKeepTheirValues",
     [](WritePlanPaths &t, TForm1 &form) {
         // The template holds the module's own values, read through a description without the
         // assigned columns.
         t.Dialogs.fileAnswers = {t.WriteTemplate("same.tpl", false)};
         form.Templates->LoadTemplate();
         const qsizetype shown = t.Dialogs.progress.size();
         form.saveButton->click();
         ASSERT_TRUE(t.WaitForCheck(shown));
         // These functions keep the values they have, even though the description cannot show them
         // as assigned options.
         EXPECT_EQ(t.Module->FunctionValue(0x18), 2);
         EXPECT_EQ(t.Module->FunctionValue(0x23), 3);
         EXPECT_EQ(t.Module->FunctionValue(0x92), 1);
         EXPECT_TRUE(t.Passed());
     },
     DescriptionWithoutAssignedColumns()},
    {"OnlyWholeUnwrittenFilesOfThisModuleAreOffered",
     [](WritePlanPaths &t, TForm1 &form) {
         const QDateTime now = QDateTime::currentDateTime();
         // File names follow the backups pattern: folder, safe serial, dash, timestamp, then
         // "-unwritten.tpl".
         const QString folder = Backups::Folder(), stem = folder + Backups::SafeSerial(t.Serial()) + '-';
         QDir().mkpath(folder);
         // The whole file is dated three days back, the padded one one day back and the empty one
         // two days back.
         const QString whole = t.StoreFile(t.Serial(), true, [](TFnMap &m) { m.SetMapValue(SirenFn, 14); }, 3);
         QFile junk(stem + now.addDays(-1).toString("yyyyMMdd-HHmmss") + "-unwritten.tpl");
         ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
         QFile source(whole);
         ASSERT_TRUE(source.open(QIODevice::ReadOnly));
         // A whole file followed by 1 MiB (1 << 20 bytes) of 'x'.
         junk.write(source.readAll() + QByteArray(1 << 20, 'x'));
         junk.close();
         QFile empty(stem + now.addDays(-2).toString("yyyyMMdd-HHmmss") + "-unwritten.tpl");
         ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
         empty.close();
         // No declines the offer, so nothing is written.
         t.Dialogs.messageAnswers = {Dialogs::No};
         form.Settings->Backups.OfferUnwritten();
         // Only the whole file is offered; the others are skipped without a word.
         ASSERT_EQ(t.Dialogs.messages.size(), 1);
         EXPECT_TRUE(t.Dialogs.messages[0].text.contains(QDir::toNativeSeparators(whole)));
         EXPECT_TRUE(t.Dialogs.tables.isEmpty());
     }},
    {"ChangeListNamesRowsAsTheTreeDoes",
     [](WritePlanPaths &t, TForm1 &form) {
         // FN19 is the delay of FN18's option "On, after a delay": the tree shows it under FN18.
         ParamNode *rearm = FunctionNode(form.Trees->VT(), 0x18);
         // The second option under FN18 is the one whose delay is FN19.
         ParamNode *delayed = rearm->child(1);
         form.Trees->VT().setChecked(delayed, true);
         form.Trees->NewCellText(form.Trees->VT(), delayed, TParameterTrees::Param1Column, QStringLiteral("90"));
         t.Dialogs.tableAnswers = {Dialogs::No};
         form.saveButton->click();
         ASSERT_EQ(t.Dialogs.tables.size(), 1);
         QStringList numbers;
         for (const QStringList &row : t.Dialogs.tables[0].table.rows)
             numbers << row.value(0);
         // The change list names the edit by FN18, the row the tree shows, not by FN19.
         EXPECT_FALSE(numbers.contains("FN19")) << numbers.join(' ').toStdString();
         EXPECT_TRUE(numbers.contains("FN18")) << numbers.join(' ').toStdString();

         // "Set default" answers No on Enter.
         t.Dialogs.messageAnswers = {Dialogs::No};
         form.defaultsButton->click();
         ASSERT_FALSE(t.Dialogs.messages.isEmpty());
         // The defaults question has No as its default button.
         EXPECT_TRUE(t.Dialogs.messages.last().buttons & Dialogs::DefaultNo);

         // Closing with the edit not written asks; Cancel stays, Discard closes.
         t.Dialogs.messageAnswers = {Dialogs::Cancel};
         form.close();
         EXPECT_TRUE(form.isVisible());
         EXPECT_EQ(t.Dialogs.messages.last().text, WideMess(UnsavedEditsMessage));
         EXPECT_EQ(t.Dialogs.messages.last().noText, WideMess(DiscardButtonMessage));
         // Discard closes the window and sends nothing, so the module keeps 60 in FN19.
         t.Dialogs.messageAnswers = {Dialogs::No};
         form.close();
         EXPECT_FALSE(form.isVisible());
         EXPECT_EQ(t.Module->FunctionValue(0x19), 60);
     }},
    {"ClosingWithEditsWritesThemFirst",
     [](WritePlanPaths &t, TForm1 &form) {
         form.Trees->NewCellText(form.Trees->VT(), FunctionNode(form.Trees->VT(), SirenFn)->child(0),
                                 TParameterTrees::Param1Column, QStringLiteral("7"));
         t.Dialogs.messageAnswers = {Dialogs::Yes}; // "Write"
         form.close();
         // The window stays open while the write and its check run, then closes by itself.
         EXPECT_TRUE(form.isVisible()) << "open until the write is checked";
         ASSERT_TRUE(WaitUntil([&] { return !form.isVisible(); }, 30000));
         // A 7 s siren is stored as 14.
         EXPECT_EQ(t.Module->FunctionValue(SirenFn), 14);
         EXPECT_TRUE(t.Passed());
     }},
};

// Each instance is named after its case.
INSTANTIATE_TEST_SUITE_P(Paths, WritePlanPaths, ::testing::ValuesIn(Cases),
                         [](const auto &info) { return std::string(info.param.name); });

// Pictures of the change list of a restore, of the unwritten offer and of a template that resets
// the car, for a person to look at: RZ4M_SHOT_DIR=folder, RZ4M_SHOT_LANGUAGE=Russian.
class WritePlanPictures : public WritePlanPaths {};
TEST_F(WritePlanPictures, ChangeListsOfEveryPath)
{
    const QString folder = qEnvironmentVariable("RZ4M_SHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "RZ4M_SHOT_DIR not set";
    const QString language = qEnvironmentVariable("RZ4M_SHOT_LANGUAGE", QStringLiteral("English"));
    WriteSetting(QStringLiteral("Settings"), QStringLiteral("Language"), language);
    TForm1 &form = Start();
    ASSERT_TRUE(WaitForReadingEnd());
    PumpedSleep(200); // pictures only: the car page's deferred refresh has painted
    // A backup that changes FN24 and FN12.
    StoreFile(Serial(), false, [](TFnMap &m) {
        m.SetMapValue(SirenFn, 14);
        m.SetMapValue(0x12, 1);
    });
    // A newer unwritten file dated two days back, with the siren at 6 s (12).
    StoreFile(Serial(), true, [](TFnMap &m) { m.SetMapValue(SirenFn, 12); }, 2);
    // One No for each of the three change lists: restore, offer and template.
    Dialogs.tableAnswers = {Dialogs::No, Dialogs::No, Dialogs::No};
    Restore(0); // the backup, the newer file
    // Yes accepts the unwritten offer, which leads to its change list.
    Dialogs.messageAnswers = {Dialogs::Yes};
    form.Settings->Backups.OfferUnwritten();
    // A template of the module's map with FN25 set to 8. Saving it shows the third change list.
    Dialogs.fileAnswers = {WriteTemplate("winter.tpl", false, [](TFnMap &m) { m.SetMapValue(0x25, 8); })};
    form.Templates->LoadTemplate();
    form.saveButton->click();
    // The three tables are saved in the order they were shown.
    SaveTablePictures(Dialogs, {"plan-restore", "plan-unwritten", "plan-template"}, folder,
                      language.left(2).toLower(), &form);
}

} // namespace
