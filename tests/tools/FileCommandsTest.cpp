// The data-file subcommands on small fixtures: what they print, and what they refuse.
#include "AppSettings.h"
#include "DescriptionFixture.h"
#include "Rc4.h"
#include "Rz4mConfig.h"
#include "ToolRun.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// A parse error is recorded as a non-fatal failure showing the output. The null document returned
// then lets the test go on and report its missing fields.
QJsonDocument Json(const ToolRun &r)
{
    QJsonParseError e;
    const QJsonDocument doc = QJsonDocument::fromJson(r.out.toUtf8(), &e);
    EXPECT_EQ(e.error, QJsonParseError::NoError) << r.out.toStdString();
    return doc;
}

// ---- command line ----

struct UsageCase {
    const char *name;
    QStringList args;
};

TEST(ToolCommandLine, UsageErrorsExitWithTwo)
{
    // Each line is refused before any work. --simulate is refused for the file command cars, and
    // --sim-state needs both --simulate and a file name, so an empty value after --sim-state=
    // counts as none.
    const UsageCase cases[] = {
        {"no command", {}},
        {"unknown command", {"frobnicate"}},
        {"missing file", {"functions"}},
        {"extra file", {"cars", "a", "b"}},
        {"template without its word", {"template", "x.tpl"}},
        {"json where it does not apply", {"template", "encode", "a.json", "b.tpl", "--json"}},
        {"unknown option", {"lang", "comps.txt", "--fast"}},
        {"option without value", {"template", "decode", "x.tpl", "--pass-phrase"}},
        {"simulate for a file command", {"cars", "a.csv", "--simulate", "p.json"}},
        {"sim-state without simulate", {"read", "--sim-state", "s.json"}},
        {"sim-state without a file", {"read", "--simulate", "p.json", "--sim-state="}},
    };
    for (const UsageCase &c : cases) {
        const ToolRun r = RunToolWith(c.args);
        EXPECT_EQ(r.code, ExitUsage) << c.name;
        EXPECT_TRUE(r.err.contains("Usage: rz4m-tool")) << c.name;
        EXPECT_TRUE(r.out.isEmpty()) << c.name;
    }
}

TEST(ToolCommandLine, HelpAndVersionGoToStandardOutput)
{
    const struct {
        QStringList args;
        QString shows;
    } cases[] = {
        {{"--help"}, "template decode FILE"},
        {{"--version"}, "rz4m-tool " RZ4M_VERSION "\n"},
        {{"read", "--version"}, "rz4m-tool " RZ4M_VERSION "\n"},
    };
    // --version is honoured after a command too. The expected text joins the RZ4M_VERSION literal
    // at compile time, so it follows the build's version.
    for (const auto &c : cases) {
        const ToolRun r = RunToolWith(c.args);
        EXPECT_EQ(r.code, ExitOk) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.out.contains(c.shows)) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.isEmpty()) << c.args.join(' ').toStdString();
    }
}

// ---- functions ----

