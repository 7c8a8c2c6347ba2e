// read and write against virtual modules: directly and through the base, refusals, and a
// template saved by the window's own save flow written to another module and read back.
#include "MessageNumbers.h"
#include "ModuleSession.h"
#include "Simulation.h"
#include "VirtualModule.h"
#include "ToolRun.h"

#include <QElapsedTimer>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// A small module: few functions keep the device-paced reading short.
QJsonArray Functions(int base)
{
    QJsonArray list;
    const int fns[] = {0x01, 0x02, 0x03, 0x04, 0x11, 0x12, 0x19, 0x2A, 0x57};
    for (int i = 0; i < int(std::size(fns)); ++i)
        list.append(QJsonObject{{"fn", fns[i]}, {"value", fns[i] == 0x11 ? 0 : (base + 7 * i) % 100}});
    return list;
}

QJsonObject ModuleEntry(const QString &product, int base, const QJsonObject &faults = {})
{
    return QJsonObject{{"product", product},
                       {"serial", "RZ4M-0000042"},
                       {"functions", Functions(base)},
                       {"programs", QJsonArray{QJsonArray{12, 3}, QJsonArray{13, 1}}},
                       {"fn57", QJsonArray{0, 1, 2}},
                       {"faults", faults}};
}

QByteArray DirectProfile(const QJsonObject &module)
{
    return QJsonDocument(QJsonObject{{"modules", QJsonArray{module}}}).toJson();
}

QByteArray BaseProfile(int base, const QJsonObject &baseFaults = {})
{
    QJsonObject reach{{"address", 0x123456},
                      {"major", 6},
                      {"minor", 5},
                      {"functions", Functions(base)},
                      {"programs", QJsonArray{QJsonArray{12, 3}, QJsonArray{13, 1}}},
                      {"fn57", QJsonArray{0, 1, 2}}};
    return QJsonDocument(QJsonObject{{"modules", QJsonArray{}},
                                     {"base", QJsonObject{{"product", "RZ4M Base"}, {"serial", "HF-1"},
                                                          {"modules", QJsonArray{reach}}, {"faults", baseFaults}}}})
        .toJson();
}

TEST(ReadCommand, PrintsTheModulesSettingsDirectAndThroughTheBase)
{
    const struct {
        const char *link;
        QByteArray profile;
    } cases[] = {{"direct", DirectProfile(ModuleEntry("RZ4M v6.05", 10))}, {"base", BaseProfile(10)}};
    for (const auto &c : cases) {
        Scratch s;
        const ToolRun r = RunToolWith({"read", "--simulate", s.write("profile.json", c.profile), "--json"});
        ASSERT_EQ(r.code, ExitOk) << c.link << ": " << r.err.toStdString();
        const QJsonObject d = QJsonDocument::fromJson(r.out.toUtf8()).object();
        EXPECT_EQ(d["link"], c.link);
        EXPECT_FALSE(d["module"].toString().isEmpty()) << c.link;
        QJsonArray pairs, expected;
        const QJsonArray fn = d["fn"].toArray(), value = d["value"].toArray();
        ASSERT_EQ(fn.size(), 128);
        for (int i = 0; i < 128; ++i)
            if (fn[i].toInt() != 0)
                pairs.append(QJsonArray{fn[i], value[i]});
        for (const QJsonValue &f : Functions(10))
            expected.append(QJsonArray{f["fn"], f["value"]});
        EXPECT_EQ(pairs, expected) << c.link;
        EXPECT_EQ(d["programs"].toArray(), (QJsonArray{QJsonArray{12, 3}, QJsonArray{13, 1}})) << c.link;
        EXPECT_EQ(d["fn57Values"].toArray(), (QJsonArray{0, 1, 2})) << c.link;
    }
}

TEST(ReadCommand, TextListsFunctionsProgramsAndFn57Values)
{
    Scratch s;
    const ToolRun r = RunToolWith({"read", "--simulate", s.write("p.json", DirectProfile(ModuleEntry("RZ4M v6.05", 10)))});
    ASSERT_EQ(r.code, ExitOk) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("Module: RZ4M v6.05 SN:RZ4M-0000042 (direct)\nFunctions:\n  FN01 = 10\n"));
    EXPECT_TRUE(r.out.contains("  FN12 = 45\n"));
    EXPECT_TRUE(r.out.endsWith("Programs: 12/3 13/1\nFN57 values: 0 1 2\n"));
}

