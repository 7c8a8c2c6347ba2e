// Backups around a write to the virtual module: made before the first write request and holding
// the reading, a failed one sending nothing, a write cut short by an unplug keeping what it was to
// send (offered once on the next reading), and "Restore backup" writing the chosen file.
#include "AppSettings.h"
#include "Backups.h"
#include "LanguageEngine.h"
#include "MessageNumbers.h"
#include "SimulatedModuleFixture.h"
#include "Rc4.h"
#include "SignalWait.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "PrintableParam.h"

namespace {

// The one function the fixture edits. The module holds 10 for it and the loaded template asks for
// 12, so a backup made before the write shows 10 and a finished write leaves 12.
constexpr uint8_t EditedFn = 0x24;

// Each test starts with the module read once and a loaded template that differs from that reading
// in one function. Backups and the data folder live under a temporary XDG_DATA_HOME.
class BackupFlow : public SimulatedModuleFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        // Kept so TearDown can put the variable back; the data and backups folders are found
        // through it, so it must change before anything asks for them.
        savedHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        ASSERT_TRUE(QDir().mkpath(GetDataFolder()));
        // The simulated module fixture starts only after the data home is redirected, so nothing
        // it sets up reaches the real data folder.
        SimulatedModuleFixture::SetUp();
        // Set in the profile before the reading, so the read trees hold 10 for the edited
        // function.
        module->Profile().Values[EditedFn] = 10;
        ASSERT_TRUE(ReadAll());
        // The loader is to write 12 where the module holds 10.
        TFnMap edited = trees.FnMap();
        edited.SetMapValue(EditedFn, 12);
        // The edited map goes into an empty template image, which becomes the loaded template.
        // StoredMap then shows 12, and `intended` is what a write would send.
        ASSERT_TRUE(flows->Templates.TemplateFromBytes(AppendMapToTemplate(EmptyTemplateImage(), edited, false)));
        intended = trees.StoredMap();
        ASSERT_EQ(intended[intended.find(EditedFn)].Value, 12);
    }
    void TearDown() override
    {
        // The base fixture is torn down first; the variable is then restored to what it was before
        // SetUp.
        SimulatedModuleFixture::TearDown();
        qputenv("XDG_DATA_HOME", savedHome);
    }

    // Reads a stored backup, undoes the RC4 layer with the key from the template pass phrase, and
    // checks that the result is a sound template. It then takes the map from the offset held
    // little-endian in bytes 3 and 4: TFnMap::Size function numbers followed by as many values.
    static TFnMap Decoded(const QString &path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        const QByteArray plain = Rc4(TemplateKey(TemplatePassPhrase()), f.readAll());
        EXPECT_TRUE(TTemplates::TemplateProblem(plain).isEmpty());
        TFnMap map;
        // For example, bytes 0x10 and 0x01 at positions 3 and 4 give offset 0x110, which is 272.
        const int offset = uint8_t(plain.at(3)) | (uint8_t(plain.at(4)) << 8);
        for (int i = 0; i < TFnMap::Size; ++i)
            map[i] = {uint8_t(plain.at(offset + i)), uint8_t(plain.at(offset + TFnMap::Size + i))};
        return map;
    }
    // Every function, the module's learned car (5 to 7) included; the PIN when asked.
    static void ExpectSameSettings(const TFnMap &file, const TFnMap &want, bool withPin)
    {
        for (int i = 0; i < TFnMap::Size; ++i) {
            const uint8_t fn = want[i].Fn;
            // Without the PIN, functions 1 to 4 are expected as 0xFF in the function byte; values
            // are compared as `want` holds them.
            const bool dropped = fn >= 1 && fn <= 4 && !withPin;
            EXPECT_EQ(file[i].Fn, dropped ? 0xFF : fn) << "entry " << i;
            EXPECT_EQ(file[i].Value, want[i].Value) << "fn " << int(fn);
        }
    }
    // Counts entries numbered 0x10 to 0xFE. The cut-short message is expected to give this count
    // as the number of settings the write had to send.
    static int MapWrites(const TFnMap &map)
    {
        return int(std::count_if(map.Entries.begin(), map.Entries.end(),
                                 [](const TFnMapEntry &e) { return e.Fn >= 0x10 && e.Fn <= 0xFE; }));
    }
    // Only .tpl files count. Names come back without the folder, so callers put Backups::Folder()
    // in front.
    QStringList BackupFiles() const { return QDir(Backups::Folder()).entryList({"*.tpl"}, QDir::Files); }

    QTemporaryDir home;
    QByteArray savedHome;
    TFnMap intended;
};

