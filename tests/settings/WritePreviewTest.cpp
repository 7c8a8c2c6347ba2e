// The change list before "Save" and the comparison of the reading after it.
#include "DescriptionFixture.h"
#include "LanguageEngine.h"
#include "MessageNumbers.h"
#include "ReadBackCheck.h"
#include "WritePlan.h"
#include "WritePreview.h"

#include <functional>

#include <gtest/gtest.h>

namespace {

using Entries = std::vector<std::pair<int, int>>;

// Builds a map keyed by position 0, 1, 2 and so on, not by function number, with each pair
// narrowed to uint8_t. Every entry stays in its order, so a function listed twice appears twice,
// which the LaterEntryWins cases depend on.
TFnMap MapOf(const Entries &entries)
{
    TFnMap map;
    int i = 0;
    for (auto [fn, v] : entries)
        map[i++] = {uint8_t(fn), uint8_t(v)};
    return map;
}

// The trees of SmallDescription: list functions FN20, FN21 (its options keep values in FN22 and
// FN23), value function FN26 with step 0.5, flags of FN30.
class WritePreviewTest : public ::testing::Test {
protected:
    // Filled by SetUp from SmallDescription; dialogs collects the messages the loading raises, and
    // SetUp requires there to be none.
    TParameterTrees trees;
    ScriptedDialogs dialogs;

