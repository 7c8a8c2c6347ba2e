// "Save" clicked while a zone poll or a ping has a send on the wire, on a module that then falls
// silent: the write follows the poll instead of running inside its wait, counts exactly the
// settings the module took, and says where it stopped and why.
#include "LoaderFixture.h"
#include "ModuleStack.h"

#include "BaseLinkFlow.h"
#include "LinkOperations.h"
#include "MessageNumbers.h"
#include "ModuleLinks.h"
#include "ParameterTrees.h"
#include "SignalWait.h"
#include "VirtualBase.h"
#include "WriteAll.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

namespace {

// Map writes (0x14 to a function the map holds) among the module's received reports.
int MapWrites(const QList<QByteArray> &received)
{
    int writes = 0;
    for (const QByteArray &r : received)
        writes += r.size() > 5 && quint8(r[1]) == 0x10 && quint8(r[3]) == 0x14 && quint8(r[4]) != 0x57;
    return writes;
}

struct NestingCase {
    const char *name;
    bool throughBase;
    LinkOperations::Kind during;
};
void PrintTo(const NestingCase &c, std::ostream *os) { *os << c.name; }

class NestingTest : public LoaderTest, public ::testing::WithParamInterface<NestingCase> {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        // An earlier case's unwritten settings would be offered first.
        QDir(QDir(GetDataFolder()).filePath(QStringLiteral("backups"))).removeRecursively();
    }
};

TEST_P(NestingTest, SaveDuringAPollOrPingWaitsForItAndCountsWhatTheModuleTook)
{
    const NestingCase &c = GetParam();
    {
        // Without the change list "Save" writes the whole map at once.
        WriteSetting(QStringLiteral("Settings"), QStringLiteral("PreviewBeforeWrite"), QStringLiteral("0"));
        VirtualModule *module = nullptr;
        if (c.throughBase) {
            Dialogs.moduleAnswers = {1};
            TForm1 &form = StartWithBase();
            ASSERT_NE(Base, nullptr);
            ASSERT_TRUE(WaitUntil([&] { return form.scanBaseButton->isVisible(); }, 5000));
            form.scanBaseButton->click();
            ASSERT_TRUE(WaitUntil([&] { return form.Links->Active() == &form.Stack->BaseModule; }, 10000));
            module = Base->Modules()[1].Module.get();
            // A ping soon rather than every 10 s.
            form.BaseFlow->RZ4MPingTimer.setInterval(300);
        } else {
            Start();
            module = Module;
        }
        ASSERT_NE(module, nullptr);
        ASSERT_TRUE(WaitForReadingEnd(20000));
        ASSERT_TRUE(Dialogs.messages.isEmpty()) << Dialogs.messages.value(0).text.toStdString();
        TForm1 &form = *Form;
        // The zone poll runs once a flag of the module is in the trees; the base's modules list none.
        if (c.during == LinkOperations::Kind::ZonePoll) {
            TFnMap withFlag = form.Trees->FnMap();
            withFlag[withFlag.find(0)] = {0x30, 0}; // doors, hood, trunk: all closed
            form.Trees->ApplyMap(withFlag);
            ASSERT_TRUE(form.Trees->TreeLoaded());
        }

        // Twenty requests after the poll or ping the module falls silent, in the middle of the map.
        const int writesBefore = Base ? Base->FunctionWrites() : 0;
        module->ClearReceived();
        module->Faults().SilentAfterRequests = module->RequestCount() + 21;
        QElapsedTimer sinceSilence;
        QObject::connect(module, &VirtualModule::FaultStruck, &form, [&](const QString &what) {
            if (what == QLatin1String("silent") && !sinceSilence.isValid())
                sinceSilence.start();
        });
        // The click comes while the operation's send waits on the wire: the worst moment.
        bool clicked = false;
        QTimer clicker;
        clicker.setInterval(1);
        QObject::connect(&clicker, &QTimer::timeout, &form, [&] {
            if (!clicked && form.Links->Operations().Current() == c.during && LinkOperations::SendsWaiting() > 0) {
                clicked = true;
                form.saveButton->click();
                EXPECT_NE(form.Links->Operations().Current(), LinkOperations::Kind::Write) << "no write inside the wait";
            }
        });
        clicker.start();
        ASSERT_TRUE(WaitUntil([&] { return clicked; }, 15000));
        clicker.stop();
        ASSERT_TRUE(WaitUntil([&] { return !Dialogs.messages.isEmpty(); }, 20000));
        ASSERT_TRUE(sinceSilence.isValid());
        // Within the module's 5 s limit + 1 s of its silence.
        EXPECT_LT(sinceSilence.elapsed(), 6500);

        const int taken = c.throughBase ? Base->FunctionWrites() - writesBefore : MapWrites(module->Received().mid(0, 21));
        const TWriteAll &writer = *form.Writer;
        EXPECT_GT(taken, 0);
        EXPECT_EQ(writer.SettingsWritten, taken);

        EXPECT_LT(writer.SettingsWritten, writer.SettingsToWrite);
        const ScriptedDialogs::Shown &box = Dialogs.messages[0];
        EXPECT_EQ(box.kind, Dialogs::Kind::Error);
        EXPECT_TRUE(box.text.contains(WideMess(WriteIncompleteMessage).arg(taken).arg(writer.SettingsToWrite)))
            << box.text.toStdString();
        // Where it stopped: the function the module did not take.
        EXPECT_TRUE(box.text.contains(WideMess(StepWriteFnMessage).section(u'%', 0, 0))) << box.text.toStdString();
        EXPECT_EQ(writer.WriteFailureCause.step, LinkFailure::Step::WriteFn);
    }
}

INSTANTIATE_TEST_SUITE_P(Operations, NestingTest,
                         ::testing::Values(NestingCase{"DirectZonePoll", false, LinkOperations::Kind::ZonePoll},
                                           NestingCase{"BaseZonePoll", true, LinkOperations::Kind::ZonePoll},
                                           NestingCase{"BasePing", true, LinkOperations::Kind::Ping}),
                         [](const ::testing::TestParamInfo<NestingCase> &info) { return std::string(info.param.name); });

} // namespace