TEST(ReadCommand, RefusesWhenTheReadingCannotBeDone)
{
    LoadToolMessages();
    const struct {
        const char *name;
        QByteArray profile;
        QString message;
    } cases[] = {
        {"firmware 6.02", DirectProfile(ModuleEntry("RZ4M v6.02", 10)), "Please connect LMT2 module..."},
        {"module falls silent", DirectProfile(ModuleEntry("RZ4M v6.05", 10, {{"silentAfterRequests", 3}})),
         ToolMessage(33)},
        {"profile that is no profile", "{\"modules\": 3", QString()},
        {"own messages in every reading",
         [] {
             QJsonObject m = ModuleEntry("RZ4M v6.05", 10);
             m["messages"] = QJsonArray{QJsonObject{{"code", "0x81"}, {"text", "internet"}}};
             m["timing"] = QJsonObject{{"settingsDelayMs", 100}, {"settingsIntervalMs", 100}};
             return DirectProfile(m);
         }(),
         ToolMessage(ReadingInterruptedMessage)},
    };
    for (const auto &c : cases) {
        Scratch s;
        const ToolRun r = RunToolWith({"read", "--simulate", s.write("p.json", c.profile), "--json"});
        EXPECT_EQ(r.code, ExitRefused) << c.name;
        EXPECT_TRUE(r.out.isEmpty()) << c.name;
        EXPECT_FALSE(r.err.isEmpty()) << c.name;
        EXPECT_TRUE(r.err.contains(c.message)) << c.name << ": " << r.err.toStdString();
    }
}

// The module's own message cut into the reading: it is read once more, and the run succeeds.
TEST(ReadCommand, OwnMessageInTheReadingIsReadAgain)
{
    Scratch s;
    QJsonObject m = ModuleEntry("RZ4M v6.05", 10, {{"messagesAtRequest", 6}});
    m["messages"] = QJsonArray{QJsonObject{{"code", "0x81"}, {"text", "internet"}}};
    const ToolRun r = RunToolWith({"read", "--simulate", s.write("p.json", DirectProfile(m))});
    EXPECT_EQ(r.code, ExitOk) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("  FN12 = 45\n")) << r.out.toStdString();
}

// A module unplugged at any point of its reading: the reading fails, and nothing of a
// half-read module is printed as its settings.
TEST(ReadCommand, UnplugDuringTheReadingIsAFailure)
{
    LoadToolMessages();
    for (int requests : {0, 1, 2, 5, 9, 14, 22}) {
        Scratch s;
        const ToolRun r = RunToolWith({"read", "--simulate",
                                       s.write("p.json", DirectProfile(ModuleEntry("RZ4M v6.05", 10,
                                                                                   {{"unplugAfterRequests", requests}}))),
                                       "--json"});
        EXPECT_EQ(r.code, ExitRefused) << "unplugged after " << requests << " requests";
        EXPECT_TRUE(r.out.isEmpty()) << "unplugged after " << requests << ": " << r.out.toStdString();
        EXPECT_TRUE(r.err.contains(ToolMessage(ModuleDisconnectedMessage))) << requests << ": " << r.err.toStdString();
    }
}

// A base that never lets the scan choose a module: the read fails with the reason, within the
// base's watchdog (silence) or its busy limit (busy past it), not at the tool's two-minute limit.
TEST(ReadCommand, BaseScanWithoutAnAnswerFailsWithinTheBasesLimits)
{
    LoadToolMessages();
    const struct {
        const char *name;
        QJsonObject faults;
        QString cause;
        int minMs, maxMs;
    } cases[] = {
        {"silent base", {{"silent", true}}, ToolMessage(CauseBaseSilentMessage).arg(5), 4500, 10000},
        {"busy past its limit", {{"busyMs", 3500}}, ToolMessage(CauseBaseBusyMessage).arg(3), 2500, 6000},
    };
    for (const auto &c : cases) {
        Scratch s;
        QElapsedTimer clock;
        clock.start();
        const ToolRun r = RunToolWith({"read", "--simulate", s.write("p.json", BaseProfile(10, c.faults)), "--json"});
        const qint64 took = clock.elapsed();
        EXPECT_EQ(r.code, ExitRefused) << c.name;
        // Where it stopped, why, and that nothing in the module changed.
        for (const QString &words : {ToolMessage(StepBaseScanMessage), c.cause, ToolMessage(ReadingChangedNothingMessage)})
            EXPECT_TRUE(r.err.contains(words)) << c.name << ": " << r.err.toStdString();
        EXPECT_GE(took, c.minMs) << c.name;
        EXPECT_LT(took, c.maxMs) << c.name;
    }
}