TEST(FunctionsCommand, JsonHoldsBothTreesAsTheLoaderBuildsThem)
{
    DescriptionFile f;
    f.write(QStringList{
        TopLine(),
        Line("#LANGUAGE", {{"NAME1", "English"}}),
        Line("#CHAPTER", {{"NAME1", "Arming"}, {"HINT1", "How it arms"}}),
        Line("#FUNCTION", {{"NUMBER", "FN=12"}, {"NAME1", "Mode"}}),
        Line("#PARAMETER", {{"NAME1", "Manual"}}),
        Line("#PARAMETER_WITH_ATTRIBUTES", {{"NAME1", "Delay"}, {"STEP1", "0.5"}, {"MIN1", "1"}, {"MAX1", "120"},
                                            {"ASSIGNED_FN1", "19"}, {"ASSIGNED_FN1_CAPTION1", "s"}}),
        Line("#FLAG", {{"NUMBER", "2A"}, {"NAME1", "Siren"}, {"ASSIGNED_FN1", "04"}, {"STEP1", "1"}}),
        Line("#CHAPTER", {{"NAME1", "Car"}, {"TABLE2", "3"}}),
        Line("#FUNCTION", {{"NUMBER", "FN=40"}, {"NAME1", "Doors"}, {"TABLE2", "3"}}),
        Line("#PARAMETER_WITH_ATTRIBUTES", {{"NAME1", "Count"}, {"TABLE2", "1"}}),
    });
    const ToolRun r = RunToolWith({"functions", f.path(), "--json"});
    ASSERT_EQ(r.code, ExitOk) << r.err.toStdString();
    const QJsonObject doc = Json(r).object();
    EXPECT_EQ(doc["languages"].toArray(), QJsonArray{"English"});
    EXPECT_EQ(doc["referencedFns"].toArray(), (QJsonArray{0x19, 0x2A}));

    const QJsonObject chapter = doc["VT"].toArray()[0].toObject();
    EXPECT_EQ(chapter["kind"], "chapter");
    EXPECT_EQ(chapter["hints"].toArray(), QJsonArray{"How it arms"});
    // The flag is the chapter's second child, not a child of FN12, and Delay is the function's
    // second child after Manual.
    const QJsonObject function = chapter["children"].toArray()[0].toObject();
    EXPECT_EQ(function["kind"], "function");
    EXPECT_EQ(function["number"], 0x12);
    const QJsonObject delay = function["children"].toArray()[1].toObject();
    EXPECT_EQ(delay["kind"], "parameter");
    EXPECT_EQ(delay["step1"], 0.5);
    EXPECT_EQ(delay["min1"], 1);
    EXPECT_EQ(delay["max1"], 120);
    EXPECT_EQ(delay["assignedFn1"], 0x19);
    EXPECT_EQ(delay["fn1Captions"].toArray(), QJsonArray{"s"});
    EXPECT_FALSE(delay["isValueParameter"].toBool());
    const QJsonObject flag = chapter["children"].toArray()[1].toObject();
    EXPECT_EQ(flag["kind"], "flag");
    EXPECT_TRUE(flag["isFlag"].toBool());
    EXPECT_EQ(flag["number"], 0x2A);
    EXPECT_EQ(flag["assignedFn1"], 4);
    EXPECT_TRUE(flag["checked"].toBool());  // fixed on
    EXPECT_FALSE(flag["enabled"].toBool());

    // The chapter with TABLE2 3 lands in the VST2 tree with its mask kept. Its parameter, unlike
    // Delay in VT, is a value parameter.
    const QJsonObject carChapter = doc["VST2"].toArray()[0].toObject();
    EXPECT_EQ(carChapter["tableMask"], 3);
    const QJsonObject count = carChapter["children"].toArray()[0].toObject()["children"].toArray()[0].toObject();
    EXPECT_TRUE(count["isValueParameter"].toBool());
    EXPECT_EQ(count["tableMask"], 1);
}

TEST(FunctionsCommand, SummaryCountsNodesPerTree)
{
    // This runs on the shipped Functions.csv and checks only the summary's shape: the regular
    // expression asks for a positive chapter count without pinning the file's numbers.
    const ToolRun r = RunToolWith({"functions", DataFile("Functions.csv")});
    ASSERT_EQ(r.code, ExitOk) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("Languages: English"));
    EXPECT_TRUE(r.out.contains(QRegularExpression("\nVT: [1-9][0-9]* chapters")));
    EXPECT_TRUE(r.out.contains("Referenced functions: FN"));
}

