// The history as the tool writes and shows it: a write to a virtual module gives one record with
// exactly its changes and the check's verdict; a write cut short says how far it got and what it
// meant to change; a tool killed during a write leaves that write's record.
#include "ToolRun.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

namespace {

const int Fns[] = {0x01, 0x02, 0x03, 0x04, 0x11, 0x12, 0x19, 0x2A, 0x57};

int ValueOf(int fn, int base)
{
    const int i = int(std::find(std::begin(Fns), std::end(Fns), fn) - std::begin(Fns));
    return fn == 0x11 ? 0 : (base + 7 * i) % 100;
}

QJsonObject Module(int base, const QJsonObject &faults = {})
{
    QJsonArray list;
    for (int fn : Fns)
        list.append(QJsonObject{{"fn", fn}, {"value", ValueOf(fn, base)}});
    return QJsonObject{{"product", "RZ4M v6.05"}, {"serial", "RZ4M-0000042"}, {"functions", list},
                       {"programs", QJsonArray{QJsonArray{12, 3}}}, {"fn57", QJsonArray{0, 1, 2}}, {"faults", faults}};
}

QByteArray Direct(const QJsonObject &module)
{
    return QJsonDocument(QJsonObject{{"modules", QJsonArray{module}}}).toJson();
}

QByteArray ThroughBase(int base)
{
    QJsonObject reach = Module(base);
    reach.remove("product");
    reach.remove("serial");
    reach.insert("address", 0x123456);
    reach.insert("major", 6);
    reach.insert("minor", 5);
    return QJsonDocument(QJsonObject{{"modules", QJsonArray{}},
                                     {"base", QJsonObject{{"product", "RZ4M Base"}, {"serial", "HF-1"},
                                                          {"modules", QJsonArray{reach}}}}})
        .toJson();
}

QJsonArray HistoryJson(const QString &serial = {})
{
    QStringList args{"history", "--json"};
    if (!serial.isEmpty())
        args << "--serial" << serial;
    const CapturedRun r = RunToolCaptured(args);
    EXPECT_EQ(r.code, ExitOk) << r.err.toStdString();
    return QJsonDocument::fromJson(r.out.toUtf8()).array();
}

// The changes a write of template base 10 over a module of base 50 means: functions 0x10 and up
// whose values differ (FN11 is 0 on both; the PIN is not in the template).
// As text, so that a difference reads in the failure.
std::string Compact(const QJsonArray &a)
{
    return QJsonDocument(a).toJson(QJsonDocument::Compact).toStdString();
}

QJsonArray ExpectedChanges()
{
    QJsonArray changes;
    for (int fn : {0x12, 0x19, 0x2A})
        changes.append(QJsonArray{fn, ValueOf(fn, 50), ValueOf(fn, 10)});
    // A template resets the learned car, and the car step stages FN57 := 1 ("Auto").
    changes.append(QJsonArray{0x57, ValueOf(0x57, 50), 1});
    return changes;
}

QJsonArray ChangesOf(const QJsonObject &record)
{
    QJsonArray changes;
    for (const QJsonValue &c : record["changes"].toArray())
        changes.append(QJsonArray{c["fn"], c["before"], c["after"]});
    return changes;
}

TEST(HistoryThroughTheTool, WriteGivesOneRecordWithExactlyItsChangesDirectAndThroughTheBase)
{
    Scratch files;
    const QString saved = SaveTemplateFrom(files, Direct(Module(10)));
    ASSERT_TRUE(saved.endsWith("saved.tpl")) << saved.toStdString();
    const struct {
        const char *link;
        QByteArray profile;
        QString serial;
    } cases[] = {{"direct", Direct(Module(50)), "RZ4M-0000042"}, {"base", ThroughBase(50), QString::number(0x123456)}};
    for (const auto &c : cases) {
        const int before = HistoryJson().size();
        const CapturedRun r = RunToolCaptured({"write", saved, "--simulate", files.write("target.json", c.profile)});
        ASSERT_EQ(r.code, ExitOk) << c.link << ": " << r.err.toStdString();
        const QJsonArray all = HistoryJson();
        // The connect-time reading and the write with its check; newest first.
        ASSERT_EQ(all.size(), before + 2) << c.link;
        const QJsonObject write = all[0].toObject(), read = all[1].toObject();
        EXPECT_EQ(read["kind"], "read") << c.link;
        EXPECT_EQ(read["result"], "done") << c.link;
        EXPECT_EQ(write["kind"], "write") << c.link;
        EXPECT_EQ(write["serial"], c.serial) << c.link;
        EXPECT_EQ(write["link"], c.link);
        EXPECT_EQ(write["source"], "template") << c.link;
        EXPECT_EQ(write["sourceFile"], "saved.tpl") << c.link;
        EXPECT_EQ(write["result"], "done") << c.link;
        EXPECT_EQ(write["checked"], true) << c.link;
        EXPECT_EQ(Compact(ChangesOf(write)), Compact(ExpectedChanges())) << c.link;
        EXPECT_GE(QDateTime::fromString(write["time"].toString(), Qt::ISODate), QDateTime::fromString(read["time"].toString(), Qt::ISODate));
        // --serial keeps this module's records only.
        for (const QJsonValue &v : HistoryJson(c.serial))
            EXPECT_EQ(v["serial"], c.serial) << c.link;
    }
}

// Unplugged after 32 requests: the reading takes 30, so the write stops after its first values.
TEST(HistoryThroughTheTool, CutShortWriteSaysHowFarItGotAndWhatItMeant)
{
    Scratch files;
    const QString saved = SaveTemplateFrom(files, Direct(Module(10)));
    ASSERT_TRUE(saved.endsWith("saved.tpl")) << saved.toStdString();
    const CapturedRun r = RunToolCaptured(
        {"write", saved, "--simulate", files.write("target.json", Direct(Module(50, {{"unplugAfterRequests", 32}})))});
    ASSERT_EQ(r.code, ExitRefused);
    const QJsonObject write = HistoryJson("RZ4M-0000042")[0].toObject();
    EXPECT_EQ(write["kind"], "write");
    EXPECT_EQ(write["checked"], false);
    EXPECT_EQ(write["toWrite"], 5);
    EXPECT_LT(write["written"].toInt(), 5);
    EXPECT_EQ(write["result"], write["written"].toInt() > 0 ? "incomplete" : "failed");
    EXPECT_FALSE(write["failure"].toString().isEmpty());
    EXPECT_EQ(Compact(ChangesOf(write)), Compact(ExpectedChanges()));

    // The text form says the same in a line a person reads.
    const CapturedRun text = RunToolCaptured({"history", "--serial", "RZ4M-0000042"});
    EXPECT_TRUE(text.out.contains(QStringLiteral("of 5 written"))) << text.out.toStdString();
    EXPECT_TRUE(text.out.contains(QStringLiteral("FN12"))) << text.out.toStdString();
}

// The tool killed (SIGKILL) while it writes to a module that fell silent: the database opens and
// says which write was under way and what it meant to change.
TEST(HistoryThroughTheTool, KilledDuringAWriteLeavesItsRecord)
{
    Scratch files;
    const QString saved = SaveTemplateFrom(files, Direct(Module(10)));
    ASSERT_TRUE(saved.endsWith("saved.tpl")) << saved.toStdString();
    const int before = HistoryJson().size();
    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tool.start(QCoreApplication::applicationDirPath() + "/rz4m-tool",
               {"write", saved, "--simulate",
                files.write("target.json", Direct(Module(50, {{"silentAfterRequests", 32}})))});
    ASSERT_TRUE(tool.waitForStarted(5000));
    // The reading, then the write that waits for the silent module: its record is there first.
    const auto writeRecorded = [&] {
        const QJsonArray all = HistoryJson();
        return all.size() > before && all[0]["kind"] == "write";
    };
    QElapsedTimer clock;
    clock.start();
    while (!writeRecorded() && clock.elapsed() < 20000 && tool.state() == QProcess::Running)
        QThread::msleep(20);
    ASSERT_EQ(tool.state(), QProcess::Running) << "the tool ended before it was killed";
    tool.kill();
    ASSERT_TRUE(tool.waitForFinished(5000));

    const QJsonObject write = HistoryJson("RZ4M-0000042")[0].toObject();
    EXPECT_EQ(write["kind"], "write");
    EXPECT_EQ(write["result"], "incomplete");
    EXPECT_EQ(write["checked"], false);
    EXPECT_EQ(Compact(ChangesOf(write)), Compact(ExpectedChanges()));
}

} // namespace