// A base that stays busy for 900 ms after every frame (within its 3 s limit): the reading is
// slow, and then either exactly the module's settings or a failure, never a list with functions
// missing or programs twice.
TEST(ReadCommand, BusyBaseGivesTheModulesOwnDataOrAFailure)
{
    Scratch s;
    const ToolRun r = RunToolWith({"read", "--simulate", s.write("p.json", BaseProfile(10, {{"busyMs", 900}})), "--json"});
    if (r.code != ExitOk) {
        EXPECT_EQ(r.code, ExitRefused);
        EXPECT_TRUE(r.out.isEmpty());
        GTEST_SKIP() << "the reading failed, as it may: " << r.err.toStdString();
    }
    const QJsonObject d = QJsonDocument::fromJson(r.out.toUtf8()).object();
    QJsonArray pairs, expected;
    const QJsonArray fn = d["fn"].toArray(), value = d["value"].toArray();
    for (int i = 0; i < fn.size(); ++i)
        if (fn[i].toInt() != 0)
            pairs.append(QJsonArray{fn[i], value[i]});
    for (const QJsonValue &f : Functions(10))
        expected.append(QJsonArray{f["fn"], f["value"]});
    const auto text = [](const QJsonArray &a) { return QJsonDocument(a).toJson(QJsonDocument::Compact).toStdString(); };
    EXPECT_EQ(text(pairs), text(expected));
    EXPECT_EQ(text(d["programs"].toArray()), text(QJsonArray{QJsonArray{12, 3}, QJsonArray{13, 1}}));
    EXPECT_EQ(text(d["fn57Values"].toArray()), text(QJsonArray{0, 1, 2}));
}

// A module that asks for its USB password: given by the environment or typed on the terminal
// (without echo), never printed; a wrong one ends the run with the password message.
TEST(ReadCommand, PasswordFromTheEnvironmentOrTheTerminal)
{
    LoadToolMessages();
    QJsonObject locked = ModuleEntry("RZ4M v6.05", 10);
    locked["usbPassword"] = "s3cret";
    const struct {
        const char *name;
        QByteArray environment;
        std::optional<QString> typed; // nothing: no terminal
        int code;
    } cases[] = {
        {"none given", {}, std::nullopt, ExitRefused},
        {"environment", "s3cret", std::nullopt, ExitOk},
        {"wrong in the environment", "guess", std::nullopt, ExitRefused},
        {"typed", {}, QString("s3cret"), ExitOk},
        {"typed wrong", {}, QString("guess"), ExitRefused},
    };
    for (const auto &c : cases) {
        Scratch s;
        if (c.environment.isEmpty())
            qunsetenv("RZ4M_USB_PASSWORD");
        else
            qputenv("RZ4M_USB_PASSWORD", c.environment);
        int prompts = 0;
        std::function<std::optional<QString>(const QString &)> terminal;
        if (c.typed)
            terminal = [&](const QString &) { ++prompts; return c.typed; };
        const ToolRun r = RunToolWith({"read", "--simulate", s.write("p.json", DirectProfile(locked))}, {}, terminal);
        qunsetenv("RZ4M_USB_PASSWORD");
        EXPECT_EQ(r.code, c.code) << c.name << ": " << r.err.toStdString();
        EXPECT_FALSE(r.out.contains("s3cret") || r.err.contains("s3cret") || r.err.contains("guess")) << c.name;
        if (c.code == ExitOk) {
            EXPECT_TRUE(r.out.contains("  FN12 = 45\n")) << c.name;
        } else {
            EXPECT_TRUE(r.err.contains(ToolMessage(65))) << c.name << ": " << r.err.toStdString();
        }
        if (c.typed) {
            EXPECT_EQ(prompts, c.code == ExitOk ? 1 : 3) << c.name;
        }
    }
}

TEST(WriteCommand, TemplateSavedByTheWindowRoundTripsOnAnotherModule)
{
    Scratch s;
    const QString saved = SaveTemplateFrom(s, DirectProfile(ModuleEntry("RZ4M v6.05", 10)));
    ASSERT_TRUE(saved.endsWith("saved.tpl")) << saved.toStdString();
    // The other module holds other values: only a real write can make them match.
    LoadToolMessages();
    for (const QByteArray &target : {DirectProfile(ModuleEntry("RZ4M v6.05", 50)), BaseProfile(50)}) {
        const ToolRun r = RunToolWith({"write", saved, "--simulate", s.write("target.json", target)});
        EXPECT_EQ(r.code, ExitOk) << r.err.toStdString();
        // Every function of the module and the PIN: 11, 12, 19, 2A, 57 and 1-4.
        EXPECT_TRUE(r.out.contains(ToolMessage(CheckPassedMessage).arg(6))) << r.out.toStdString();
    }
}