TEST(FunctionsCommand, RefusesWhatTheLoaderRefuses)
{
    const QString chapter = Line("#CHAPTER", {{"NAME1", "C"}});
    const struct {
        const char *name;
        QStringList body;
        const char *message;
    } cases[] = {
        {"table mask not hexadecimal", {chapter, Line("#COMMENT", {{"TABLE2", "G"}})}, "line (4): #COMMENT"},
        {"function before any chapter", {Line("#FUNCTION", {{"NUMBER", "FN=12"}})}, "line (3): #FUNCTION"},
        {"car function under an alarm chapter",
         {chapter, Line("#FUNCTION", {{"NUMBER", "FN=12"}, {"TABLE2", "1"}})},
         "Item has no parent"},
        // A file that yields no setting at all is refused too, with the window's words.
        {"chapters without functions", {chapter}, "holds no settings the loader can read"},
    };
    for (const auto &c : cases) {
        DescriptionFile f;
        QStringList lines{TopLine(), Line("#LANGUAGE", {{"NAME1", "English"}})};
        f.write(lines + c.body);
        const ToolRun r = RunToolWith({"functions", f.path(), "--json"});
        EXPECT_EQ(r.code, ExitRefused) << c.name;
        EXPECT_TRUE(r.err.contains(c.message)) << c.name << ": " << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << c.name;
    }
    // A missing file is refused with exactly this text on standard error.
    const ToolRun missing = RunToolWith({"functions", "/nonexistent/Functions.csv"});
    EXPECT_EQ(missing.code, ExitRefused);
    EXPECT_EQ(missing.err, "Error opening file (/nonexistent/Functions.csv)\n");
}

// ---- cars ----

const QByteArray CarFile = "List of cars;;;;;\r\n"
                           "Type;NR.;Model;Year;Group/Subgroup;FN57\r\n"
                           "Car;1;\"Alfa Romeo Giulia 2.0\";2016;12/3 12/4;3? - 5  7\r\n"
                           "Car;2;Audi A4;2008;7/1;1\r\n"
                           " ; \r\n" // blank and a repeated header: neither is a skipped row
                           "Type;NR.;Model;Year;Group/Subgroup;FN57\r\n"
                           "Car;3;AUDI A6;2011;7/x 7/2;2\r\n"
                           "Car;0;Audi A8;2011;7/2;2\r\n"
                           "Car;4;Sk\xA5" "da Octavia;2010;1/1;\r\n";

TEST(CarsCommand, SummaryCountsWhatTheLoaderKeptAndSkipped)
{
    Scratch s;
    // Of the five Car rows, the one numbered 0 is the skipped row and the 7/x group is the skipped
    // item, as the JSON test shows: Audi has only A4 and A6, and A6 holds only 7/2. Audi and AUDI
    // make one make, so there are 3 makes.
    const ToolRun r = RunToolWith({"cars", s.write("CANDATA_FULL.csv", CarFile)});
    ASSERT_EQ(r.code, ExitOk) << r.err.toStdString();
    EXPECT_EQ(r.out, "Makes: 3\nModels: 4\nRows: 4\nSkipped rows: 1\nSkipped items: 1\n");
}

// A nested brace list would read as a copy of the inner array under clang, so pairs are built apart.
static QJsonValue Pair(int a, int b) { return QJsonArray{a, b}; }

TEST(CarsCommand, JsonKeepsMakesModelsAndRowsInFileOrder)
{
    Scratch s;
    const ToolRun r = RunToolWith({"cars", s.write("CANDATA_FULL.csv", CarFile), "--json"});
    ASSERT_EQ(r.code, ExitOk) << r.err.toStdString();
    const QJsonArray makes = Json(r).array();
    ASSERT_EQ(makes.size(), 3);
    // Make and model are split from the model column's text: Alfa Romeo and Giulia 2.0.
    const QJsonObject alfa = makes[0].toObject();
    EXPECT_EQ(alfa["name"], "Alfa Romeo");
    const QJsonObject giulia = alfa["models"].toArray()[0].toObject();
    EXPECT_EQ(giulia["name"], "Giulia 2.0");
    const QJsonObject row = giulia["params"].toArray()[0].toObject();
    EXPECT_EQ(row["year"], "2016");
    // 12/3 12/4 becomes two [group, subgroup] pairs, and the FN57 text 3? - 5  7 keeps only 3, 5
    // and 7.
    EXPECT_EQ(row["grPgr"].toArray(), (QJsonArray{Pair(12, 3), Pair(12, 4)}));
    EXPECT_EQ(row["fn57Values"].toArray(), (QJsonArray{3, 5, 7}));
    const QJsonArray audi = makes[1].toObject()["models"].toArray();
    EXPECT_EQ(audi.size(), 2); // Audi and AUDI are one make
    EXPECT_EQ(audi[1].toObject()["params"].toArray()[0].toObject()["grPgr"].toArray(), (QJsonArray{Pair(7, 2)}));
    // 8-bit names through the system's code page, Windows 1252 here: 0xA5 is the yen sign.
    EXPECT_EQ(makes[2].toObject()["name"].toString(), QString::fromUtf8("Sk\u00A5da"));
}

