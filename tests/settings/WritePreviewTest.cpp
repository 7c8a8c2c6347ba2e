// The change list before "Save" and the comparison of the reading after it.
#include "DescriptionFixture.h"
#include "LanguageEngine.h"
#include "MessageNumbers.h"
#include "ReadBackCheck.h"
#include "WritePreview.h"

#include <gtest/gtest.h>

namespace {

using Entries = std::vector<std::pair<int, int>>;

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
    TParameterTrees trees;
    ScriptedDialogs dialogs;

    void SetUp() override
    {
        LanguageFileError error;
        ASSERT_TRUE(LanguageEngine::LoadLanguageFile(RZ4M_SOURCE_DIR "/data/comps.txt", &error)) << error.Text().toStdString();
        ASSERT_EQ(WideMess(FlagOnMessage), "on");
        LoadLines(trees, dialogs, SmallDescription());
        ASSERT_TRUE(dialogs.messages.isEmpty());
    }
    void TearDown() override { LanguageEngine::Reset(); }
};

TEST_F(WritePreviewTest, ListsExactlyWhatTheWriteChangesAsTheTreesShowIt)
{
    const Entries module{{0x20, 1}, {0x22, 30}, {0x26, 10}, {0x30, 0x01}, {0x32, 0x02}, {0x40, 7}, {0x57, 4}, {0x05, 1}};
    const QString on = WideMess(FlagOnMessage), off = WideMess(FlagOffMessage);
    const QString missing = WideMess(NotInModuleMessage);
    const struct {
        const char *name;
        Entries after;
        bool pin;
        std::optional<WritePreview::CarChange> car;
        QList<SettingRow> rows;
    } cases[] = {
        {"NoChange", module, false, {}, {}},
        {"ListItem", {{0x20, 3}, {0x22, 30}}, false, {}, {{"FN20", "Mode", "1 - A", "3 - C"}}},
        {"ValueWithStep", {{0x26, 13}}, false, {}, {{"FN26", "Siren", "5 s", "6.5 s"}}},
        {"ValueKeptByAnOption", {{0x22, 45}}, false, {}, {{"FN22", "Rearm: Delay", "30 s", "45 s"}}},
        {"OnlyTheFlagThatTurns", {{0x30, 0x05}}, false, {}, {{"FN30", "Trunk", off, on}}},
        {"TwoFlagsTurn", {{0x30, 0x04}}, false, {}, {{"FN30", "Doors", on, off}, {"FN30", "Trunk", off, on}}},
        {"BitsNoFlagShows", {{0x30, 0x81}}, false, {}, {{"FN30", "", "1", "129"}}},
        {"UndescribedInNumbers", {{0x40, 9}}, false, {}, {{"FN40", "", "7", "9"}}},
        {"Fn57AsTheCarPageNamesIt", {{0x57, 1}}, false, {}, {{"FN57", "", WideMess(89) + "4", WideMess(88)}}},
        {"FunctionTheModuleLacks", {{0x21, 2}}, false, {}, {{"FN21", "Rearm", missing, "2 - Delay"}}},
        {"NeverWrittenFunctionsLeftOut", {{0x05, 9}, {0x0F, 3}, {0xFF, 1}}, false, {}, {}},
        {"LaterEntryWins", {{0x20, 3}, {0x20, 1}}, false, {}, {}},
        {"PinWithoutDigits", module, true, {}, {{"", WideMess(PinChangesMessage), "", ""}}},
        {"CarProgram", module, false, WritePreview::CarChange{"12/4", "Auto"},
         {{"", WideMess(CarProgramMessage), "12/4", "Auto"}}},
    };
    for (const auto &c : cases) {
        const WritePreview preview(trees, MapOf(module), MapOf(c.after), c.pin, c.car);
        EXPECT_EQ(preview.Changes, c.rows) << c.name << ": " << preview.Text().toStdString();
        EXPECT_EQ(preview.NothingChanges(), c.rows.isEmpty()) << c.name;
    }
}

TEST_F(WritePreviewTest, TextSaysNothingChangedOrListsTheRows)
{
    const TFnMap module = MapOf({{0x20, 1}});
    EXPECT_EQ(WritePreview(trees, module, module, false).Text(), WideMess(NothingChangedMessage) + "\n");
    const QString text = WritePreview(trees, module, MapOf({{0x20, 2}}), true).Text();
    EXPECT_EQ(text, WideMess(WritePreviewTextMessage) + "\n  FN20 Mode: 1 - A -> 2 - B\n  " +
                        WideMess(PinChangesMessage) + "\n");
}

TEST(ReadBackCheck, ComparesWhatWasWrittenWithTheReading)
{
    const std::array<uint8_t, 4> pin{1, 2, 3, 4};
    const struct {
        const char *name;
        Entries written;
        std::optional<std::array<uint8_t, 4>> pin;
        bool endMark;
        Entries reading;
        int compared;
        QList<ReadBackCheck::Difference> differences;
    } cases[] = {
        {"AllHeld", {{0x12, 3}, {0x20, 5}}, {}, false, {{0x20, 5}, {0x12, 3}}, 2, {}},
        {"KeptOldValue", {{0x12, 3}, {0x20, 5}}, {}, false, {{0x12, 3}, {0x20, 4}}, 2, {{0x20, false, 5, 4}}},
        {"NotInTheModule", {{0x57, 66}}, {}, false, {{0x12, 3}}, 1, {{0x57, false, 66, std::nullopt}}},
        {"EndMarkHoldsOne", {{0x11, 0}}, {}, true, {{0x11, 1}}, 1, {}},
        {"NoEndMarkThroughTheBase", {{0x11, 0}}, {}, false, {{0x11, 1}}, 1, {{0x11, false, 0, 1}}},
        {"LaterEntryWins", {{0x12, 3}, {0x12, 4}}, {}, false, {{0x12, 4}}, 1, {}},
        {"BelowTheMapRangeNotCompared", {{0x05, 3}, {0x12, 4}}, {}, false, {{0x05, 9}, {0x12, 4}}, 1, {}},
        {"PinHeld", {{0x12, 4}}, pin, false, {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {0x12, 4}}, 2, {}},
        {"PinNotTaken", {{0x12, 4}}, pin, false, {{1, 1}, {2, 2}, {3, 3}, {4, 9}, {0x12, 4}}, 2,
         {{0, true, 0, std::nullopt}}},
        {"PinNotWrittenNotCompared", {{0x12, 4}}, {}, false, {{1, 9}, {0x12, 4}}, 1, {}},
    };
    for (const auto &c : cases) {
        WrittenSettings written;
        written.Map = MapOf(c.written);
        written.Pin = c.pin;
        written.EndMark = c.endMark;
        const ReadBackCheck check(written, MapOf(c.reading));
        EXPECT_EQ(check.Compared, c.compared) << c.name;
        EXPECT_EQ(check.Differences, c.differences) << c.name;
        EXPECT_EQ(check.Passed(), c.differences.isEmpty()) << c.name;
    }
}

} // namespace