// --dry-run reads the module and lists what the template would change; the module hears no
// write. The simulation runs here, so its module can be asked what it received.
TEST(WriteCommand, DryRunListsTheChangesAndWritesNothing)
{
    Scratch s;
    const QString saved = SaveTemplateFrom(s, DirectProfile(ModuleEntry("RZ4M v6.05", 10)));
    ASSERT_TRUE(saved.endsWith("saved.tpl")) << saved.toStdString();
    QString error;
    ASSERT_TRUE(StartSimulation(s.write("target.json", DirectProfile(ModuleEntry("RZ4M v6.05", 50))), &error))
        << error.toStdString();
    const ToolRun r = RunToolWith({"write", saved, "--dry-run"});
    VirtualModule *module = CurrentSimulation().Modules.value(0);
    ASSERT_NE(module, nullptr);
    int writes = 0;
    for (const QByteArray &report : module->Received())
        writes += report.size() > 4 && quint8(report[1]) == 0x10 &&
                  (quint8(report[3]) == 0x14 || quint8(report[3]) == 0x3A || quint8(report[3]) == 0x50);
    const int fn12 = module->FunctionValue(0x12);
    StopSimulation();
    EXPECT_EQ(r.code, ExitOk) << r.err.toStdString();
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(fn12, 85);
    // Template 10 + 7i against module 50 + 7i: FN11 is 0 on both, the PIN is not in the template,
    // and the template without a learned car takes "Auto": FN57 := 1.
    LoadToolMessages();
    QStringList numbers;
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], ToolMessage(PlanTemplateTitleMessage).arg("saved.tpl"));
    EXPECT_EQ(lines[1], ToolMessage(WritePreviewTextMessage));
    for (const QString &line : lines.mid(2))
        numbers << line.trimmed().section(u':', 0, 0).section(u' ', 0, 0);
    EXPECT_EQ(numbers, QStringList({"FN12", "FN19", "FN2A", "FN57"})) << r.out.toStdString();
    EXPECT_TRUE(lines.value(2).endsWith(": 85 -> 45")) << r.out.toStdString();
}

TEST(WriteCommand, ListsWhatTheModuleDidNotTake)
{
    Scratch s;
    const QString saved = SaveTemplateFrom(s, DirectProfile(ModuleEntry("RZ4M v6.05", 10)));
    ASSERT_TRUE(saved.endsWith("saved.tpl")) << saved.toStdString();
    // A module without function 0x57 cannot take the template's value of it.
    QJsonObject lacking = ModuleEntry("RZ4M v6.05", 50);
    QJsonArray functions = lacking["functions"].toArray();
    functions.removeLast();
    lacking["functions"] = functions;
    const ToolRun r = RunToolWith({"write", saved, "--simulate", s.write("target.json", DirectProfile(lacking))});
    LoadToolMessages();
    EXPECT_EQ(r.code, ExitRefused);
    EXPECT_TRUE(r.err.contains(ToolMessage(CheckDiffersMessage).arg(1).arg(6))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("FN57: " + ToolMessage(88) + " -> " + ToolMessage(NotInModuleMessage)))
        << r.err.toStdString();
}

TEST(WriteCommand, DamagedTemplateIsRefusedBeforeAnythingIsWritten)
{
    LoadToolMessages();
    Scratch s;
    const ToolRun r = RunToolWith({"write", s.write("short.tpl", QByteArray(8, '\1')), "--simulate",
                                   s.write("p.json", DirectProfile(ModuleEntry("RZ4M v6.05", 10)))});
    EXPECT_EQ(r.code, ExitRefused);
    EXPECT_TRUE(r.err.startsWith(ToolMessage(55) + " (1)\n")) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
}