TEST_F(BackupFlow, BackupIsOnDiskBeforeTheFirstWriteRequestAndHoldsTheReading)
{
    const TFnMap reading = trees.ModuleMap();
    ModuleFaults faults = module->Profile().Faults;
    // The fault is timed for the next request, the first one the write sends. When it strikes, the
    // handler below lists the folder at exactly that moment; a 1 ms busy delay keeps the test
    // short.
    faults.BusyAtRequest = module->RequestCount() + 1; // marks the first request of the write
    faults.BusyAtRequestMs = 1;
    module->SetFaults(faults);
    // The placeholder keeps the list at one entry if the fault never strikes, so that case shows
    // up in the LastBackup comparison rather than as a size mismatch.
    QStringList filesAtFirstRequest{"not reached"};
    QObject::connect(module, &VirtualModule::FaultStruck, module, [&](const QString &, int) {
        filesAtFirstRequest = BackupFiles();
    });
    // Clearing what the module received leaves BusCommands with only what this write sends.
    module->ClearReceived();
    // Exactly one reading is expected to follow a completed write; the count is compared at the
    // end.
    const int readings = readingsStarted;
    flows->Writer.WriteAll(false);
    ASSERT_EQ(filesAtFirstRequest.size(), 1) << filesAtFirstRequest.join(' ').toStdString();
    ASSERT_FALSE(BusCommands().empty());
    EXPECT_EQ(BusCommands().front().code, 0x14) << "the first request was a write";
    EXPECT_EQ(module->FunctionValue(EditedFn), 12) << "the write went through";
    EXPECT_EQ(flows->Backups.LastBackup, Backups::Folder() + filesAtFirstRequest[0]);
    // The backup's name starts with the serial in its file-name-safe form and a dash.
    EXPECT_TRUE(filesAtFirstRequest[0].startsWith(Backups::SafeSerial(rz->serialNumber()) + "-"))
        << filesAtFirstRequest[0].toStdString();
    // The module's settings before the write, PIN included, not the edited ones.
    const TFnMap backup = Decoded(flows->Backups.LastBackup);
    ExpectSameSettings(backup, reading, true);
    EXPECT_EQ(backup[backup.find(EditedFn)].Value, 10);
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(readingsStarted, readings + 1);
}

// `name` labels the instantiated test; `setDefault` makes the test call RestoreDefaults instead of
// WriteAll.
struct BlockedCase {
    const char *name;
    bool setDefault;
};
void PrintTo(const BlockedCase &c, std::ostream *os)
{
    *os << c.name;
}
class FailedBackup : public BackupFlow, public ::testing::WithParamInterface<BlockedCase> {};
TEST_P(FailedBackup, SendsNothingAndSaysWhy)
{
    // A plain file named "backups" stands where the backups folder must be made, so storing a
    // backup fails before anything is sent.
    QFile blocker(GetDataFolder() + "backups"); // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    module->ClearReceived();
    const int readings = readingsStarted;
    if (GetParam().setDefault)
        flows->Writer.RestoreDefaults();
    else
        flows->Writer.WriteAll(false);
    // Pumps events for a while, so a request or reading queued after the refusal would still show
    // in the checks below.
    PumpedSleep(200);
    EXPECT_TRUE(BusCommands().empty()) << "nothing reached the module";
    EXPECT_EQ(module->FunctionValue(EditedFn), 10);
    EXPECT_EQ(readingsStarted, readings);
    ASSERT_FALSE(dialogs.messages.isEmpty());
    const ScriptedDialogs::Shown &box = dialogs.messages.last();
    EXPECT_EQ(box.kind, Dialogs::Kind::Error);
    // The message's argument is left empty to compare only the text before the reason; the reason
    // itself must name the folder.
    EXPECT_TRUE(box.text.startsWith(WideMess(BackupFailedMessage).arg(QString()))) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains("backups")) << box.text.toStdString();
}
INSTANTIATE_TEST_SUITE_P(Writes, FailedBackup,
                         ::testing::Values(BlockedCase{"Save", false}, BlockedCase{"SetDefault", true}),
                         [](const auto &info) { return std::string(info.param.name); });