TEST(CarsCommand, FileWithoutLoadableRowsIsRefused)
{
    Scratch s;
    // "Nr." marks the header, but the number column is looked up as "NR." and is not found.
    const ToolRun r = RunToolWith({"cars", s.write("c.csv", "Type;Nr.;Model\r\nCar;1;Audi A4\r\n")});
    EXPECT_EQ(r.code, ExitRefused);
    EXPECT_TRUE(r.err.contains("No car rows loaded"));
    EXPECT_TRUE(r.out.isEmpty());
}

// ---- lang ----

QByteArray LanguageFixture()
{
    QByteArray f = "@FileVersion\t2.00\r\n"
                   "%English\t0\t0\r\n"
                   "=Form1\tLoader\r\n"
                   "&Button1\tTButton\tSave\tWrite all\r\n"
                   "&Label1\tTTntLabel\tLanguage:\t\r\n"
                   "$first\r\n"
                   "$second\r\n"
                   "%Russian\t204\t1\r\n";
    f += "=Form1\t" + QByteArray(101, 'c') + "\r\n";
    f += "&Button1\tTButton\t\xD1\xEE\xF5\xF0\xE0\xED\xE8\xF2\xFC\t\r\n"; // "Save" in Windows 1251
    f += "$" + QByteArray(200, 'm') + "\x98\r\n";                          // 0x98: undefined in 1251
    return f;
}

TEST(LangCommand, ReportTellsTranslatorsWhatIsMissingCutOrUndefined)
{
    Scratch s;
    const ToolRun r = RunToolWith({"lang", s.write("comps.txt", LanguageFixture())});
    ASSERT_EQ(r.code, ExitOk) << r.err.toStdString();
    const QString &o = r.out;
    // Charset 204 is reported as code page 1251, next to the device code page 1 written on the
    // %Russian line.
    EXPECT_TRUE(o.contains("Russian: charset 204 (code page 1251), device code page 1, 1 forms, 1 components, 1 messages"));
    EXPECT_TRUE(o.contains("Russian lacks against English: 2 item(s)\n  component Form1.Label1\n  messages 2\n"));
    EXPECT_TRUE(o.contains("English: messages the loader uses that are missing or empty: 26-27, 33-42, 47,"));
    EXPECT_TRUE(o.contains("Russian, line 9: caption of form Form1 has 101 bytes, the loader keeps 100"));
    EXPECT_TRUE(o.contains("Russian, line 11: message has 201 bytes, the loader keeps 200"));
    // The loader has already cut the message, so the byte past 200 is no longer there to report.
    EXPECT_TRUE(o.contains("Bytes undefined in the language's code page: none"));
}

TEST(LangCommand, UndefinedBytesAreNamedWithTheirText)
{
    Scratch s;
    // Charset 161 is reported as code page 1253. Message 1 is plain ASCII and not listed; message
    // 2's two high bytes are named in hexadecimal in the order they appear.
    const ToolRun r = RunToolWith({"lang", s.write("comps.txt", "%Greek\t161\t0\r\n$ok\r\n$bad \xAA and \x81\r\n")});
    ASSERT_EQ(r.code, ExitOk);
    EXPECT_TRUE(r.out.contains("  Greek (code page 1253), message 2: 0xAA 0x81\n")) << r.out.toStdString();
    EXPECT_FALSE(r.out.contains("message 1:"));
}

