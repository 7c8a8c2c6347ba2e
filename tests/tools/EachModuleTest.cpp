// write TEMPLATE --each: three virtual modules one after another through the base, and directly
// with the person unplugging one and plugging in the next; every module's change list, verdict
// and history record, and Ctrl+C ending the run after the module being written.
#include "MessageNumbers.h"
#include "Simulation.h"
#include "ToolRun.h"
#include "EachModuleRun.h"
#include "PumpedWait.h"
#include "VirtualBase.h"
#include "VirtualHid.h"
#include "WritePreview.h"
#include "VirtualModule.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <csignal>
#include <gtest/gtest.h>

namespace {

const int Fns[] = {0x01, 0x02, 0x03, 0x04, 0x11, 0x12, 0x19, 0x2A, 0x57};

QJsonArray Functions(int base)
{
    QJsonArray list;
    for (int i = 0; i < int(std::size(Fns)); ++i)
        list.append(QJsonObject{{"fn", Fns[i]}, {"value", Fns[i] == 0x11 ? 0 : (base + 7 * i) % 100}});
    return list;
}

QJsonObject Module(int base, const QString &serial)
{
    return QJsonObject{{"product", "RZ4M v6.05"}, {"serial", serial}, {"functions", Functions(base)},
                       {"programs", QJsonArray{QJsonArray{12, 3}}}, {"fn57", QJsonArray{0, 1, 2}}};
}

QByteArray BaseWith(int modules)
{
    QJsonArray reach;
    for (int k = 0; k < modules; ++k) {
        QJsonObject m = Module(50 + k, QString());
        m.remove("product");
        m.remove("serial");
        m.insert("address", 0x123450 + k);
        m.insert("major", 6);
        m.insert("minor", 5);
        reach.append(m);
    }
    return QJsonDocument(QJsonObject{{"modules", QJsonArray{}},
                                     {"base", QJsonObject{{"product", "RZ4M Base"}, {"serial", "HF-1"}, {"modules", reach}}}})
        .toJson();
}

// Ctrl+C for a run that would otherwise wait on: it then ends as the person would end it, and
// the test sees what it lacks instead of hanging.
class CtrlCAfter {
public:
    explicit CtrlCAfter(int ms)
    {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [] { std::raise(SIGINT); });
        timer_.start(ms);
    }

private:
    QTimer timer_;
};

// The template of one module saved, and the base with three modules simulated in this process.
void StartBaseWithThree(Scratch &s, QString &saved, VirtualBase *&base)
{
    saved = SaveTemplateFrom(s, QJsonDocument(QJsonObject{{"modules", QJsonArray{Module(10, "RZ4M-1")}}}).toJson());
    ASSERT_TRUE(saved.endsWith("saved.tpl")) << saved.toStdString();
    LoadToolMessages();
    QString error;
    ASSERT_TRUE(StartSimulation(s.write("base.json", BaseWith(3)), &error)) << error.toStdString();
    base = qobject_cast<VirtualBase *>(CurrentSimulation().OtherDevices.value(0));
    ASSERT_NE(base, nullptr);
}

QJsonArray History()
{
    return QJsonDocument::fromJson(RunToolWith({"history", "--json"}).out.toUtf8()).array();
}

// The writes of the run, newest first: their serials.
QStringList WrittenSerials(const QJsonArray &history, int count)
{
    QStringList serials;
    for (const QJsonValue &v : history)
        if (v["kind"] == "write" && serials.size() < count) {
            EXPECT_EQ(v["result"], "done") << v["serial"].toString().toStdString();
            EXPECT_EQ(v["checked"], true) << v["serial"].toString().toStdString();
            EXPECT_EQ(v["source"], "template");
            serials.prepend(v["serial"].toString());
        }
    return serials;
}

// Every module in the base's reach once, also the only one: the run ends when none is left.
TEST(EachModule, EachModuleThroughTheBaseOnceThenTheRunEnds)
{
    for (int modules : {3, 1}) {
        Scratch s;
        const QString saved = SaveTemplateFrom(s, QJsonDocument(QJsonObject{{"modules", QJsonArray{Module(10, "RZ4M-1")}}}).toJson());
        ASSERT_TRUE(saved.endsWith("saved.tpl")) << saved.toStdString();
        LoadToolMessages();
        const int before = History().size();
        const CtrlCAfter stopper(60000); // a run that never ends shows as one more module
        const ToolRun r = RunToolWith({"write", saved, "--each", "--changed-only", "--simulate", s.write("base.json", BaseWith(modules))});
        EXPECT_EQ(r.code, ExitOk) << modules << r.err.toStdString() << r.out.toStdString();
        EXPECT_TRUE(r.out.contains(ToolMessage(EachModuleSummaryMessage).arg(modules))) << r.out.toStdString();
        EXPECT_EQ(r.out.count(ToolMessage(EachModuleCheckedMessage).section(u':', 1).trimmed()), 2 * modules)
            << "a verdict per module, and again in the summary";
        // Each module's change list before it is written.
        EXPECT_EQ(r.out.count(ToolMessage(WritePreviewTextMessage)), modules) << r.out.toStdString();
        const QJsonArray history = History();
        EXPECT_EQ(history.size(), before + 2 * modules) << "a reading and a write per module";
        QStringList serials;
        for (int k = 0; k < modules; ++k)
            serials << QString::number(0x123450 + k);
        EXPECT_EQ(WrittenSerials(history, modules), serials);
    }
}