// A template whose PIN the module may not get (a 0 digit): everything else is written and
// checked, the refusal is reported, and the run ends non-zero.
TEST(WriteCommand, InvalidPinInTheTemplateWritesEverythingElse)
{
    LoadToolMessages();
    Scratch s;
    const QString saved = SaveTemplateFrom(s, DirectProfile(ModuleEntry("RZ4M v6.05", 10)));
    ASSERT_TRUE(saved.endsWith("saved.tpl")) << saved.toStdString();
    const ToolRun decoded = RunToolWith({"template", "decode", saved, "--json"});
    ASSERT_EQ(decoded.code, ExitOk) << decoded.err.toStdString();
    QJsonObject t = QJsonDocument::fromJson(decoded.out.toUtf8()).object();
    QJsonArray fn = t["fn"].toArray(), value = t["value"].toArray();
    const int pin[] = {1, 2, 0, 3};
    for (int i = 0; i < 4; ++i) {
        fn[i] = i + 1;
        value[i] = pin[i];
    }
    t["fn"] = fn;
    t["value"] = value;
    const QString badPin = s.path("bad-pin.tpl");
    ASSERT_EQ(RunToolWith({"template", "encode", s.write("bad-pin.json", QJsonDocument(t).toJson()), badPin}).code,
              ExitOk);

    for (const QByteArray &target : {DirectProfile(ModuleEntry("RZ4M v6.05", 50)), BaseProfile(50)}) {
        const ToolRun r = RunToolWith({"write", badPin, "--simulate", s.write("target.json", target)});
        EXPECT_EQ(r.code, ExitRefused);
        EXPECT_TRUE(r.err.contains(ToolMessage(61) + " (1203)")) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("Wrote 6 settings to ")) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("without the PIN")) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains("differently")) << r.err.toStdString();
    }
}

// The module lost in the middle of the write-all (its reading takes 30 requests, the write-all
// 6 more): the write stops with the loader's message for it, silence within the watchdog.
TEST(WriteCommand, ModuleLostWhileWritingStopsTheWriteWithTheReason)
{
    LoadToolMessages();
    Scratch s;
    const QString saved = SaveTemplateFrom(s, DirectProfile(ModuleEntry("RZ4M v6.05", 10)));
    ASSERT_TRUE(saved.endsWith("saved.tpl")) << saved.toStdString();
    const struct {
        const char *name;
        QJsonObject faults;
        QString message;
        int minMs, maxMs;   // the whole run: reading, then the write up to the fault and its limit
    } cases[] = {
        {"unplugged", {{"unplugAfterRequests", 32}}, ToolMessage(ModuleDisconnectedMessage), 0, 8000},
        // Which write it stopped at and what happened there.
        {"silent", {{"silentAfterRequests", 32}},
         ToolMessage(FailedStepMessage).arg(ToolMessage(StepWriteFnMessage), ToolMessage(CauseSilentMessage)).section(u'%', 0, 0),
         5000, 12000},
    };
    for (const auto &c : cases) {
        QElapsedTimer clock;
        clock.start();
        const ToolRun r = RunToolWith(
            {"write", saved, "--simulate", s.write("target.json", DirectProfile(ModuleEntry("RZ4M v6.05", 50, c.faults)))});
        const qint64 took = clock.elapsed();
        EXPECT_EQ(r.code, ExitRefused) << c.name;
        EXPECT_TRUE(r.err.startsWith(c.message)) << c.name << ": " << r.err.toStdString();
        EXPECT_FALSE(r.err.contains("differently")) << c.name;
        EXPECT_GE(took, c.minMs) << c.name;
        EXPECT_LT(took, c.maxMs) << c.name;
    }
}

// Requests of the module of ModuleEntry: its reading takes 30 (19 of the read sequence, 1 FN57
// chunk, 9 values, 1 program page), the write 8 more (the FN57 pre-step and the car reset of
// "Auto", 5 functions, the end mark), a zone poll now and then; an unplug
// after 48 falls into the middle of the read-back.
constexpr int ReadBackRequest = 48;

// The module unplugged during the read-back that follows the write: the report says so, and
// lists no "differences" of a reading that never finished.
TEST(WriteCommand, UnplugDuringTheReadBackIsReportedAsSuch)
{
    Scratch s;
    const QString saved = SaveTemplateFrom(s, DirectProfile(ModuleEntry("RZ4M v6.05", 10)));
    ASSERT_TRUE(saved.endsWith("saved.tpl")) << saved.toStdString();
    const ToolRun r = RunToolWith(
        {"write", saved, "--simulate",
         s.write("target.json", DirectProfile(ModuleEntry("RZ4M v6.05", 50, {{"unplugAfterRequests", ReadBackRequest}})))});
    EXPECT_EQ(r.code, ExitRefused);
    EXPECT_TRUE(r.err.contains("disconnected during the read-back")) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("differently")) << r.err.toStdString();
}

