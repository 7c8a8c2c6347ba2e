/*
 * Tests how TParameterTrees moves settings between the function map and the VT tree built from
 * SmallDescription. The usual order is ApplyMap to set node states from map values, then edits or
 * setChecked on nodes, then StoreTreesToMap to write node states back, then reads of FnMap. Other
 * tests cover live flag states, the signals and fields fed by special functions, PIN rules, and
 * the chunked replies that fill the map before values are applied. Every test starts from trees
 * loaded in SetUp.
 */
#include "DescriptionFixture.h"
#include "LanguageEngine.h"

#include <gtest/gtest.h>

namespace {

// The trees of SmallDescription (DescriptionFixture.h).
class SettingsMapTrees : public ::testing::Test {
protected:
    TParameterTrees trees;
    ScriptedDialogs dialogs;

    // Loading must raise no dialog message, or every test would run on a partly built tree.
    void SetUp() override
    {
        LoadLines(trees, dialogs, SmallDescription());
        ASSERT_TRUE(dialogs.messages.isEmpty());
    }

    // Follows child indices from the root: {0, 1, 2} is child 2 of child 1 of child 0, and an
    // empty path gives the root.
    ParamNode *node(ParamTree &t, std::initializer_list<int> path)
    {
        ParamNode *n = t.root();
        for (int i : path)
            n = n->child(i);
        return n;
    }
    ParamNode *vt(std::initializer_list<int> path) { return node(trees.VT(), path); }