    void SetUp() override
    {
        LanguageFileError error;
        // The language file has to load before any WideMess call below; the next check confirms
        // that the flag-on text reads "on".
        ASSERT_TRUE(LanguageEngine::LoadLanguageFile(RZ4M_SOURCE_DIR "/data/comps.txt", &error)) << error.Text().toStdString();
        ASSERT_EQ(WideMess(FlagOnMessage), "on");
        LoadLines(trees, dialogs, SmallDescription());
        ASSERT_TRUE(dialogs.messages.isEmpty());
    }
    // Resets the engine that SetUp loaded, so each test starts from the same state.
    void TearDown() override { LanguageEngine::Reset(); }
};

// reading stands for what the module last reported and map for what the plan would send. Both go
// through MapOf, so entry order is kept.
WritePlan PlanOf(const Entries &reading, const Entries &sends)
{
    WritePlan plan;
    plan.reading = MapOf(reading);
    plan.map = MapOf(sends);
    return plan;
}

TEST_F(WritePreviewTest, ListsExactlyWhatTheWriteChangesAsTheTreesShowIt)
{
    // Every case compares against this one reading, and a case's after list becomes the plan's
    // map. A function of the reading that a case leaves out, such as FN32, yields no row.
    const Entries module{{0x20, 1}, {0x22, 30}, {0x26, 10}, {0x30, 0x01}, {0x32, 0x02}, {0x40, 7}, {0x57, 4}, {0x05, 1},
                         {0x06, 12}, {0x07, 4}, {0x11, 1}};
    // Flag rows show these texts rather than numbers. A function absent from the reading shows the
    // not-in-module text as its old value.
    const QString on = WideMess(FlagOnMessage), off = WideMess(FlagOffMessage);
    const QString missing = WideMess(NotInModuleMessage);
    const auto reset = [](WritePlan &p) { p.car = WritePlan::CarStep::Reset; };
    // Group 13 and subgroup 1 appear in the row as (13/1) after the car name. The old side shows
    // 12/4, taken from FN06 and FN07 of the reading.
    const auto setCar = [](WritePlan &p) {
        p.car = WritePlan::CarStep::SetCar;
        p.group = 13;
        p.subgroup = 1;
        p.carName = "Audi A4 2010";
    };
    // Each row reads function, caption, old text, new text. FN26 has step 0.5, so 10 becomes 5 s
    // and 13 becomes 6.5 s. FN30 going from 0x01 to 0x05 sets only bit 2, giving one row; going to
    // 0x04 clears bit 0 and sets bit 2, giving two rows. 0x81 adds bit 7, which no flag describes,
    // so the raw 1 and 129 show. 0x20 sent as 3 and then 1 ends at the module's 1, so nothing
    // shows.
    const struct {
        const char *name;
        Entries after;
        std::function<void(WritePlan &)> step;
        QList<SettingRow> rows;
    } cases[] = {
        {"NoChange", module, {}, {}},
        {"ListItem", {{0x20, 3}, {0x22, 30}}, {}, {{"FN20", "Mode", "1 - A", "3 - C"}}},
        {"ValueWithStep", {{0x26, 13}}, {}, {{"FN26", "Siren", "5 s", "6.5 s"}}},
        // Numbered as the tree shows it: under the function whose option keeps it.
        {"ValueKeptByAnOption", {{0x22, 45}}, {}, {{"FN21", "Rearm: Delay", "30 s", "45 s"}}},
        {"OnlyTheFlagThatTurns", {{0x30, 0x05}}, {}, {{"FN30", "Trunk", off, on}}},
        {"TwoFlagsTurn", {{0x30, 0x04}}, {}, {{"FN30", "Doors", on, off}, {"FN30", "Trunk", off, on}}},
        {"BitsNoFlagShows", {{0x30, 0x81}}, {}, {{"FN30", "", "1", "129"}}},
        {"UndescribedInNumbers", {{0x40, 9}}, {}, {{"FN40", "", "7", "9"}}},
        {"Fn57AsTheCarPageNamesIt", {{0x57, 1}}, {}, {{"FN57", "", WideMess(89) + "4", WideMess(88)}}},
        {"FunctionTheModuleLacks", {{0x21, 2}}, {}, {{"FN21", "Rearm", missing, "2 - Delay"}}},
        {"NeverWrittenFunctionsLeftOut", {{0x05, 9}, {0x0F, 3}, {0xFF, 1}}, {}, {}},
        {"LaterEntryWins", {{0x20, 3}, {0x20, 1}}, {}, {}},
        {"Pin", module, [](WritePlan &p) { p.pin = PinDigits{5, 6, 7, 8}; },
         {{"", WideMess(PinChangesMessage), "", ""}}},
        {"CarReset", module, reset, {{"", WideMess(CarForgetsMessage).arg("12/4"), "12/4", WideMess(CarAutoMessage)}}},
        {"CarSet", module, setCar, {{"", WideMess(CarProgramMessage), "12/4", "Audi A4 2010 (13/1)"}}},
        // The end mark of the last write: the map's value goes, and stays only where no end mark follows.
        {"EndMarkThroughTheBase", {{0x11, 0}}, {}, {{"FN11", "", "1", "0"}}},
        {"EndMarkFollows", {{0x11, 0}}, [](WritePlan &p) { p.endMarkFollows = true; }, {}},
    };
    // The plan is rebuilt from the same reading for every case, so a step applied by one case does
    // not leak into the next. NothingChanges must agree with an empty row list in every case,
    // including the PIN and car steps, which add rows without a function.
    for (const auto &c : cases) {
        WritePlan plan = PlanOf(module, c.after);
        if (c.step)
            c.step(plan);
        const WritePreview preview(trees, plan);
        EXPECT_EQ(preview.Changes, c.rows) << c.name << ": " << preview.Text().toStdString();
        EXPECT_EQ(preview.NothingChanges(), c.rows.isEmpty()) << c.name;
    }
}

TEST_F(WritePreviewTest, TextIsTitledWithWhereThePlanCameFrom)
{
    WritePlan plan = PlanOf({{0x20, 1}}, {{0x20, 1}});
    // With the map equal to the reading, the text is the default title and the nothing-changed
    // line, each ending in a newline.
    EXPECT_EQ(WritePreview(trees, plan).Text(), WideMess(WritePreviewTitleMessage) + "\n" + WideMess(NothingChangedMessage) + "\n");
    // From here FN20 goes from 1 to 2 and a PIN is set. The text lists one function row, indented
    // two spaces as "FN caption: old -> new", followed by the PIN line.
    plan.map = MapOf({{0x20, 2}});
    plan.pin = PinDigits{5, 6, 7, 8};
    plan.source = WritePlan::Source::Backup;
    // The time appears in the title as day.month.year hours:minutes.
    plan.sourceTime = QDateTime(QDate(2026, 12, 17), QTime(14, 2));
    EXPECT_EQ(WritePreview(trees, plan).Text(), WideMess(PlanBackupTitleMessage).arg("17.12.2026 14:02") + "\n" +
                                                    WideMess(WritePreviewTextMessage) + "\n  FN20 Mode: 1 - A -> 2 - B\n  " +
                                                    WideMess(PinChangesMessage) + "\n");
    plan.source = WritePlan::Source::Unwritten;
    // Unwritten and Template sources change only the title, so only Title is compared.
    EXPECT_EQ(WritePreview(trees, plan).Title, WideMess(PlanUnwrittenTitleMessage).arg("17.12.2026 14:02"));
    plan.source = WritePlan::Source::Template;
    // Only the file name, without its directory, goes into the template title.
    plan.sourceFile = "/some/where/winter.tpl";
    EXPECT_EQ(WritePreview(trees, plan).Title, WideMess(PlanTemplateTitleMessage).arg("winter.tpl"));
}

// The check compares the module's next reading with the plan: every function, kept or changed,
// the car step's effect and the PIN.
TEST(ReadBackCheck, ComparesTheReadingWithEveryFunctionOfThePlan)
{
    // Functions 1 to 4 hold the PIN digits, FN06 and FN07 the learned car (12/4), and FN11 the end
    // mark.
    const Entries before{{1, 1}, {2, 2}, {3, 3}, {4, 4}, {0x06, 12}, {0x07, 4}, {0x11, 0}, {0x12, 3}, {0x18, 2},
                         {0x20, 5}, {0x59, 1}};
    // Copies the reading and overwrites the value of each listed function it already has; a
    // function not in the reading is not added.
    const auto with = [&before](std::initializer_list<std::pair<int, int>> changes) {
        Entries e = before;
        for (auto [fn, v] : changes)
            for (auto &p : e)
                if (p.first == fn)
                    p.second = v;
        return e;
    };
    // FN20 is the one real change (5 to 6); the other four functions are sent with the values
    // already read.
    const Entries sends{{0x11, 0}, {0x12, 3}, {0x18, 2}, {0x20, 6}, {0x59, 1}};
    const auto none = [](WritePlan &) {};
    // Each Difference reads function, PIN flag, expected value, value read. The value read is
    // nullopt where the reading lacks the function, and for the PIN the function and the expected
    // value are 0. Compared is 8 for these sends, and 9 when 0x57, which the reading lacks, is
    // sent alone.
    const struct {
        const char *name;
        Entries sends;
        std::function<void(WritePlan &)> step;
        Entries after;
        int compared;
        QList<ReadBackCheck::Difference> differences;
    } cases[] = {
        {"AllHeld", sends, none, with({{0x20, 6}}), 8, {}},
        {"ChangedNotTaken", sends, none, before, 8, {{0x20, false, 6, 5}}},
        // Sent with the module's own value, yet the module lost it: a kept setting counts too.
        {"KeptSettingLost", sends, none, with({{0x20, 6}, {0x18, 0}}), 8, {{0x18, false, 2, 0}}},
        {"LearnedCarLostWithoutACarStep", sends, none, with({{0x20, 6}, {0x06, 255}, {0x07, 255}}), 8,
         {{0x06, false, 12, 255}, {0x07, false, 4, 255}}},
        {"CarResetForgetsTheCar",
         sends, [](WritePlan &p) { p.car = WritePlan::CarStep::Reset; },
         with({{0x20, 6}, {0x06, 255}, {0x07, 255}}), 8, {}},
        {"CarResetThatKeptTheCar", sends, [](WritePlan &p) { p.car = WritePlan::CarStep::Reset; }, with({{0x20, 6}}), 8,
         {{0x06, false, 255, 12}, {0x07, false, 255, 4}}},
        {"SetCarLearnsIt",
         sends,
         [](WritePlan &p) {
             // SetCar expects FN06 and FN07 to read back as the group and subgroup, 13 and 1.
             // After a Reset, 255 is expected in both.
             p.car = WritePlan::CarStep::SetCar;
             p.group = 13;
             p.subgroup = 1;
         },
         with({{0x20, 6}, {0x06, 13}, {0x07, 1}}), 8, {}},
        {"EndMarkHoldsOne", sends, [](WritePlan &p) { p.endMarkSent = true; }, with({{0x20, 6}, {0x11, 1}}), 8, {}},
        {"NoEndMarkThroughTheBase", sends, none, with({{0x20, 6}, {0x11, 1}}), 8, {{0x11, false, 0, 1}}},
        {"SentToAFunctionTheModuleLacks", {{0x57, 66}}, none, before, 9, {{0x57, false, 66, std::nullopt}}},
        {"PinHeld", sends, [](WritePlan &p) { p.pin = PinDigits{5, 6, 7, 8}; },
         with({{0x20, 6}, {1, 5}, {2, 6}, {3, 7}, {4, 8}}), 8, {}},
        {"PinNotTaken", sends, [](WritePlan &p) { p.pin = PinDigits{5, 6, 7, 8}; }, with({{0x20, 6}}), 8,
         {{0, true, 0, std::nullopt}}},
        {"KeptPinChanged", sends, none, with({{0x20, 6}, {4, 9}}), 8, {{0, true, 0, std::nullopt}}},
    };
    // A failing case is named in the message, and Passed must agree with an empty difference list.
    for (const auto &c : cases) {
        WritePlan plan = PlanOf(before, c.sends);
        c.step(plan);
        const ReadBackCheck check(plan, MapOf(c.after));
        EXPECT_EQ(check.Compared, c.compared) << c.name;
        EXPECT_EQ(check.Differences, c.differences) << c.name;
        EXPECT_EQ(check.Passed(), c.differences.isEmpty()) << c.name;
    }
    // A plan that restores the defaults is marked not checkable, even with an empty map.
    WritePlan defaults = PlanOf(before, {});
    defaults.restoresDefaults = true;
    EXPECT_FALSE(defaults.Checkable());
}

// One builder for every path: the PIN field decides at Save, a backup of another module keeps
// this module's PIN unless asked, a backup keeps the learned car, and a setting the trees cannot
// carry keeps the source's value.
TEST(WritePlanBuilder, DecidesPinCarAndValuesForEveryPath)
{
    // The PIN digits 1, 2, 3, 4 sit in the first four entries, which is why sourceMap[3] below is
    // FN04. FN06 and FN07 hold the car, and FN57 holds 4.
    const Entries module{{1, 1}, {2, 2}, {3, 3}, {4, 4}, {0x06, 12}, {0x07, 4}, {0x18, 2}, {0x24, 10}, {0x57, 4},
                         {0x82, 1}};
    using Source = WritePlan::Source;
    using Pin = WritePlan::PinStep;
    const struct {
        const char *name;
        std::function<void(PlanRequest &)> request;
        Pin pinStep;
        std::optional<PinDigits> pin;
        WritePlan::CarStep car;
        Entries values; // of the plan's map
    } cases[] = {
        {"UnchangedEdits", [](PlanRequest &) {}, Pin::Keep, {}, WritePlan::CarStep::Keep, {{0x18, 2}, {0x24, 10}, {0x57, 4}}},
        {"TypedPin", [](PlanRequest &r) { r.pinField.text = "5678"; }, Pin::Typed, PinDigits{5, 6, 7, 8}, WritePlan::CarStep::Keep, {}},
        {"PinTypedAfterATemplateCounts",
         [](PlanRequest &r) {
             r.source = Source::Template;
             r.pinField.text = "5678"; // the template's 1234 was in the field
         },
         Pin::Typed, PinDigits{5, 6, 7, 8}, WritePlan::CarStep::Keep, {}},
        {"TemplatePinInTheField",
         [](PlanRequest &r) {
             r.source = Source::Template;
             // sourceMap is indexed by position: entries 0 to 3 are FN01 to FN04. Here they are
             // set to 9, 8, 7, 6, the same digits the field holds, so the PIN counts as taken from
             // the file.
             for (int k = 0; k < 4; ++k)
                 r.sourceMap[k].Value = uint8_t(9 - k);
             r.pinField.text = "9876";
         },
         Pin::FromFile, PinDigits{9, 8, 7, 6}, WritePlan::CarStep::Keep, {}},
        {"InvalidPinField", [](PlanRequest &r) { r.pinField.text = "1203"; }, Pin::Invalid, {}, WritePlan::CarStep::Keep, {}},
        {"PinFieldOff", [](PlanRequest &r) { r.pinField.enabled = false; r.pinField.text = "5678"; }, Pin::Keep, {},
         WritePlan::CarStep::Keep, {}},
        {"OwnBackupPin",
         [](PlanRequest &r) {
             r.source = Source::Backup;
             r.sourceSerial = "RZ4M_1";
             // Position 3 is FN04, so the backup's PIN becomes 1, 2, 3, 5.
             r.sourceMap[3].Value = 5;
         },
         Pin::FromFile, PinDigits{1, 2, 3, 5}, WritePlan::CarStep::Keep, {}},
        {"OtherModulesBackupKeepsThisPin",
         [](PlanRequest &r) {
             r.source = Source::Backup;
             r.sourceSerial = "OTHER";
             // The source serial differs from this module's, so its PIN is not used unless
             // withOtherModulePin is set, as the next case does.
             r.sourceMap[3].Value = 9;
         },
         Pin::OtherModule, {}, WritePlan::CarStep::Keep, {}},
        {"OtherModulesPinWhenAsked",
         [](PlanRequest &r) {
             r.source = Source::Backup;
             r.sourceSerial = "OTHER";
             r.sourceMap[3].Value = 9;
             r.withOtherModulePin = true;
         },
         Pin::FromFile, PinDigits{1, 2, 3, 9}, WritePlan::CarStep::Keep, {}},
        {"BackupKeepsTheLearnedCar",
         [](PlanRequest &r) {
             r.source = Source::Unwritten;
             r.sourceSerial = "RZ4M_1";
             r.car.mode = CarChoice::Mode::Auto;
         },
         Pin::Keep, {}, WritePlan::CarStep::Keep, {{0x57, 4}, {0x82, 1}}},
        {"TemplateWithAutoResetsTheCar",
         [](PlanRequest &r) {
             r.source = Source::Template;
             // With Auto from a template, the car is reset and FN57 and FN82 take 1 and 2. The
             // unwritten backup above keeps the module's 4 and 1.
             r.car.mode = CarChoice::Mode::Auto;
         },
         Pin::Keep, {}, WritePlan::CarStep::Reset, {{0x57, 1}, {0x82, 2}}},
        {"EditOverTheSource",
         [](PlanRequest &r) { r.stored->SetMapValue(0x24, 12); },
         Pin::Keep, {}, WritePlan::CarStep::Keep, {{0x24, 12}}},
        // The trees give FN18 back as 0 (they cannot show it): unchanged since they were filled,
        // so the module's 2 stays.
        {"SettingTheTreesCannotCarry",
         [](PlanRequest &r) {
             r.stored->SetMapValue(0x18, 0);
             r.storedBaseline.SetMapValue(0x18, 0);
         },
         Pin::Keep, {}, WritePlan::CarStep::Keep, {{0x18, 2}}},
    };
    for (const auto &c : cases) {
        // Every case starts from the same request. Reading, source and baseline all equal the
        // module, and the PIN field is on and holds 1234, matching the reading's digits. The car
        // is left as it is, with FN57 at 4, and each case changes only what it names.
        PlanRequest r;
        r.serial = "RZ4M-1";
        r.reading = r.sourceMap = r.storedBaseline = MapOf(module);
        r.stored = r.reading;
        r.pinField.enabled = true;
        r.pinField.text = "1234";
        r.car.mode = CarChoice::Mode::Current;
        r.car.fn57 = 4;
        c.request(r);
        const WritePlan plan = BuildWritePlan(r);
        EXPECT_EQ(plan.pinStep, c.pinStep) << c.name;
        EXPECT_EQ(plan.pin, c.pin) << c.name;
        EXPECT_EQ(plan.car, c.car) << c.name;
        for (auto [fn, v] : c.values)
            EXPECT_EQ(plan.map[plan.map.find(uint8_t(fn))].Value, v) << c.name << " FN" << std::hex << fn;
    }
}

// "Write only the settings that change": what goes to the module is what differs from its
// reading, plus what a step before the map may have changed on it; the check expects the same
// whatever was sent.
TEST(QuickWrite, SendsWhatChangesAndWhatAStepBeforeTheMapTouched)
{
    const Entries module{{0x06, 12}, {0x07, 4}, {0x11, 1}, {0x24, 10}, {0x25, 6}, {0x57, 1}, {0x59, 1}};
    // OneChange sends only FN24, the one value that differs (10 to 12). With changedOnly false,
    // all three mapped functions go. FN30 goes because the reading lacks it. In LaterEntryWins,
    // FN24 ends at 10, the reading's value, so nothing goes.
    const struct {
        const char *name;
        Entries map;
        bool changedOnly;
        std::function<void(WritePlan &)> step;
        std::vector<int> sent;
    } cases[] = {
        {"NothingChanges", module, true, {}, {}},
        {"OneChange", {{0x11, 1}, {0x24, 12}, {0x25, 6}, {0x57, 1}}, true, {}, {0x24}},
        {"OptionOffSendsEverything", {{0x11, 1}, {0x24, 12}, {0x25, 6}}, false, {}, {0x11, 0x24, 0x25}},
        {"FunctionTheModuleLacks", {{0x24, 10}, {0x30, 3}}, true, {}, {0x30}},
        // FN57 := 1 before the map: the map's own FN57 goes again though the reading holds it.
        {"Fn57PreStep", {{0x24, 10}, {0x57, 1}}, true, [](WritePlan &p) { p.fn57PreStep = true; }, {0x57}},
        // A car reset sets 0x59 to 2 on the module: the map's value has to follow it.
        {"CarReset", {{0x24, 10}, {0x59, 1}}, true, [](WritePlan &p) { p.car = WritePlan::CarStep::Reset; }, {0x59}},
        // Of two entries of a function the later wins, in the check as in what is sent.
        {"LaterEntryWins", {{0x24, 12}, {0x25, 6}, {0x24, 10}}, true, {}, {}},
    };
    for (const auto &c : cases) {
        WritePlan plan = PlanOf(module, c.map);
        plan.changedOnly = c.changedOnly;
        if (c.step)
            c.step(plan);
        std::vector<int> sent;
        // Only the function numbers of what would be sent are collected, in the order SentValues
        // gives them.
        for (auto [fn, v] : SentValues(plan.MapToSend()))
            sent.push_back(fn);
        EXPECT_EQ(sent, c.sent) << c.name;
        // Expected is taken once, then again with changedOnly flipped. The two must be equal, so
        // the check expects the same values whichever subset was sent.
        const std::map<uint8_t, uint8_t> expected = plan.Expected();
        plan.changedOnly = !plan.changedOnly;
        EXPECT_EQ(plan.Expected(), expected) << c.name << ": the check does not depend on what was sent";
    }
}

} // namespace