// Function values of a template file, as "template decode" reads them.
QMap<int, int> TemplateValues(const QString &file)
{
    const ToolRun r = RunToolWith({"template", "decode", file, "--json"});
    EXPECT_EQ(r.code, ExitOk) << r.err.toStdString();
    const QJsonObject t = QJsonDocument::fromJson(r.out.toUtf8()).object();
    QMap<int, int> values;
    for (int i = 0; i < t["fn"].toArray().size(); ++i)
        if (const int fn = t["fn"].toArray()[i].toInt(); fn != 0 && fn != 0xFF)
            values[fn] = t["value"].toArray()[i].toInt();
    return values;
}

// write backs the module up before it sends anything and says where; a write cut short keeps
// what it was to send.
TEST(WriteCommand, BacksUpFirstAndKeepsTheSettingsOfAWriteCutShort)
{
    Scratch s;
    const QString saved = SaveTemplateFrom(s, DirectProfile(ModuleEntry("RZ4M v6.05", 10)));
    ASSERT_TRUE(saved.endsWith("saved.tpl")) << saved.toStdString();
    const QMap<int, int> written = TemplateValues(saved);
    ASSERT_EQ(written.value(0x12), 45);

    const ToolRun r = RunToolWith({"write", saved, "--simulate", s.write("t.json", DirectProfile(ModuleEntry("RZ4M v6.05", 50)))});
    ASSERT_EQ(r.code, ExitOk) << r.err.toStdString();
    const QString line = r.out.section(u'\n', 0, 0);
    ASSERT_TRUE(line.startsWith("Backup of the module's settings: ")) << r.out.toStdString();
    const QString backup = line.section(QStringLiteral(": "), 1);
    EXPECT_TRUE(QFileInfo(backup).fileName().startsWith("RZ4M_0000042-")) << backup.toStdString();
    const QMap<int, int> before = TemplateValues(backup);
    EXPECT_EQ(before.value(0x12), 85) << "the target's own value, before the write";
    EXPECT_EQ(before.value(0x01), 50) << "the PIN goes with a backup";

    // The reading takes 30 requests; the write's second one unplugs the module.
    const ToolRun cut = RunToolWith({"write", saved, "--simulate",
                                     s.write("t.json", DirectProfile(ModuleEntry("RZ4M v6.05", 50, {{"unplugAfterRequests", 31}})))});
    EXPECT_EQ(cut.code, ExitRefused);
    const QString kept = cut.err.section(QStringLiteral("are kept in "), 1).trimmed();
    ASSERT_TRUE(kept.endsWith("-unwritten.tpl")) << cut.err.toStdString();
    const QMap<int, int> unwritten = TemplateValues(kept);
    for (int fn : {0x12, 0x19, 0x2A})
        EXPECT_EQ(unwritten.value(fn), written.value(fn)) << fn;
    EXPECT_EQ(unwritten.value(0x57), 1) << "the car step's FN57 (Auto) was part of the plan";
}

// A module with a learned car (12/4) and its car functions, and a PIN of base / 10 and the next
// three digits.
QJsonObject LearnedCarEntry(int base, const QString &serial = "RZ4M-0000042")
{
    QJsonObject entry = ModuleEntry("RZ4M v6.05", base);
    QJsonArray functions = entry["functions"].toArray();
    for (int k = 0; k < 4; ++k)
        functions[k] = QJsonObject{{"fn", k + 1}, {"value", base / 10 + k}};
    for (auto [fn, value] : {std::pair{0x06, 12}, {0x07, 4}, {0x59, 1}, {0x82, 1}})
        functions.append(QJsonObject{{"fn", fn}, {"value", value}});
    entry["functions"] = functions;
    entry["serial"] = serial;
    return entry;
}

// write takes the car step of the window: a template holds no learned car, so the module is
// told to learn it again; the change list says so, and the check expects it.
TEST(WriteCommand, TemplateResetsTheLearnedCarAndSaysSo)
{
    LoadToolMessages();
    Scratch s;
    const QString saved = SaveTemplateFrom(s, DirectProfile(LearnedCarEntry(10)));
    ASSERT_TRUE(saved.endsWith("saved.tpl")) << saved.toStdString();
    const QString target = s.write("target.json", DirectProfile(LearnedCarEntry(50)));
    const ToolRun dry = RunToolWith({"write", saved, "--dry-run", "--simulate", target});
    ASSERT_EQ(dry.code, ExitOk) << dry.err.toStdString();
    EXPECT_TRUE(dry.out.contains("  " + ToolMessage(CarForgetsMessage).arg("12/4") + ": 12/4 -> " +
                                 ToolMessage(CarAutoMessage) + '\n'))
        << dry.out.toStdString();
    EXPECT_TRUE(dry.out.contains("FN82")) << dry.out.toStdString();

    const ToolRun r = RunToolWith({"write", saved, "--simulate", target});
    EXPECT_EQ(r.code, ExitOk) << r.err.toStdString();
    // 06, 07, 11, 12, 19, 2A, 57, 59, 82 and the PIN: the car forgotten is what the plan meant.
    EXPECT_TRUE(r.out.contains(ToolMessage(CheckPassedMessage).arg(10))) << r.out.toStdString();
}