TEST(LangCommand, JsonDecodesEachLanguageThroughItsCodePage)
{
    Scratch s;
    const ToolRun r = RunToolWith({"lang", s.write("comps.txt", LanguageFixture()), "--json"});
    ASSERT_EQ(r.code, ExitOk);
    // Languages keep file order, and each one's text is decoded through its own code page.
    const QJsonArray langs = Json(r).object()["languages"].toArray();
    ASSERT_EQ(langs.size(), 2);
    const QJsonObject en = langs[0].toObject();
    EXPECT_EQ(en["messages"].toArray(), (QJsonArray{"first", "second"}));
    const QJsonObject button = en["forms"].toArray()[0].toObject()["components"].toArray()[0].toObject();
    EXPECT_EQ(button, (QJsonObject{{"name", "Button1"}, {"className", "TButton"}, {"text", "Save"}, {"hint", "Write all"}}));
    const QJsonObject ru = langs[1].toObject();
    EXPECT_EQ(ru["charset"], 204);
    EXPECT_EQ(ru["deviceCodePage"], 1);
    // The caption written with 101 bytes comes back 100 characters long, the cut the text report
    // names.
    EXPECT_EQ(ru["forms"].toArray()[0].toObject()["caption"].toString().size(), 100);
    EXPECT_EQ(ru["forms"].toArray()[0].toObject()["components"].toArray()[0].toObject()["text"].toString(),
              QString::fromUtf8("Сохранить"));
}

TEST(LangCommand, BadLineIsRefusedWithTheLoadersMessage)
{
    Scratch s;
    const ToolRun r = RunToolWith({"lang", s.write("comps.txt", "%English\t0\t0\r\n$a\r\n%Deutsch\t0\r\n")});
    EXPECT_EQ(r.code, ExitRefused);
    EXPECT_TRUE(r.err.startsWith("comps.txt, line 3: a language line needs a name, a charset and a code page")) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
    const ToolRun missing = RunToolWith({"lang", s.path("none.txt")});
    EXPECT_EQ(missing.code, ExitRefused);
    EXPECT_TRUE(missing.err.startsWith("none.txt was not found. Looked in: " + QDir::toNativeSeparators(s.dir.path()))) << missing.err.toStdString();
}

// ---- template ----

QJsonObject TemplateJson()
{
    // Both maps have 128 entries, with only the first nine filled: FN12, FN19 and FN01 to FN07 set
    // to 1 to 9. The single record is 63 bytes written as 126 hexadecimal digits.
    QJsonArray fn, value;
    for (int i = 0; i < 128; ++i) {
        fn.append(0);
        value.append(0);
    }
    const int fns[] = {0x12, 0x19, 1, 2, 3, 4, 5, 6, 7};
    for (int i = 0; i < 9; ++i) {
        fn[i] = fns[i];
        value[i] = i + 1;
    }
    const QString record = "83" + QString("00").repeated(62);
    return QJsonObject{{"version", 4}, {"recordSize", 63}, {"records", QJsonArray{record}}, {"fn", fn}, {"value", value}};
}

TEST(TemplateCommand, EncodeThenDecodeKeepsRecordsAndMap)
{
    Scratch s;
    const QString json = s.write("t.json", QJsonDocument(TemplateJson()).toJson());
    const QString tpl = s.path("t.tpl");
    ASSERT_EQ(RunToolWith({"template", "encode", json, tpl, "--pass-phrase", "Bench12Phras"}).code, ExitOk);
    const ToolRun r = RunToolWith({"template", "decode", tpl, "--json", "--pass-phrase", "Bench12Phras"});
    ASSERT_EQ(r.code, ExitOk) << r.err.toStdString();
    const QJsonObject d = Json(r).object();
    EXPECT_EQ(d["version"], 4);
    EXPECT_EQ(d["recordCount"], 1);
    EXPECT_EQ(d["recordSize"], 63);
    // The map follows the 16-byte header and the one 63-byte record: 16 + 63 = 79.
    EXPECT_EQ(d["mapOffset"], 16 + 63);
    EXPECT_EQ(d["mapCount"], 128);
    EXPECT_EQ(d["records"], TemplateJson()["records"]);
    QJsonArray fn = TemplateJson()["fn"].toArray();
    fn[6] = fn[7] = fn[8] = 255; // functions 5 to 7 never travel in a template
    // The values at those three places still come back as 7, 8 and 9.
    EXPECT_EQ(d["fn"], fn);
    EXPECT_EQ(d["value"], TemplateJson()["value"]);

    const ToolRun text = RunToolWith({"template", "decode", tpl, "--pass-phrase", "Bench12Phras"});
    // The text form prints each function number in two hexadecimal digits with its value, in map
    // order.
    EXPECT_TRUE(text.out.contains("FN12 = 1\nFN19 = 2\nFN01 = 3\n"));
    EXPECT_TRUE(text.out.contains("Carries the PIN"));
}