// Ctrl+C while the first module is written: that module is finished and checked, and the run
// ends there with its summary.
TEST(EachModule, CtrlCEndsAfterTheModuleBeingWritten)
{
    Scratch s;
    QString saved;
    VirtualBase *base = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartBaseWithThree(s, saved, base));
    const int before = History().size();
    // The template's FN12 (45) reaching a module: its write is under way.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (const VirtualBase::Reach &m : base->Modules())
            if (m.Module->FunctionValue(0x12) == 45) {
                watch.stop();
                std::raise(SIGINT);
            }
    });
    watch.start(1);
    const ToolRun r = RunToolWith({"write", saved, "--each"});
    StopSimulation();
    EXPECT_EQ(r.code, ExitOk) << r.err.toStdString() << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(ToolMessage(EachModuleStoppingMessage))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(ToolMessage(EachModuleSummaryMessage).arg(1))) << r.out.toStdString();
    const QJsonArray history = History();
    ASSERT_EQ(history.size(), before + 2) << "the first module's reading and write only";
    EXPECT_EQ(WrittenSerials(history, 1).size(), 1);
}

// The base falls silent while the run looks for the next module: the run ends with the module
// written so far and says why, instead of waiting for a module it can no longer reach.
TEST(EachModule, ABaseFallingSilentBetweenModulesEndsTheRun)
{
    Scratch s;
    QString saved;
    VirtualBase *base = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartBaseWithThree(s, saved, base));
    // Once the first module holds the template's FN12 (45), the next frame that turns the common
    // address on is the scan for the second module: from there the base answers nothing.
    QTimer watch;
    qsizetype seen = -1;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (seen < 0) {
            if (base->Modules()[0].Module->FunctionValue(0x12) == 45)
                seen = base->Received().size();
            return;
        }
        for (qsizetype i = seen; i < base->Received().size(); ++i) {
            const ByteVector &f = base->Received()[i];
            if (f.size() > 2 && f[0] == 0x01 && f[1] == 0x06 && f[2] == 0x01) {
                base->Faults().Silent = true;
                watch.stop();
                return;
            }
        }
        seen = base->Received().size();
    });
    watch.start(1);
    // A run that keeps waiting is stopped as Ctrl+C would, and then lacks the cause.
    const CtrlCAfter stopper(40000);
    QElapsedTimer clock;
    clock.start();
    const ToolRun r = RunToolWith({"write", saved, "--each"});
    StopSimulation();
    EXPECT_FALSE(watch.isActive()) << "the base was silenced";
    EXPECT_TRUE(r.out.contains(ToolMessage(CauseBaseSilentMessage).arg(5)) || r.err.contains(ToolMessage(CauseBaseSilentMessage).arg(5)))
        << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(ToolMessage(EachModuleSummaryMessage).arg(1))) << r.out.toStdString();
    EXPECT_LT(clock.elapsed(), 40000);
}

class RecordingView : public EachModuleView {
public:
    QStringList lines, changeLists;
    void ShowChangeList(const QString &module, const WritePreview &) override { changeLists << module; }
    void ShowLine(const QString &text) override { lines << text; }
};

// Directly: a module is done once it is unplugged, and the next one plugged in is written.
TEST(EachModule, DirectlyEachModulePluggedInAfterTheLast)
{
    Scratch s;
    const QString saved = SaveTemplateFrom(s, QJsonDocument(QJsonObject{{"modules", QJsonArray{Module(10, "RZ4M-1")}}}).toJson());
    ASSERT_TRUE(saved.endsWith("saved.tpl")) << saved.toStdString();
    LoadToolMessages();
    QJsonArray modules;
    for (int k = 0; k < 3; ++k)
        modules.append(Module(50 + k, QStringLiteral("RZ4M-10%1").arg(k)));
    QString error;
    ASSERT_TRUE(StartSimulation(s.write("three.json", QJsonDocument(QJsonObject{{"modules", modules}}).toJson()), &error))
        << error.toStdString();
    const QList<VirtualModule *> plugged = CurrentSimulation().Modules;
    ASSERT_EQ(plugged.size(), 3);
    SimBus::Instance().Unplug(plugged[1]);
    SimBus::Instance().Unplug(plugged[2]);
    const int before = History().size();
    {
        ConsoleDialogs dialogs;
        ModuleSession session(dialogs);
        ASSERT_TRUE(session.ConnectAndRead(&error)) << error.toStdString();
        RecordingView view;
        EachModuleRun run(session.Stack, session.Trees, view, saved);
        run.Start();
        for (int k = 0; k < 3; ++k) {
            ASSERT_TRUE(WaitUntil([&] { return run.Results().size() == k + 1; }, 30000)) << k << view.lines.join('\n').toStdString();
            // Still plugged in: it is not written twice, however long it stays.
            EXPECT_FALSE(WaitUntil([&] { return run.Results().size() > k + 1; }, 300));
            if (k < 2) {
                SimBus::Instance().Unplug(plugged[k]);
                SimBus::Instance().Plug(plugged[k + 1]);
            }
        }
        run.Stop();
        EXPECT_FALSE(run.Running());
        for (const EachModuleRun::Result &r : run.Results())
            EXPECT_EQ(r.verdict, EachModuleRun::Verdict::Checked) << r.module.toStdString();
        EXPECT_EQ(view.changeLists.size(), 3);
        EXPECT_TRUE(view.lines.contains(ToolMessage(EachModuleSummaryMessage).arg(3))) << view.lines.join('\n').toStdString();
    }
    StopSimulation();
    EXPECT_EQ(WrittenSerials(History(), 3), (QStringList{"RZ4M-100", "RZ4M-101", "RZ4M-102"}));
    EXPECT_EQ(History().size(), before + 6);
}

} // namespace
