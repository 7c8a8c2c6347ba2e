// Read-out, write-all and defaults against the virtual module.
#include "LanguageEngine.h"
#include "MessageNumbers.h"
#include "SimulatedModuleFixture.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <set>

namespace {

std::vector<int> FirstBytes(const std::vector<BusCommand> &commands, int count = 1)
{
    std::vector<int> out;
    for (const BusCommand &c : commands)
        out.push_back(count == 1 ? c.bytes[0] : c.bytes[0] * 256 + c.bytes[1]);
    return out;
}

using SettingsReadOut = SimulatedModuleFixture;

TEST_F(SettingsReadOut, AsksForEveryChunkValueAndPageInOrder)
{
    ASSERT_TRUE(ReadAll());
    // The sequence asked for FN57 chunk 0; the ticks ask for chunks 0, 1, 2 (total 13).
    EXPECT_EQ(flows->ReadOut.WriteProgChunkCount(), 3);
    EXPECT_EQ(FirstBytes(BusCommands(0x3B)), (std::vector<int>{0, 0, 1, 2}));
    // Program count 9: three pages, asked for by their first program.
    EXPECT_EQ(flows->ReadOut.ProgramPageCount(), 3);
    EXPECT_EQ(FirstBytes(BusCommands(0x3D), 2), (std::vector<int>{0, 4, 8}));
    // Every map function once per entry, in map order (0x22 stands twice).
    std::vector<int> asked = FirstBytes(BusCommands(0x38));
    const std::vector<uint8_t> list = ShortFunctionList();
    const std::vector<int> expected(list.begin(), list.end());
    EXPECT_EQ(asked, expected);

    // One reply set both entries of 0x22.
    int entries22 = 0;
    for (const TFnMapEntry &e : trees.FnMap().Entries)
        if (e.Fn == 0x22) {
            ++entries22;
            EXPECT_EQ(e.Value, 7);
        }
    EXPECT_EQ(entries22, 2);
    EXPECT_FALSE(flows->ReadOut.ReadOutActive());
    EXPECT_FALSE(flows->ReadOut.ReadOutFailed());
}

// The progress box says how far a reading and a write are: pages of the lists, then each
// function by its number and place, up to the last of all.
TEST_F(SettingsReadOut, ProgressCountsPagesAndFunctions)
{
    QStringList reading, writing;
    QObject::connect(&flows->ReadOut, &TReadOut::progressShown, [&](const QString &t) { reading << t; });
    QObject::connect(&flows->Writer, &TWriteAll::progressShown, [&](const QString &t) { writing << t; });
    ASSERT_TRUE(ReadAll());
    const QString pages = WideMess(ReadingPageMessage);
    EXPECT_TRUE(reading.contains(pages.arg(1).arg(16))) << reading.join(" | ").toStdString();
    const std::vector<uint8_t> list = ShortFunctionList();
    const int count = int(list.size());
    EXPECT_TRUE(reading.contains(WideMess(SettingCountMessage).arg(QString::asprintf("FN%02X", list.front())).arg(1).arg(count)))
        << reading.join(" | ").toStdString();
    EXPECT_TRUE(reading.contains(WideMess(SettingCountMessage).arg(QString::asprintf("FN%02X", list.back())).arg(count).arg(count)));
    EXPECT_EQ(reading.last(), pages.arg(3).arg(3)); // the last program page

    settingsWindow.startReading = [] {};
    flows->Writer.WriteAll(false);
    ASSERT_FALSE(writing.isEmpty());
    EXPECT_EQ(writing.size(), flows->Writer.SettingsToWrite);
    EXPECT_TRUE(writing.first().endsWith(QStringLiteral("1 of %1").arg(flows->Writer.SettingsToWrite)));
    EXPECT_TRUE(writing.last().endsWith(QStringLiteral("%1 of %1").arg(flows->Writer.SettingsToWrite)));
}

// The whole direct reading, request by request, is the same whether the module answers at once
// or 30 ms later: the end of the batch (0x41) follows the program count's reply before any
// request of the read-out.
class ReadingWireOrder : public SimulatedModuleFixture, public ::testing::WithParamInterface<int> {};

TEST_P(ReadingWireOrder, FollowsTheReadSequenceWhateverTheAnswerTime)
{
    module->Faults().ReplyDelayMs = GetParam();
    ASSERT_TRUE(ReadAll());
    QStringList sent;
    for (const QByteArray &r : module->Received()) {
        const auto hex = [](int b) { return QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper(); };
        if (uint8_t(r[1]) == 0x20)
            sent << hex(uint8_t(r[3]));
        else
            sent << hex(uint8_t(r[3])) + ":" + hex(uint8_t(r[3]) == 0x3D ? uint8_t(r[5]) : uint8_t(r[4]));
    }
    QStringList expected;
    for (int page = 0; page < 16; ++page)
        expected << QStringLiteral("39:%1").arg(page, 2, 16, QLatin1Char('0')).toUpper();
    expected << "3B:00" << "3C:00" << "41";            // the read sequence and its end
    expected << "3B:00" << "3B:01" << "3B:02";         // FN57 total 13: three chunks
    for (uint8_t fn : ShortFunctionList())
        expected << QStringLiteral("38:%1").arg(fn, 2, 16, QLatin1Char('0')).toUpper();
    expected << "3D:00" << "3D:04" << "3D:08";         // nine programs
    EXPECT_EQ(sent, expected);
}

INSTANTIATE_TEST_SUITE_P(AnswerDelayMs, ReadingWireOrder, ::testing::Values(0, 30));

// Each answer waits the 10 ms tick before the next request; the reading's last answer ends it
// at once, with no tick left to pace anything.
TEST_F(SettingsReadOut, TheLastAnswerEndsTheReadingWithoutATick)
{
    auto *tick = flows->ReadOut.findChild<QTimer *>(QStringLiteral("NuskTimer"));
    ASSERT_NE(tick, nullptr);
    std::vector<int> intervals; // the tick as each answer of the read-out leaves it
    QObject::connect(&flows->ReadOut, &TReadOut::diagnosticLine, [&](const QString &line) {
        // The program count's line comes before its tick starts.
        if ((line == QLatin1String("NT - OnFNanNN") || line == QLatin1String("NT - OnReadProg")) && tick->isActive())
            intervals.push_back(tick->interval());
    });
    ASSERT_TRUE(ReadAll());
    ASSERT_GE(intervals.size(), 2u);
    EXPECT_EQ(intervals.back(), 0);
    EXPECT_TRUE(std::all_of(intervals.begin(), intervals.end() - 1, [](int ms) { return ms == 10; }));
    // The next reading paces its requests again.
    intervals.clear();
    ASSERT_TRUE(ReadAll());
    ASSERT_GE(intervals.size(), 2u);
    EXPECT_EQ(intervals.front(), 10);
}

TEST_F(SettingsReadOut, TreesShowTheModulesValues)
{
    ASSERT_TRUE(ReadAll());
    ParamNode *arming = FunctionNode(trees.VT(), 0x12); // value 3
    ASSERT_NE(arming, nullptr);
    EXPECT_TRUE(arming->child(2)->Checked);
    EXPECT_TRUE(arming->Expanded);
    ParamNode *siren = FunctionNode(trees.VT(), 0x24); // value parameter, 10 × 0.5
    EXPECT_EQ(trees.CellText(siren->child(0), 1), "5 s");
    EXPECT_TRUE(FlagNode(0x30, 0x02)->Checked); // FN30 = 6
    EXPECT_TRUE(FlagNode(0x30, 0x04)->Checked);
    EXPECT_FALSE(FlagNode(0x30, 0x01)->Checked);
    EXPECT_EQ(trees.Pin().text, "1234");
    EXPECT_TRUE(trees.LearnedValid());
    EXPECT_FALSE(FunctionNode(trees.VT(), 0x26)->Expanded); // not reported by this module
    ParamNode *locks = FunctionNode(trees.VST2(), 0x82);
    EXPECT_TRUE(locks->child(1)->Checked);
}

// Everything the trees, "Last events", the PIN field and the program list show after a reading
// comes from that module: reading module B after module A shows exactly what reading B alone
// shows, and the map holds nothing that B did not report.
TEST_F(SettingsReadOut, ASecondModuleShowsNothingOfTheFirst)
{
    QStringList programs; // "group/subgroup" of every pair the pages brought
    QObject::connect(&flows->ReadOut, &TReadOut::programListCleared, [&] { programs.clear(); });
    QObject::connect(&flows->ReadOut, &TReadOut::programPageRead, [&](const ByteVector &page) {
        for (size_t i = 0; i + 1 < page.size(); i += 2)
            if (page[i] != 0 && page[i] != 255)
                programs << QString("%1/%2").arg(page[i]).arg(page[i + 1]);
    });
    const auto shown = [&] {
        QStringList out;
        for (ParamTree *t : {&trees.VT(), &trees.VST2()})
            t->forEach([&](ParamNode *n) {
                out << QString("%1|%2|%3|%4").arg(trees.CellText(n, 0), trees.CellText(n, 1), trees.CellText(n, 2))
                           .arg(n->Checked);
            });
        for (const QString &e : trees.LastEventTexts())
            out << e;
        out << trees.Pin().text << trees.LearnedText() << programs;
        return out;
    };
    // B: no PIN, no learned car, no last events, neither FN24 nor FN26, no programs.
    const auto moduleB = [&] {
        SetFunctionList({0x10, 0x12, 0x18, 0x19, 0x30, 0x82});
        module->Profile().Programs.clear();
    };
    moduleB();
    ASSERT_TRUE(ReadAll());
    const QStringList bAlone = shown();

    SetFunctionList(ShortFunctionList());
    module->Profile().Values[0x24] = 10;
    module->Profile().Values[0x71] = 3;
    module->Profile().Programs = {{12, 3}, {13, 1}};
    ASSERT_TRUE(ReadAll());
    ASSERT_EQ(programs.size(), 2);
    ASSERT_NE(shown(), bAlone);

    moduleB();
    ASSERT_TRUE(ReadAll());
    EXPECT_EQ(shown(), bAlone);
    const std::set<int> fnsOfB{0x10, 0x12, 0x18, 0x19, 0x30, 0x82};
    for (int i = 0; i < TFnMap::Size; ++i)
        EXPECT_TRUE(trees.FnMap()[i].Fn == 0 || fnsOfB.count(trees.FnMap()[i].Fn)) << i;
    // What a Save would write: only B's functions.
    trees.StoreTreesToMap();
    EXPECT_EQ(trees.FnMap().find(0x24), -1);
    EXPECT_EQ(trees.FnMap().find(0x71), -1);
}

TEST_F(SettingsReadOut, UnansweredRequestFailsTheReadOut)
{
    // Once the function list is read, the module forgets FN24 and answers its request with an
    // error reply, which raises nothing: the request stays unanswered.
    QObject::connect(rz, &TRZ4M::OnRZ4MFNMemoryMap, [this](quint8 idx, const ByteVector &) {
        if (idx == 15)
            std::replace(module->Profile().FunctionList.begin(), module->Profile().FunctionList.end(),
                         quint8(0x24), quint8(0));
    });
    // The same path as 3000 ms, sooner; but only for the FN24 request, asked right after FN23's
    // reply: a short limit on the answered requests would fail a slow machine's read-out early.
    QObject::connect(rz, &TRZ4M::OnFNandNN, [this](quint8 fn, quint8) {
        if (fn == 0x23)
            flows->ReadOut.SetReplyTimeout(300);
    });
    StartReading();
    ASSERT_TRUE(WaitUntil([&] { return readOutsFinished > 0; }, 8000));
    EXPECT_FALSE(lastReadOutOk);
    EXPECT_TRUE(flows->ReadOut.ReadOutFailed());
    EXPECT_FALSE(flows->ReadOut.ReadOutActive());
    EXPECT_FALSE(flows->ReadOut.StepDue());
    // The values read before the silence stay in the map.
    EXPECT_EQ(trees.FnMap()[trees.FnMap().find(0x22)].Value, 7);
    EXPECT_EQ(BusCommands(0x38).back().bytes[0], 0x24);
}

// A module whose busy frames keep coming past the reply time-out is busy, not silent.
TEST_F(SettingsReadOut, AModuleBusyPastTheReplyTimeOutFailsAsBusy)
{
    QObject::connect(rz, &TRZ4M::OnRZ4MFNMemoryMap, [this](quint8 idx, const ByteVector &) {
        if (idx == 15) {
            // A request of the read-out, after the sequence's last two and its end mark.
            module->Faults().BusyAtRequest = module->RequestCount() + 6;
            module->Faults().BusyAtRequestMs = 7000;
        }
    });
    StartReading();
    ASSERT_TRUE(WaitUntil([&] { return readOutsFinished > 0; }, 12000));
    EXPECT_FALSE(lastReadOutOk);
    EXPECT_EQ(flows->ReadOut.Failure().what, LinkFailure::What::Busy);
}

TEST_F(SettingsReadOut, EmptyMapEndsWithoutValueRequests)
{
    // No reading ran: the module's messages at start-up marked one failed, which a read-out
    // started by hand must not take as its own.
    links->ResetReadingFlags();
    flows->ReadOut.StartReadOut();
    trees.FunctionListChunk(0, {0, 0, 0, 0xFF}, 8);
    module->ClearReceived();
    flows->ReadOut.ReadStepDue();
    EXPECT_FALSE(flows->ReadOut.ReadOutActive());
    EXPECT_TRUE(flows->ReadOut.ValuesPhase().done);
    EXPECT_TRUE(BusCommands().empty());
}

using SettingsWriteAll = SimulatedModuleFixture;

TEST_F(SettingsWriteAll, SendsTheMapsFunctionsThenTheEndMarkThenReadsAgain)
{
    ASSERT_TRUE(ReadAll());
    // Taken before the write: the reading it starts at its end may already have begun to
    // replace the map by the time WriteAll returns.
    std::vector<std::pair<int, int>> expected;
    for (const TFnMapEntry &e : trees.FnMap().Entries)
        if (e.Fn >= 0x10 && e.Fn != 0xFF)
            expected.push_back({e.Fn, e.Value});
    expected.push_back({0x11, 1});
    module->ClearReceived();
    const int readings = readingsStarted;
    flows->Writer.WriteAll(false);

    std::vector<std::pair<int, int>> sets;
    std::vector<int> codes;
    for (const BusCommand &c : BusCommands()) {
        codes.push_back(c.code);
        if (c.code == 0x14)
            sets.push_back({c.bytes[0], c.bytes[1]});
    }
    EXPECT_EQ(sets, expected);
    // The new reading goes on the wire only after the whole write, end mark included.
    const auto firstRead = std::find(codes.begin(), codes.end(), 0x39);
    ASSERT_NE(firstRead, codes.end());
    EXPECT_EQ(std::find(firstRead, codes.end(), 0x14), codes.end());
    EXPECT_TRUE(BusCommands(0x3A).empty()); // PIN unchanged: not sent
    EXPECT_EQ(readingsStarted, readings + 1);
    EXPECT_EQ(dialogs.progress, (QList<bool>{true, false}));
}

TEST_F(SettingsWriteAll, AutoWritesFn57FirstAndDefaultsWriteOnlyTheMarks)
{
    ASSERT_TRUE(ReadAll());
    settingsWindow.car.mode = CarChoice::Mode::Auto;
    int readings = 0;
    settingsWindow.startReading = [&] { ++readings; };
    module->ClearReceived();
    dialogs.messageAnswers = {Dialogs::Yes};
    flows->Writer.RestoreDefaults();
    std::vector<std::vector<int>> frames;
    for (const QByteArray &r : module->Received())
        if (uint8_t(r[1]) == 0x10)
            frames.push_back({uint8_t(r[2]), uint8_t(r[3]), uint8_t(r[4]), uint8_t(r[5])});
    EXPECT_EQ(frames, (std::vector<std::vector<int>>{{3, 0x14, 0x99, 1}, {63, 0x14, 0x57, 1}, {63, 0x14, 0x11, 1}}));
    EXPECT_EQ(module->FunctionValue(0x19), 0); // back to its default
    EXPECT_EQ(readings, 1);
}

TEST_F(SettingsWriteAll, SetDefaultIsIgnoredWhileReading)
{
    int pressedWhileReading = 0;
    QObject::connect(rz, &TRZ4M::OnRZ4MFNMemoryMap, [&](quint8 idx, const ByteVector &) {
        if (idx == 5 && rz->sequenceActive()) {
            ++pressedWhileReading;
            flows->Writer.RestoreDefaults();
        }
    });
    ASSERT_TRUE(ReadAll());
    EXPECT_EQ(pressedWhileReading, 1);
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_TRUE(BusCommands(0x14).empty());
}

// A module that falls silent or goes away in the middle of the map: the write stops at that
// value with a message that says which, sends no end mark and starts no reading. Silence is
// told within the watchdog (5 s); an unplug at once.
struct BrokenWriteCase {
    const char *name;
    void (*fault)(ModuleFaults &, int requestsSoFar);
    int firstLine;      // the message the box begins with; 0: the step it stopped at
    QString (*cause)(); // what happened there
    int minMs, maxMs;   // from the fault to the end of the write
};

void PrintTo(const BrokenWriteCase &c, std::ostream *os) { *os << c.name; }

class BrokenWrite : public SimulatedModuleFixture, public ::testing::WithParamInterface<BrokenWriteCase> {};

TEST_P(BrokenWrite, StopsAtTheFirstValueNotTaken)
{
    const BrokenWriteCase &c = GetParam();
    ASSERT_TRUE(ReadAll());
    int readings = 0;
    settingsWindow.startReading = [&] { ++readings; };
    module->ClearReceived();
    // The third value of the map is the first the module does not take.
    c.fault(module->Faults(), module->RequestCount() + 2);
    QElapsedTimer clock;
    QObject::connect(module, &VirtualModule::FaultStruck, [&] {
        if (!clock.isValid())
            clock.start();
    });
    flows->Writer.WriteAll(false);
    ASSERT_TRUE(clock.isValid());
    const qint64 took = clock.elapsed();
    EXPECT_GE(took, c.minMs);
    EXPECT_LT(took, c.maxMs);
    ASSERT_EQ(dialogs.messages.size(), 1);
    // Why it stopped first (the step and what happened there), then how far it got.
    const QString text = dialogs.messages[0].text;
    const QString stopped = WideMess(FailedStepMessage).arg(WideMess(StepWriteFnMessage), c.cause()).section(u'%', 0, 0);
    EXPECT_TRUE(text.startsWith(c.firstLine ? WideMess(c.firstLine) + u'\n' + stopped : stopped)) << text.toStdString();
    EXPECT_TRUE(text.contains(c.cause() + QStringLiteral(".\n") + WideMess(WriteIncompleteMessage).arg(2).arg(flows->Writer.SettingsToWrite)))
        << text.toStdString();
    EXPECT_EQ(dialogs.messages[0].kind, Dialogs::Kind::Error);
    // Two values taken, the third sent and not taken, nothing after it: no end mark either.
    const auto sets = BusCommands(0x14);
    EXPECT_LE(sets.size(), 3u);
    for (const BusCommand &set : sets)
        EXPECT_NE(set.bytes[0], 0x11);
    EXPECT_EQ(readings, 0);
    EXPECT_EQ(dialogs.progress, (QList<bool>{true, false}));
}

INSTANTIATE_TEST_SUITE_P(
    Settings, BrokenWrite,
    ::testing::Values(
        BrokenWriteCase{"Silent", [](ModuleFaults &f, int n) { f.SilentAfterRequests = n; }, 0,
                        [] { return WideMess(CauseSilentMessage).arg(5); }, 4500, 6000},
        // Its busy frames are no answer: the write waits the 5 s watchdog, not the spell's 7 s.
        BrokenWriteCase{"BusyPastTheWatchdog",
                        [](ModuleFaults &f, int n) {
                            f.BusyAtRequest = n + 1;
                            f.BusyAtRequestMs = 7000;
                        },
                        0, [] { return WideMess(CauseBusyMessage).arg(5); }, 4500, 6000},
        BrokenWriteCase{"Unplugged", [](ModuleFaults &f, int n) { f.UnplugAfterRequests = n; },
                        ModuleDisconnectedMessage, [] { return WideMess(CauseDisconnectedMessage); }, 0, 1000}),
    [](const auto &info) { return std::string(info.param.name); });

// The sends pump events: a function list that arrives meanwhile (here: the map wiped) must not
// change what this write sends.
TEST_F(SettingsWriteAll, AMapReplacedDuringTheWriteLeavesTheWriteAsItBegan)
{
    ASSERT_TRUE(ReadAll());
    std::vector<int> expected;
    for (const TFnMapEntry &e : trees.FnMap().Entries)
        if (e.Fn >= 0x10 && e.Fn != 0xFF)
            expected.push_back(e.Fn);
    expected.push_back(0x11);
    settingsWindow.startReading = [] {};
    module->ClearReceived();
    QTimer::singleShot(0, [this] { trees.ApplyMap({}); });
    flows->Writer.WriteAll(false);
    std::vector<int> sent;
    for (const BusCommand &c : BusCommands(0x14))
        sent.push_back(c.bytes[0]);
    EXPECT_EQ(sent, expected);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

struct PinCase {
    const char *name;
    const char *typed;
    std::deque<int> answers;
    std::vector<int> sent; // empty: no SetPIN
    int messages;
};

void PrintTo(const PinCase &c, std::ostream *os) { *os << c.name; }

class Pin : public SimulatedModuleFixture, public ::testing::WithParamInterface<PinCase> {};

TEST_P(Pin, Rules)
{
    const PinCase &c = GetParam();
    ASSERT_TRUE(ReadAll());
    module->ClearReceived();
    trees.SetPinText(c.typed);
    dialogs.messageAnswers = c.answers;
    flows->Writer.WriteAll(false);
    const auto pins = BusCommands(0x3A);
    if (c.sent.empty()) {
        EXPECT_TRUE(pins.empty());
    } else {
        ASSERT_EQ(pins.size(), 1u);
        EXPECT_EQ(std::vector<int>(pins[0].bytes.begin(), pins[0].bytes.begin() + 4), c.sent);
        EXPECT_EQ(module->FunctionValue(1), c.sent[0]);
    }
    EXPECT_EQ(dialogs.messages.size(), c.messages);
    EXPECT_FALSE(BusCommands(0x14).empty()); // the settings are written in every case
}

INSTANTIATE_TEST_SUITE_P(Settings, Pin,
                         ::testing::Values(PinCase{"Unchanged", "1234", {}, {}, 0},
                                           PinCase{"InvalidZeroDigit", "1203", {}, {}, 1},
                                           PinCase{"TooShort", "12", {}, {}, 1},
                                           PinCase{"ChangedAndConfirmed", "5678", {Dialogs::Yes}, {5, 6, 7, 8}, 1},
                                           PinCase{"ChangedNotConfirmed", "5678", {Dialogs::No}, {}, 1}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