// A stand-in for the backups is what a write asks: its refusal sends nothing, and the flows' own
// backups, which would have succeeded here, are not made.
class RefusingSafety : public BackupFlow {
protected:
    struct : TWriteSafety {
        int asked = 0;
        bool BackUpBeforeWrite() override
        {
            ++asked;
            return false;
        }
        QString WriteCutShort(const WritePlan &) override { return {}; }
        void WriteCompleted(const QString &) override {}
    } refusing;
    void SetUp() override
    {
        // The pointer is in place before BackupFlow::SetUp runs, which is when the base fixture
        // sets the flows up.
        writeSafety = &refusing;
        BackupFlow::SetUp();
    }
};
TEST_F(RefusingSafety, StandInDecidesWhetherTheWriteGoes)
{
    module->ClearReceived();
    flows->Writer.WriteAll(false);
    PumpedSleep(200);
    EXPECT_EQ(refusing.asked, 1);
    EXPECT_TRUE(BusCommands().empty());
    EXPECT_EQ(module->FunctionValue(EditedFn), 10);
    EXPECT_TRUE(BackupFiles().isEmpty());
}

// A module that has not been read (here: another one answers now) is not written on a guess.
TEST_F(BackupFlow, AnotherModuleThanTheOneReadIsNotWritten)
{
    // The same simulated module returns under a new serial. The connection reports that serial,
    // but no reading of this module has been taken.
    SimBus::Instance().Unplug(module);
    ASSERT_TRUE(WaitForSignal(*rz, &TRZ4M::connectedChanged, [this] { return !rz->isConnected(); }, 3000));
    module->Profile().Serial = "RZ4M99999";
    SimBus::Instance().Plug(module);
    ASSERT_TRUE(WaitForSignal(*rz, &TRZ4M::connectedChanged, [this] { return rz->isConnected(); }, 3000));
    ASSERT_EQ(rz->serialNumber(), "RZ4M99999");
    module->ClearReceived();
    flows->Writer.WriteAll(false);
    EXPECT_TRUE(BusCommands().empty());
    ASSERT_EQ(dialogs.messages.size(), 1);
    // The refusal's reason is that there is no reading to back up.
    EXPECT_EQ(dialogs.messages[0].text, WideMess(BackupFailedMessage).arg(WideMess(NoReadingToBackUpMessage)));
}

// A plan made for one module is not written to another plugged in before it was sent.
TEST_F(BackupFlow, PlanForAnotherModuleIsNotWritten)
{
    // The plan is taken while the first module is connected and has been read.
    const WritePlan plan = flows->Writer.SavePlan();
    SimBus::Instance().Unplug(module);
    ASSERT_TRUE(WaitForSignal(*rz, &TRZ4M::connectedChanged, [this] { return !rz->isConnected(); }, 3000));
    module->Profile().Serial = "RZ4M99999";
    // Reset so the wait below only passes on this plug's own report.
    moduleReported = false;
    SimBus::Instance().Plug(module);
    // The module reports its own settings as it comes up; a reading before that would meet them.
    ASSERT_TRUE(WaitUntil([this] { return rz->isConnected() && moduleReported; }, 3000));
    // The new module is read first, so the refusal below cannot come from a missing reading.
    ASSERT_TRUE(ReadAll());
    module->ClearReceived();
    EXPECT_FALSE(flows->Writer.Write(plan));
    EXPECT_TRUE(BusCommands().empty());
    EXPECT_EQ(module->FunctionValue(EditedFn), 10);
}