TEST(TemplateCommand, PassPhraseComesFromTheSetting)
{
    Scratch s;
    // This points the data folder at this test's scratch, so the setting written here is the only
    // one the tool finds.
    qputenv("XDG_DATA_HOME", s.path("data").toUtf8());
    QDir().mkpath(GetDataFolder());
    ASSERT_TRUE(WriteSetting("Settings", "TemplatePassPhrase", "Site00Phrase"));
    const QString json = s.write("t.json", QJsonDocument(TemplateJson()).toJson());
    // Encoding without --pass-phrase takes the setting's phrase. Decoding then works with that
    // phrase or with none, and is refused with any other.
    ASSERT_EQ(RunToolWith({"template", "encode", json, s.path("t.tpl")}).code, ExitOk);
    EXPECT_EQ(RunToolWith({"template", "decode", s.path("t.tpl"), "--pass-phrase", "Site00Phrase"}).code, ExitOk);
    EXPECT_EQ(RunToolWith({"template", "decode", s.path("t.tpl")}).code, ExitOk);
    EXPECT_EQ(RunToolWith({"template", "decode", s.path("t.tpl"), "--pass-phrase", "QX3VmarbLodu"}).code, ExitRefused);
    qunsetenv("XDG_DATA_HOME");
}

TEST(TemplateCommand, DecodeNamesTheCheckThatFailed)
{
    LoadToolMessages();
    // The plain header holds the version in byte 0, the record count in byte 1, the record size 63
    // in byte 2, the map offset in byte 3 and the map count 128 in byte 5; all other bytes stay
    // zero.
    auto header = [](int version, int records, int mapOffset) {
        QByteArray h(16, '\0');
        h[0] = char(version);
        h[1] = char(records);
        h[2] = char(63);
        h[3] = char(mapOffset);
        h[5] = char(128);
        return h;
    };
    // Each plain file fails one check. Ten bytes cannot hold the header, and two 63-byte records
    // get only 63 bytes. Two hundred bytes after the header are too few for the map, and a version
    // 3 header is refused with its own message.
    const struct {
        const char *name;
        QByteArray plain;
        QString message;
    } cases[] = {
        {"shorter than the header", QByteArray(10, '\4'), ToolMessage(55) + " (1)"},
        {"shorter than its records", header(4, 2, 16 + 126) + QByteArray(63, '\0'), ToolMessage(55) + " (2)"},
        {"shorter than the map", header(4, 0, 16) + QByteArray(200, '\0'), ToolMessage(55) + " (6)"},
        {"version 3", header(3, 0, 16) + QByteArray(256, '\0'), ToolMessage(63)},
    };
    Scratch s;
    for (const auto &c : cases) {
        // The plain bytes are RC4-encrypted under TemplateKey of the pass phrase, so decode gets
        // past decryption and reaches the structural checks.
        const QString file = s.write("x.tpl", Rc4(TemplateKey("QX3VmarbLodu"), c.plain));
        const ToolRun r = RunToolWith({"template", "decode", file, "--pass-phrase", "QX3VmarbLodu"});
        EXPECT_EQ(r.code, ExitRefused) << c.name;
        // The refusal comes first; a hint at another pass phrase may follow it.
        EXPECT_TRUE(r.err.startsWith(c.message + '\n')) << c.name << ": " << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << c.name;
    }
}