    // find gives -1 for a function absent from the map (see FunctionsOutsideTheMapAreLeftAlone),
    // so call this only for functions the map holds.
    int mapValue(int fn) const { return trees.FnMap()[trees.FnMap().find(uint8_t(fn))].Value; }
};

TEST_F(SettingsMapTrees, OptionPositionChecksOneOption)
{
    // Option positions count from 1: FN20 = 3 checks the option at index 2, and FN20 = 1 later
    // checks index 0.
    trees.ApplyMap(MapOf({{0x20, 3}}));
    EXPECT_TRUE(vt({0, 0, 2})->Checked);
    EXPECT_TRUE(vt({0, 0})->Expanded);
    EXPECT_TRUE(vt({0})->Expanded);
    EXPECT_FALSE(vt({0, 1})->Expanded); // not reported, stays collapsed

    // Each of these values names no option of this group, which has three.
    for (int v : {0, 4, 200}) { // no such option: the options stay as they were
        trees.ApplyMap(MapOf({{0x20, v}}));
        EXPECT_TRUE(vt({0, 0, 2})->Checked) << v;
    }
    trees.ApplyMap(MapOf({{0x20, 1}}));
    EXPECT_TRUE(vt({0, 0, 0})->Checked);
    EXPECT_FALSE(vt({0, 0, 2})->Checked); // a radio option unchecks its siblings
    EXPECT_EQ(trees.CollapsedSummary(vt({0, 0})), "1 - A");
}

TEST_F(SettingsMapTrees, FlagsFromBitsAndBackToBits)
{
    // FN30 = 0x05 holds bits 0x01 and 0x04, which check the first two flags.
    trees.ApplyMap(MapOf({{0x30, 0x05}, {0x31, 0x02}, {0x32, 0x00}}));
    EXPECT_TRUE(trees.TreeLoaded());
    EXPECT_TRUE(vt({1})->Expanded);
    EXPECT_TRUE(vt({1, 0})->Checked);
    EXPECT_TRUE(vt({1, 1})->Checked);
    EXPECT_TRUE(vt({1, 2})->Checked);  // 0x06 & 0x02
    EXPECT_TRUE(vt({1, 4})->Checked);  // fixed-on keeps its state although the bit is clear

    // Trunk carries bit 0x04, so FN30 drops from 0x05 to 0x01.
    trees.VT().setChecked(vt({1, 1}), false); // the person clears "Trunk"
    trees.StoreTreesToMap();
    EXPECT_EQ(mapValue(0x30), 0x01);
    EXPECT_EQ(mapValue(0x31), 0x02); // partly set mask stored as checked: unchanged
    EXPECT_EQ(mapValue(0x32), 0x02); // fixed-on flag sets its bit

    trees.VT().setChecked(vt({1, 2}), false);
    trees.StoreTreesToMap();
    EXPECT_EQ(mapValue(0x31), 0x00);
}

TEST_F(SettingsMapTrees, AssignedFunctionsAndValueParametersRoundTrip)
{
    // FN21 = 3 checks option {0, 1, 2}; FN22 and FN23 fill Value1 and Value2 of the options that
    // use them; FN26 = 7 is shown at step 0.5 as 3.5 s.
    trees.ApplyMap(MapOf({{0x21, 3}, {0x22, 45}, {0x23, 8}, {0x26, 7}, {0x20, 2}}));
    EXPECT_EQ(vt({0, 1, 1})->Data.Value1, 45);
    EXPECT_EQ(vt({0, 1, 2})->Data.Value1, 45);
    EXPECT_EQ(vt({0, 1, 2})->Data.Value2, 8);
    EXPECT_TRUE(vt({0, 1, 2})->Checked);
    EXPECT_EQ(trees.CellText(vt({0, 1, 2}), 1), "45 s");
    EXPECT_EQ(trees.CellText(vt({0, 1, 2}), 2), "4 w");
    EXPECT_EQ(vt({0, 2, 0})->Data.Number, 7);
    EXPECT_EQ(trees.CellText(vt({0, 2, 0}), 1), "3.5 s");
    EXPECT_EQ(trees.CollapsedSummary(vt({0, 2})), "7"); // raw stored value
    EXPECT_EQ(trees.CellText(vt({0, 1, 0}), 0), "1) Off");

    // Edit: the delay goes to both options that keep it in FN22.
    EXPECT_TRUE(trees.CanEdit(vt({0, 1, 2}), 1));
    EXPECT_FALSE(trees.CanEdit(vt({0, 1, 1}), 1)); // not checked
    trees.NewCellText(trees.VT(), vt({0, 1, 2}), 1, "60");
    EXPECT_EQ(vt({0, 1, 1})->Data.Value1, 60);
    // A shown 9 at step 0.5 is stored as 18, as checked below.
    trees.NewCellText(trees.VT(), vt({0, 2, 0}), 1, "9");
    trees.VT().setChecked(vt({0, 0, 0}), true);
    trees.StoreTreesToMap();
    EXPECT_EQ(mapValue(0x22), 60);
    EXPECT_EQ(mapValue(0x23), 8);
    EXPECT_EQ(mapValue(0x21), 3);
    EXPECT_EQ(mapValue(0x26), 18);
    EXPECT_EQ(mapValue(0x20), 1);
}

// Text typed into the value cell and the raw number it must store.
struct EditCase {
    const char *text;
    int stored;
};

// Lets gtest name each instance by its typed text.
void PrintTo(const EditCase &c, std::ostream *os) { *os << c.text; }

class ValueEdits : public SettingsMapTrees, public ::testing::WithParamInterface<EditCase> {};

TEST_P(ValueEdits, ClampsAndRoundsTiesToEven)
{
    // Step 0.5, limits 2..20 stored (1..10 shown).
    ParamNode *p = vt({0, 2, 0});
    // Starting from 11 shows that text without a digit leaves the number as it was.
    p->Data.Number = 11;
    trees.NewCellText(trees.VT(), p, 1, GetParam().text);
    EXPECT_EQ(p->Data.Number, GetParam().stored) << GetParam().text;
}

// Shown 10 is stored 20 and shown 1 is stored 2; 0 and 11 are clamped to these ends, and halves
// round to even.
INSTANTIATE_TEST_SUITE_P(Settings, ValueEdits,
                         ::testing::Values(EditCase{"10", 20}, EditCase{"1", 2}, EditCase{"0", 2},
                                           EditCase{"11", 20}, EditCase{"0.75", 2},  // 1.5 -> 2
                                           EditCase{"1.25", 2},                      // 2.5 -> 2
                                           EditCase{"1.75", 4},                      // 3.5 -> 4
                                           EditCase{"4.2", 8},                       // 8.4 -> 8
                                           EditCase{"abc", 11}, EditCase{"", 11}));  // no digit: unchanged

TEST_F(SettingsMapTrees, FunctionsOutsideTheMapAreLeftAlone)
{
    // Checked by hand, and FN20 is left out of the map, so nothing may reset this option.
    vt({0, 0, 1})->Checked = true;
    trees.ApplyMap(MapOf({{0x26, 4}, {0xFF, 1}}));
    EXPECT_TRUE(vt({0, 0, 1})->Checked);
    trees.StoreTreesToMap();
    // StoreTreesToMap adds no entry for FN20, which the map did not hold.
    EXPECT_EQ(trees.FnMap().find(0x20), -1);
    EXPECT_EQ(trees.FnMap()[1].Value, 1); // the ignored entry is not touched
}

TEST_F(SettingsMapTrees, LiveFlagStatesShiftByFunctionNumber)
{
    trees.SetLiveFlagStates(1u << 10); // FN25 mod 4 = 1: mask 0x04 shifted by 8 is bit 10
    EXPECT_TRUE(vt({1, 3})->Data.LiveOn);
    EXPECT_FALSE(vt({1, 0})->Data.LiveOn);
    trees.SetLiveFlagStates(0x01 | (0x02 << 16)); // FN30 mod 4 = 0; FN32 mod 4 = 2
    EXPECT_TRUE(vt({1, 0})->Data.LiveOn);
    EXPECT_TRUE(vt({1, 4})->Data.LiveOn);
    EXPECT_FALSE(vt({1, 3})->Data.LiveOn);
}

TEST_F(SettingsMapTrees, SpecialFunctions)
{
    // Each vector or list gathers the values one signal carries.
    std::vector<int> fn57;
    QStringList learned;
    std::vector<bool> chosen;
    QObject::connect(&trees, &TParameterTrees::fn57Arrived, [&](uint8_t v) { fn57.push_back(v); });
    QObject::connect(&trees, &TParameterTrees::learnedTextChanged, [&](const QString &t) { learned << t; });
    QObject::connect(&trees, &TParameterTrees::programSourceDue, [&](bool valid) { chosen.push_back(valid); });

    // FN1 to FN4 give the PIN digits 1, 2, 3, 9; FN6 = 12 and FN7 = 4 give the learned text
    // "12/4".
    trees.ApplyMap(MapOf({{1, 1}, {2, 2}, {3, 3}, {4, 9}, {6, 12}, {7, 4}, {0x57, 5}, {0x71, 5}, {0x72, 40}, {0x73, 18}}));
    EXPECT_EQ(trees.Pin().text, "1239");
    EXPECT_TRUE(trees.Pin().enabled);
    EXPECT_TRUE(trees.Pin().savable);
    EXPECT_EQ(trees.LearnedText(), "12/4");
    EXPECT_TRUE(trees.LearnedValid());
    ASSERT_FALSE(fn57.empty());
    EXPECT_EQ(fn57.back(), 5);
    EXPECT_EQ(chosen, std::vector<bool>{true});
    EXPECT_EQ(trees.LastEventCodes(), (std::array<uint8_t, 3>{5, 40, 18}));
    EXPECT_EQ(trees.LastEventTexts()[0], WideMess(72));
    EXPECT_EQ(trees.LastEventTexts()[1], WideMess(40));
    EXPECT_EQ(trees.LastEventTexts()[2], WideMess(85));

    // FN6 = 0xFF makes the learned value invalid, and programSourceDue then carries false.
    trees.ApplyMap(MapOf({{6, 0xFF}}));
    EXPECT_FALSE(trees.LearnedValid());
    EXPECT_FALSE(trees.Pin().enabled); // ResetTrees empties and disables it
    EXPECT_EQ(trees.Pin().text, "");
    EXPECT_EQ(chosen.back(), false);
}

TEST(SettingsPin, Validity)
{
    // A PIN is four digits without 0: "1203" fails for its 0, the others for length.
    for (auto [pin, valid] : std::initializer_list<std::pair<const char *, bool>>{
             {"1234", true}, {"9999", true}, {"1203", false}, {"123", false}, {"12345", false}, {"", false}})
        EXPECT_EQ(TParameterTrees::IsValidPin(pin), valid) << pin;
    TParameterTrees trees;
    // Only digits are kept, and at most four of them: "12a345" gives "1234".
    trees.SetPinText("12a345");
    EXPECT_EQ(trees.Pin().text, "1234");
}

TEST_F(SettingsMapTrees, ArrivalsFillTheMap)
{
    // A stale entry at index 120 shows that chunk 0 clears the whole list.
    TFnMap stale;
    stale[120] = {0x99, 0x44};
    trees.ApplyMap(stale);
    // Chunk n of eight functions fills indices 8n to 8n + 7: chunk 0 gives 0..7, chunk 15 gives
    // 120..127.
    trees.FunctionListChunk(0, {0x20, 0x21, 0, 0, 0, 0, 0, 0x21}, 8);
    EXPECT_EQ(trees.FnMap()[120].Fn, 0); // chunk 0 empties the list
    EXPECT_EQ(trees.FnMap()[7].Fn, 0x21);
    trees.FunctionListChunk(15, {1, 2, 3, 4, 5, 6, 7, 8}, 8);
    EXPECT_EQ(trees.FnMap()[127].Fn, 8);
    trees.FunctionListChunk(0x65, {9, 9, 9, 9, 9, 9, 9, 9}, 8); // far beyond the map
    trees.FunctionListChunk(21, {0x30, 0x31}, 6);               // base chunk: 126, 127
    EXPECT_EQ(trees.FnMap()[126].Fn, 0x30);

    // FN21 sits at indices 1 and 7, so one value reaches both; a function absent from the map
    // returns false.
    EXPECT_TRUE(trees.FunctionValue(0x21, 2)); // one reply sets both entries
    EXPECT_EQ(trees.FnMap()[1].Value, 2);
    EXPECT_EQ(trees.FnMap()[7].Value, 2);
    EXPECT_FALSE(trees.FunctionValue(0x77, 1));

    // Chunk 0 of 32 values writes indices 0..31, zeroing index 1's earlier 2, and index 0's FN20 =
    // 3 checks the third option.
    std::vector<uint8_t> values(32, 0);
    values[0] = 3;
    trees.ValuesChunk(0, values);
    EXPECT_EQ(trees.FnMap()[0].Value, 3);
    EXPECT_EQ(trees.FnMap()[1].Value, 0); // cleared by chunk 0
    EXPECT_TRUE(vt({0, 0, 2})->Checked);
}

TEST_F(SettingsMapTrees, ExpandAndResetTrees)
{
    // Expanding everything first shows that ResetTrees collapses every level again.
    trees.VT().setAllExpanded(true);
    EXPECT_TRUE(vt({1})->Expanded);
    trees.ResetTrees();
    EXPECT_FALSE(vt({0})->Expanded);
    EXPECT_FALSE(vt({0, 0})->Expanded);
}

} // namespace
