// "Write only the settings that change" through the tool on a virtual module: the module hears
// exactly the changes and the end mark, the check still compares every function, and the
// history records the job as a write-all's.
#include "MessageNumbers.h"
#include "Simulation.h"
#include "ToolRun.h"
#include "VirtualModule.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

const int Fns[] = {0x01, 0x02, 0x03, 0x04, 0x11, 0x12, 0x19, 0x2A, 0x57};

QJsonObject Module(const std::map<int, int> &changed = {})
{
    QJsonArray list;
    for (int i = 0; i < int(std::size(Fns)); ++i) {
        const int fn = Fns[i];
        const auto c = changed.find(fn);
        list.append(QJsonObject{{"fn", fn}, {"value", c != changed.end() ? c->second : fn == 0x11 ? 0 : 10 + 7 * i}});
    }
    return QJsonObject{{"product", "RZ4M v6.05"}, {"serial", "RZ4M-0000042"}, {"functions", list},
                       {"programs", QJsonArray{QJsonArray{12, 3}}}, {"fn57", QJsonArray{0, 1, 2}}};
}

QByteArray Direct(const QJsonObject &module)
{
    return QJsonDocument(QJsonObject{{"modules", QJsonArray{module}}}).toJson();
}

// The function writes (0x14 fn value) the module received, in order, as "FNxx=v".
QStringList FunctionWrites(const VirtualModule &module)
{
    QStringList writes;
    for (const QByteArray &r : module.Received())
        if (r.size() > 5 && quint8(r[1]) == 0x10 && quint8(r[3]) == 0x14)
            writes << QString::asprintf("FN%02X=%d", quint8(r[4]), quint8(r[5]));
    return writes;
}

TEST(QuickWrite, SendsExactlyTheChangesAndStillChecksEveryFunction)
{
    Scratch s;
    const QString saved = SaveTemplateFrom(s, Direct(Module()));
    ASSERT_TRUE(saved.endsWith("saved.tpl")) << saved.toStdString();
    LoadToolMessages();
    // The template has no learned car: "Auto", so FN57 := 1 goes first, then the car reset
    // (0x59 := 2 as a command), and FN57 again from the map.
    const QStringList steps{"FN57=1", "FN59=2"};
    const struct {
        const char *name;
        QStringList args;
        QStringList writes;
    } cases[] = {
        {"changed only", {"--changed-only"}, steps + QStringList{"FN12=45", "FN2A=59", "FN57=1", "FN11=1"}},
        {"write-all", {}, steps + QStringList{"FN11=0", "FN12=45", "FN19=52", "FN2A=59", "FN57=1", "FN11=1"}},
    };
    for (const auto &c : cases) {
        QString error;
        // FN12 and FN2A differ from the template; FN19 and FN11 do not.
        ASSERT_TRUE(StartSimulation(s.write("target.json", Direct(Module({{0x12, 99}, {0x2A, 98}}))), &error))
            << error.toStdString();
        VirtualModule *module = CurrentSimulation().Modules.value(0);
        ASSERT_NE(module, nullptr);
        const int historyBefore = QJsonDocument::fromJson(RunToolWith({"history", "--json"}).out.toUtf8()).array().size();
        const ToolRun r = RunToolWith(QStringList{"write", saved} + c.args);
        const QStringList writes = FunctionWrites(*module);
        StopSimulation();
        EXPECT_EQ(r.code, ExitOk) << c.name << ": " << r.err.toStdString();
        EXPECT_EQ(writes.join(u' ').toStdString(), c.writes.join(u' ').toStdString()) << c.name;
        // Every function of the module and the PIN, sent or not.
        EXPECT_TRUE(r.out.contains(ToolMessage(CheckPassedMessage).arg(6))) << c.name << ": " << r.out.toStdString();

        const QJsonArray history = QJsonDocument::fromJson(RunToolWith({"history", "--json"}).out.toUtf8()).array();
        ASSERT_EQ(history.size(), historyBefore + 2) << c.name << ": the reading and the write";
        const QJsonObject write = history[0].toObject();
        EXPECT_EQ(write["kind"], "write") << c.name;
        EXPECT_EQ(write["result"], "done") << c.name;
        EXPECT_EQ(write["checked"], true) << c.name;
        QStringList changes;
        for (const QJsonValue &ch : write["changes"].toArray())
            changes << QStringLiteral("FN%1:%2->%3").arg(ch["fn"].toInt(), 2, 16, QChar('0')).arg(ch["before"].toInt()).arg(ch["after"].toInt()).toUpper();
        EXPECT_EQ(changes.join(u' ').toStdString(), "FN12:99->45 FN2A:98->59 FN57:66->1") << c.name;
    }
}

// A module whose unsent setting is not what its reading said (its value changed behind the
// loader's back after the reading): the check after the quick write finds it.
TEST(QuickWrite, CheckFindsASettingNotSentThatDoesNotHold)
{
    Scratch s;
    const QString saved = SaveTemplateFrom(s, Direct(Module()));
    ASSERT_TRUE(saved.endsWith("saved.tpl")) << saved.toStdString();
    QString error;
    ASSERT_TRUE(StartSimulation(s.write("target.json", Direct(Module({{0x12, 99}}))), &error)) << error.toStdString();
    VirtualModule *module = CurrentSimulation().Modules.value(0);
    ASSERT_NE(module, nullptr);
    // Once the write began (the FN57 pre-step arrived), FN19 changes on the module.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, module, [module, &watch] {
        if (!FunctionWrites(*module).isEmpty()) {
            module->Profile().Values[0x19] = 77;
            watch.stop();
        }
    });
    watch.start(1);
    const ToolRun r = RunToolWith({"write", saved, "--changed-only"});
    const QStringList writes = FunctionWrites(*module);
    StopSimulation();
    EXPECT_FALSE(writes.contains("FN19=52")) << writes.join(' ').toStdString();
    EXPECT_EQ(r.code, ExitRefused) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains("FN19")) << r.err.toStdString();
}

} // namespace