TEST(TemplateCommand, EncodeRefusesJsonThatIsNoTemplate)
{
    // These are copies of a valid template, each broken in one place: a map of three entries, a
    // value of 256 and a record of two bytes.
    QJsonObject shortMap = TemplateJson();
    shortMap["fn"] = QJsonArray{1, 2, 3};
    QJsonObject bigValue = TemplateJson();
    QJsonArray values = bigValue["value"].toArray();
    values[3] = 256;
    bigValue["value"] = values;
    QJsonObject oddRecord = TemplateJson();
    oddRecord["records"] = QJsonArray{"8300"};
    const struct {
        const char *name;
        QByteArray json;
        const char *message;
    } cases[] = {
        {"not JSON", "{\"version\": 4,", "offset"},
        {"map of three", QJsonDocument(shortMap).toJson(), "\"fn\" must be a list of 128 numbers"},
        {"value above a byte", QJsonDocument(bigValue).toJson(), "\"value\" entry 3 must be a number from 0 to 255"},
        {"record of two bytes", QJsonDocument(oddRecord).toJson(), "record 0 must be 63 bytes in hexadecimal"},
    };
    Scratch s;
    for (const auto &c : cases) {
        const QString out = s.path("out.tpl");
        const ToolRun r = RunToolWith({"template", "encode", s.write("t.json", c.json), out});
        EXPECT_EQ(r.code, ExitRefused) << c.name;
        EXPECT_TRUE(r.err.contains(c.message)) << c.name << ": " << r.err.toStdString();
        // A refused encode leaves no output file behind.
        EXPECT_FALSE(QFile::exists(out)) << c.name;
    }
}

// ---- trace ----

TEST(TraceCommand, PrintsTheTraceLogWithDecodingsOnTheLinesAfter)
{
    // Lines starting with > were sent and lines with < were received, with \x escapes for raw
    // bytes. The expected output shows that the blank input line prints nothing and that the
    // escaped CR LF in the +CMGR reply appears as one space.
    const QByteArray input = ">AT+CMGS=20\r\n"
                             "<> \n"
                             ">\\x00\\x11\\x00\\x0B\\x91\\x73\\x15\\x14\\x32\\x54\\xF6\\x00\\x00\\xAA\\x05\\xE8\\x32\\x9B\\xFD\\x06\n"
                             ">\\x00\\x11\\x00\\x0B\\x91\\x73\\x15\\x14\\x32\\x54\\xF6\\x00\\x00\\xAA\\x05\\xE8\\x32\\x9B\\xFD\\x06\n"
                             "\n"
                             "<+CMGR: 0,,24\\x0D\\x0A07919730071111F1040B917315143254F60000\n";
    const ToolRun r = RunToolWith({"trace"}, input);
    ASSERT_EQ(r.code, ExitOk) << r.err.toStdString();
    const QStringList lines = r.out.split('\n');
    ASSERT_GE(lines.size(), 8);
    EXPECT_EQ(lines[0], " >> AT+CMGS=20");
    EXPECT_EQ(lines[1], " << > ");
    EXPECT_TRUE(lines[2].startsWith(" >> .\x11.")); // zero bytes shown as "."
    // A decoding goes on tab-indented lines directly after the line it belongs to.
    EXPECT_EQ(lines[3], "\tP.NR=+37514123456  DCS=0  DLEN=5");
    EXPECT_EQ(lines[4], "\tD=hello");
    EXPECT_TRUE(lines[5].startsWith(" >> .\x11.")); // the same PDU again is not decoded again
    EXPECT_EQ(lines[6], " << +CMGR: 0,,24 07919730071111F1040B917315143254F60000");
    EXPECT_EQ(lines[7], "\tS.NR=+37514123456  F.OC=04");
}

TEST(TraceCommand, LineWithoutDirectionIsRefusedAfterTheGoodOnes)
{
    const ToolRun r = RunToolWith({"trace"}, ">AT\nOK\n>AT+X\n");
    EXPECT_EQ(r.code, ExitRefused);
    EXPECT_EQ(r.out, " >> AT\n");
    EXPECT_TRUE(r.err.startsWith("Line 2: "));
}

} // namespace