// restore writes a backup back, through the same plan and check: this module's PIN goes with its
// own backup, another module's only with --with-pin; the learned car stays.
TEST(RestoreCommand, WritesTheBackupKeepingTheCarAndThePinOfThisModule)
{
    LoadToolMessages();
    Scratch s;
    // A write of a template to a module of values 50 leaves its backup (values 50, PIN 50 57 64 71).
    const QString saved = SaveTemplateFrom(s, DirectProfile(LearnedCarEntry(10)));
    const ToolRun w = RunToolWith({"write", saved, "--simulate", s.write("t.json", DirectProfile(LearnedCarEntry(50)))});
    ASSERT_EQ(w.code, ExitOk) << w.err.toStdString();
    const QString backup = w.out.section(u'\n', 0, 0).section(QStringLiteral(": "), 1);
    ASSERT_TRUE(QFileInfo::exists(backup)) << w.out.toStdString();

    const struct {
        const char *name;
        QString serial;
        bool withPin;
        bool pinWritten;
    } cases[] = {
        {"OwnModule", "RZ4M-0000042", false, true},
        {"OtherModule", "RZ4M-0000099", false, false},
        {"OtherModuleWithPin", "RZ4M-0000099", true, true},
    };
    for (const auto &c : cases) {
        QStringList args{"restore", backup, "--simulate", s.write("r.json", DirectProfile(LearnedCarEntry(10, c.serial)))};
        if (c.withPin)
            args << "--with-pin";
        const ToolRun dry = RunToolWith(args + QStringList{"--dry-run"});
        ASSERT_EQ(dry.code, ExitOk) << c.name << ": " << dry.err.toStdString();
        EXPECT_TRUE(dry.out.startsWith(ToolMessage(PlanBackupTitleMessage).section(u'%', 0, 0))) << dry.out.toStdString();
        EXPECT_EQ(dry.out.contains(ToolMessage(PinChangesMessage)), c.pinWritten) << c.name;
        EXPECT_FALSE(dry.out.contains(ToolMessage(CarForgetsMessage).section(u'%', 0, 0))) << c.name;
        EXPECT_TRUE(dry.out.contains(": 45 -> 85")) << c.name << ": " << dry.out.toStdString();
        const ToolRun r = RunToolWith(args);
        EXPECT_EQ(r.code, ExitOk) << c.name << ": " << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(ToolMessage(CheckPassedMessage).section(u'%', 0, 0))) << r.out.toStdString();
    }

    // Another module's file the tool will not guess at: one of another name, or damaged.
    EXPECT_EQ(RunToolWith({"restore", saved}).code, ExitRefused);
    const QString damaged = s.write("RZ4M_0000042-20261217-140200.tpl", "junk");
    const ToolRun bad = RunToolWith({"restore", damaged});
    EXPECT_EQ(bad.code, ExitRefused);
    EXPECT_TRUE(bad.err.startsWith(ToolMessage(BackupDamagedMessage).arg(QDir::toNativeSeparators(damaged))))
        << bad.err.toStdString();

    // The list: newest first, each with its kind and state.
    const ToolRun list = RunToolWith({"backups", "--json"});
    ASSERT_EQ(list.code, ExitOk) << list.err.toStdString();
    const QJsonArray files = QJsonDocument::fromJson(list.out.toUtf8()).array();
    ASSERT_GE(files.size(), 4) << list.out.toStdString();
    QString previous = "9999";
    for (const QJsonValue &f : files) {
        const QJsonObject o = f.toObject();
        EXPECT_EQ(o.keys(), (QStringList{"file", "kind", "serial", "state", "time"}));
        EXPECT_LE(o["time"].toString(), previous);
        previous = o["time"].toString();
        EXPECT_TRUE(o["kind"] == "backup" || o["kind"] == "unwritten");
        EXPECT_TRUE(o["state"] == "kept" || o["state"] == "superseded");
    }
    EXPECT_EQ(QDir::fromNativeSeparators(files.last()["file"].toString()).section(u'/', -1).isEmpty(), false);
}

