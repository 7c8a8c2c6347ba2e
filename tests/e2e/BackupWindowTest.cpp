// The window's backups: a write cut short by an unplug is offered on the module's next
// connection and Yes writes it; the restore list in the language chosen (pictures with
// RZ4M_SHOT_DIR).
#include "LoaderFixture.h"

#include "Backups.h"
#include "FormTranslation.h"
#include "LanguageFlow.h"
#include "MessageNumbers.h"
#include "PageControl.h"
#include "ParameterTrees.h"
#include "QtDialogs.h"
#include "SettingsFlows.h"
#include "Templates.h"
#include "SignalWait.h"

#include <QTest>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

namespace {

constexpr uint8_t EditedFn = 0x24;

class BackupWindowTest : public BackupsLoaderTest {
protected:
    int ReadingsEnded() const
    {
        int ended = 0;
        for (qsizetype i = 1; i < Dialogs.progress.size(); ++i)
            ended += Dialogs.progress[i - 1] && !Dialogs.progress[i];
        return ended;
    }
    bool Confirmation(const QString &part) const
    {
        for (const ScriptedDialogs::Shown &m : Dialogs.messages)
            if (m.kind == Dialogs::Kind::Confirmation && m.text.contains(part))
                return true;
        return false;
    }
};

TEST_F(BackupWindowTest, CutShortWriteIsOfferedOnTheModulesNextConnectionAndYesWritesIt)
{
    TForm1 &form = Start([](ModuleProfile &p) { p.Values[EditedFn] = 10; });
    ASSERT_TRUE(WaitForReadingEnd());
    ASSERT_TRUE(form.Trees->FnMap().has(EditedFn));
    TFnMap edited = form.Trees->FnMap();
    edited.SetMapValue(EditedFn, 12);
    ASSERT_TRUE(form.Templates->TemplateFromBytes(AppendMapToTemplate(EmptyTemplateImage(), edited, false)));
    const TFnMap intended = form.Trees->StoredMap();

    ModuleFaults faults = Module->Profile().Faults;
    faults.UnplugAfterRequests = Module->RequestCount() + 3;
    Module->SetFaults(faults);
    form.saveButton->click();
    ASSERT_TRUE(WaitUntil([&] { return !form.Device->isConnected() && !Dialogs.messages.isEmpty(); }, 10000));
    const QString kept = form.Settings->Backups.LastUnwritten;
    ASSERT_FALSE(kept.isEmpty());
    EXPECT_TRUE(Dialogs.messages.last().text.contains(WideMess(WriteIncompleteMessage).section(u'%', 0, 0)));
    EXPECT_TRUE(Dialogs.messages.last().text.contains(QDir::toNativeSeparators(kept)));
    EXPECT_EQ(Module->FunctionValue(EditedFn), 10);

    // Plugged in again and read: the offer; Yes writes what the cut-short write was to send.
    Module->SetFaults(ModuleFaults{});
    const int readings = ReadingsEnded();
    Dialogs.messageAnswers = {Dialogs::Yes};
    SimBus::Instance().Plug(Module);
    ASSERT_TRUE(WaitUntil([&] { return Confirmation(QDir::toNativeSeparators(kept)); }, 15000));
    ASSERT_TRUE(WaitUntil([&] { return ReadingsEnded() >= readings + 2 && !Dialogs.progressVisible; }, 20000))
        << "the reading, then the write's new reading";
    EXPECT_EQ(Module->FunctionValue(EditedFn), 12);
    // The end mark, and what the car page stages or commands at every write (FN57, FN82-FN84, and
    // FN59 := 2, the car reset of Auto, whose mode depends on when the car list is in), aside.
    const auto carOrMark = [](uint8_t fn) {
        return fn == 0x11 || fn == 0x57 || fn == 0x59 || (fn >= 0x82 && fn <= 0x84);
    };
    for (const TFnMapEntry &e : intended.Entries)
        if (e.Fn >= 0x10 && e.Fn <= 0xFE && !carOrMark(e.Fn)) {
            EXPECT_EQ(Module->FunctionValue(e.Fn), e.Value) << "fn " << int(e.Fn);
        }

    // The check of that reading has its say before the next connection.
    ASSERT_TRUE(WaitUntil([&] { return Dialogs.messages.last().kind == Dialogs::Kind::Information; }, 5000));

    // Once asked, never again for that file.
    const qsizetype shown = Dialogs.messages.size();
    SimBus::Instance().Unplug(Module);
    ASSERT_TRUE(WaitForSignal(*form.Device, &TRZ4M::connectedChanged, [&] { return !form.Device->isConnected(); }, 3000));
    SimBus::Instance().Plug(Module);
    ASSERT_TRUE(WaitUntil([&] { return ReadingsEnded() >= readings + 3 && !Dialogs.progressVisible; }, 20000));
    PumpedSleep(200);
    EXPECT_EQ(Dialogs.messages.size(), shown);
}

// The Templates page's button and the restore list in English and Russian; pictures of the list
// with RZ4M_SHOT_DIR=folder.
TEST_F(BackupWindowTest, RestoreListSpeaksTheLanguageChosen)
{
    TForm1 &form = Start();
    ASSERT_TRUE(WaitForReadingEnd());
    const QString serial = form.Device->serialNumber();
    const QDateTime now = QDateTime::currentDateTime();
    const QByteArray file = Backups::TemplateFile(form.Trees->ModuleMap(), true);
    for (int days : {0, 3, 9})
        ASSERT_TRUE(Backups::Store(file, serial, now.addDays(-days), days == 3, nullptr));
    ASSERT_TRUE(Backups::Store(file, "RZ4M00777", now.addDays(-1), false, nullptr));
    auto *restore = form.findChild<QPushButton *>(QStringLiteral("RestoreBackupButton"));
    ASSERT_NE(restore, nullptr);
    QtDialogs real(&form);
    // A language change reads the module again, and the reading offers the "unwritten" file: No.
    Dialogs.messageAnswers = {Dialogs::No, Dialogs::No};

    const struct {
        const char *language, *button, *ok;
    } cases[] = {{"English", "Restore backup", "Restore"}, {"Russian", "Восстановить копию", "Восстановить"}};
    for (const auto &c : cases) {
        form.languageCombo->setCurrentIndex(form.languageCombo->findData(QString::fromLatin1(c.language)));
        form.Language->LanguageChosen(false);
        EXPECT_EQ(restore->text(), QString::fromUtf8(c.button));
        form.pageControl->setCurrentIndex(TForm1::TemplatesPageIndex);
        restore->click(); // the scripted chooser cancels: nothing is written
        ASSERT_FALSE(Dialogs.backupChoices.isEmpty());
        const QStringList rows = Dialogs.backupChoices.takeLast();
        ASSERT_EQ(rows.size(), 4) << rows.join(" | ").toStdString();
        EXPECT_TRUE(rows[1].contains(WideMess(UnwrittenBackupMark)));
        EXPECT_TRUE(rows[3].contains(WideMess(OtherModuleBackupMark).arg("RZ4M00777")));
        // The real chooser, as the language engine leaves it.
        TRestoreForm *list = real.restoreForm();
        LanguageEngine::ApplyLanguage(c.language, {list});
        EXPECT_EQ(list->okButton()->text(), QString::fromUtf8(c.ok));
        list->setCaptions(rows);
        list->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
        if (const QString folder = qEnvironmentVariable("RZ4M_SHOT_DIR"); !folder.isEmpty()) {
            form.grab().save(QStringLiteral("%1/templates-%2.png").arg(folder, c.language));
            list->grab().save(QStringLiteral("%1/restore-%2.png").arg(folder, c.language));
        }
        list->hide();
    }
    EXPECT_NE(real.restoreForm()->windowTitle(), QStringLiteral("Restore backup")) << "the Russian caption";
    for (const ScriptedDialogs::Shown &m : Dialogs.messages)
        EXPECT_EQ(m.kind, Dialogs::Kind::Confirmation) << m.text.toStdString();
}

} // namespace