// The parameter is how many requests of the write the module answers before it is unplugged.
class CutShort : public BackupFlow, public ::testing::WithParamInterface<int> {};
TEST_P(CutShort, UnplugKeepsTheSettingsToWriteAndTheNextReadingOffersThemOnce)
{
    const int completed = GetParam();
    ModuleFaults faults = module->Profile().Faults;
    // Counted from the current request count. With 0 the module drops at the write's first
    // request; with 4 it drops after four, and SettingsWritten is expected to match.
    faults.UnplugAfterRequests = module->RequestCount() + completed;
    module->SetFaults(faults);
    const int readings = readingsStarted;
    flows->Writer.WriteAll(false);
    EXPECT_FALSE(rz->isConnected());
    EXPECT_EQ(readingsStarted, readings) << "nothing is read after a cut-short write";
    EXPECT_EQ(flows->Writer.SettingsWritten, completed);
    // The settings the write did not finish are kept in a file ending in "-unwritten.tpl", holding
    // the intended map without the PIN.
    const QString kept = flows->Backups.LastUnwritten;
    ASSERT_FALSE(kept.isEmpty());
    EXPECT_TRUE(kept.endsWith("-unwritten.tpl"));
    ExpectSameSettings(Decoded(kept), intended, false);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].kind, Dialogs::Kind::Error);
    // Disconnected, at which write, how far it got, and where the rest was kept.
    const QStringList lines = dialogs.messages[0].text.split(u'\n');
    ASSERT_EQ(lines.size(), 4) << dialogs.messages[0].text.toStdString();
    EXPECT_EQ(lines[0], WideMess(ModuleDisconnectedMessage));
    EXPECT_TRUE(lines[1].endsWith(WideMess(CauseDisconnectedMessage) + u'.')) << lines[1].toStdString();
    // Shows how many settings went through out of the total, which is counted by MapWrites.
    EXPECT_EQ(lines[2], WideMess(WriteIncompleteMessage).arg(completed).arg(MapWrites(intended)));
    EXPECT_EQ(lines[3], WideMess(UnwrittenKeptMessage).arg(QDir::toNativeSeparators(kept)));

    // The same module again: asked once (No keeps the file), never again.
    module->SetFaults(ModuleFaults{});
    moduleReported = false;
    SimBus::Instance().Plug(module);
    ASSERT_TRUE(WaitUntil([this] { return rz->isConnected() && moduleReported; }, 3000));
    ASSERT_TRUE(ReadAll());
    // Holds whatever the cut-short write left in the module; answering No must leave it unchanged.
    const uint8_t held = module->FunctionValue(EditedFn);
    // The queued answer is given to the confirmation that OfferUnwritten shows.
    dialogs.messageAnswers = {Dialogs::No};
    flows->Backups.OfferUnwritten();
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_EQ(dialogs.messages[1].kind, Dialogs::Kind::Confirmation);
    EXPECT_TRUE(dialogs.messages[1].text.contains(QDir::toNativeSeparators(kept)));
    EXPECT_EQ(module->FunctionValue(EditedFn), held) << "No writes nothing";
    // A second offer shows no box, and the kept file stays on disk.
    flows->Backups.OfferUnwritten();
    EXPECT_EQ(dialogs.messages.size(), 2);
    EXPECT_TRUE(QFile::exists(kept));
}
INSTANTIATE_TEST_SUITE_P(AtRequest, CutShort, ::testing::Values(0, 4));

TEST_F(BackupFlow, RestoreWritesTheChosenBackup)
{
    flows->Writer.WriteAll(false); // backs up 10, writes 12
    // Waits for the second finished read-out, the one that follows this write.
    ASSERT_TRUE(WaitUntil([&] { return readOutsFinished == 2; }, 15000));
    ASSERT_EQ(module->FunctionValue(EditedFn), 12);
    const QString own = flows->Backups.LastBackup;
    // A backup of another module, dated a day later so it would be the newest. The list must still
    // put this module's own backup first, and mark the other one with its serial.
    ASSERT_TRUE(Backups::Store(Backups::TemplateFile(intended, false), "OTHER7", QDateTime::currentDateTime().addDays(1),
                               false, nullptr));

    // Picks the first row, which is this module's own backup holding 10.
    dialogs.backupAnswers = {0};
    flows->Backups.RestoreBackup();
    ASSERT_EQ(dialogs.backupChoices.size(), 1);
    const QStringList rows = dialogs.backupChoices[0];
    ASSERT_EQ(rows.size(), 2);
    EXPECT_FALSE(rows[0].contains(WideMess(OtherModuleBackupMark).arg("OTHER7")));
    EXPECT_TRUE(rows[1].contains(WideMess(OtherModuleBackupMark).arg("OTHER7"))) << rows[1].toStdString();
    // The third read-out follows the restoring write.
    ASSERT_TRUE(WaitUntil([&] { return readOutsFinished == 3; }, 15000));
    EXPECT_EQ(module->FunctionValue(EditedFn), 10) << "the module holds the backup's settings again";
    // LastBackup changing shows that the restore first backed up the settings it replaced.
    EXPECT_NE(flows->Backups.LastBackup, own) << "restoring backed up what it replaced";
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

} // namespace