// restore with --sim-state: the next run reads what the backup held, its PIN and its learned car
// too (forgotten by the template written in between), not only what the restore said it wrote.
TEST(RestoreCommand, TheNextReadingHoldsTheBackup)
{
    Scratch s;
    const QString saved = SaveTemplateFrom(s, DirectProfile(LearnedCarEntry(10)));
    QJsonObject module = LearnedCarEntry(50);
    module["programs"] = QJsonArray{QJsonArray{12, 4}, QJsonArray{13, 1}}; // its learned car among them
    const QString profile = s.write("module.json", DirectProfile(module));
    const QString state = s.path("state.json");
    const auto reading = [&] {
        const ToolRun r = RunToolWith({"read", "--simulate", profile, "--sim-state", state, "--json"});
        EXPECT_EQ(r.code, ExitOk) << r.err.toStdString();
        const QJsonObject read = QJsonDocument::fromJson(r.out.toUtf8()).object();
        QMap<int, int> values;
        for (int i = 0; i < read["fn"].toArray().size(); ++i)
            if (const int fn = read["fn"].toArray()[i].toInt(); fn != 0)
                values[fn] = read["value"].toArray()[i].toInt();
        return values;
    };
    const QMap<int, int> original = reading();
    const ToolRun w = RunToolWith({"write", saved, "--simulate", profile, "--sim-state", state});
    ASSERT_EQ(w.code, ExitOk) << w.err.toStdString();
    const QString backup = w.out.section(u'\n', 0, 0).section(QStringLiteral(": "), 1);
    ASSERT_TRUE(QFileInfo::exists(backup)) << w.out.toStdString();
    ASSERT_NE(reading(), original) << "the template changed the module";

    const ToolRun r = RunToolWith({"restore", backup, "--simulate", profile, "--sim-state", state});
    ASSERT_EQ(r.code, ExitOk) << r.err.toStdString();
    const QMap<int, int> restored = reading();
    for (int fn : {0x01, 0x02, 0x03, 0x04, 0x06, 0x07, 0x12, 0x19, 0x2A})
        EXPECT_EQ(restored.value(fn), original.value(fn)) << "FN" << fn;
}

// --sim-state: a write in one run and a read in the next see the same module, directly and
// through the base; the profile itself stays as written, and a state that cannot be kept fails
// the run with the reason.
TEST(SimState, AWriteIsReadBackInTheNextRun)
{
    Scratch s;
    const QString saved = SaveTemplateFrom(s, DirectProfile(ModuleEntry("RZ4M v6.05", 10)));
    ASSERT_TRUE(saved.endsWith("saved.tpl")) << saved.toStdString();
    const struct {
        const char *name;
        QByteArray profile;
    } cases[] = {{"direct", DirectProfile(ModuleEntry("RZ4M v6.05", 50))}, {"through the base", BaseProfile(50)}};
    for (const auto &c : cases) {
        const QString profile = s.write(QStringLiteral("%1.json").arg(c.name), c.profile);
        const QString state = s.path(QStringLiteral("%1-state.json").arg(c.name));
        const auto fn12 = [&](const QStringList &extra) {
            const ToolRun r = RunToolWith(QStringList{"read", "--simulate", profile, "--json"} + extra);
            EXPECT_EQ(r.code, ExitOk) << c.name << ": " << r.err.toStdString();
            const QJsonObject read = QJsonDocument::fromJson(r.out.toUtf8()).object();
            const int at = int(read["fn"].toArray().toVariantList().indexOf(0x12));
            return read["value"].toArray()[at].toInt();
        };
        const ToolRun w = RunToolWith({"write", saved, "--simulate", profile, "--sim-state", state});
        ASSERT_EQ(w.code, ExitOk) << c.name << ": " << w.err.toStdString();
        EXPECT_EQ(fn12({"--sim-state", state}), 45) << c.name << ": the template's value, kept";
        EXPECT_EQ(fn12({}), 85) << c.name << ": the profile is not changed";
        // A remembered state is a profile: the simulation reads it as one.
        QString error;
        ASSERT_TRUE(StartSimulation(state, &error)) << error.toStdString();
        StopSimulation();
    }
    const ToolRun lost = RunToolWith({"read", "--simulate", s.write("p.json", DirectProfile(ModuleEntry("RZ4M v6.05", 50))),
                                      "--sim-state", s.path("missing-folder/state.json")});
    EXPECT_EQ(lost.code, ExitRefused);
    EXPECT_TRUE(lost.err.contains("Cannot write the simulation state")) << lost.err.toStdString();
}

} // namespace
