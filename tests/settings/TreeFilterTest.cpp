// The trees' search field, "Changed only" and the marks of edited rows.
#include "DescriptionFixture.h"
#include "ParamTreeModel.h"
#include "ParamTreeView.h"
#include "PumpedWait.h"

#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// Fixture whose VT chapters come first in every expected list; the "door" case expects the TABLE2
// "Car" chapter after them, as the second tree's content, so Left() can show that a search covers
// both trees.
class TreeFilter : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadLines(trees, dialogs,
                  {Line("#CHAPTER", {{"NAME1", "Arming"}}),
                   Line("#FUNCTION", {{"NUMBER", "FN=12"}, {"NAME1", "Arming mode"}, {"HINT1", "Which action arms"}}),
                   Line("#PARAMETER", {{"NAME1", "Manual"}}), Line("#PARAMETER", {{"NAME1", "Passive tag"}}),
                   Line("#FUNCTION", {{"NUMBER", "FN=84"}, {"NAME1", "Comfort closing"}}),
                   Line("#PARAMETER", {{"NAME1", "Off"}}), Line("#PARAMETER", {{"NAME1", "On"}}),
                   Line("#CHAPTER", {{"NAME1", "Zones"}}),
                   Line("#FLAG", {{"NUMBER", "30"}, {"NAME1", "Doors"}, {"ASSIGNED_FN1", "01"}}),
                   Line("#FLAG", {{"NUMBER", "30"}, {"NAME1", "Hood"}, {"ASSIGNED_FN1", "02"}}),
                   Line("#CHAPTER", {{"NAME1", "Car"}, {"TABLE2", "01"}}),
                   Line("#FUNCTION", {{"NUMBER", "FN=59"}, {"NAME1", "Car door lock"}, {"TABLE2", "01"}}),
                   Line("#PARAMETER", {{"NAME1", "Off"}, {"TABLE2", "01"}})});
        // Doors is assigned bit 01 of FN30, so 0x30 = 1 starts it ticked while Hood (02) stays
        // unticked; the edit test's unticking of Doors is therefore a real change.
        trees.ApplyMap(MapOf({{0x12, 1}, {0x84, 2}, {0x30, 1}, {0x59, 1}}));
        // Makes the values just applied the reference for edit marks; without it nothing counts as
        // edited, as NothingCountsAsEditedBeforeAnyReading shows.
        trees.RememberModuleReading();
    }
    // Names of the nodes the filter leaves, in tree order, both trees.
    QStringList Left()
    {
        // Walks VT before VST2, so the expected lists put the first tree's nodes first; caption
        // language 0 is what the cases spell out.
        QStringList names;
        for (ParamTree *t : {&trees.VT(), &trees.VST2()})
            t->forEach([&](ParamNode *n) {
                if (n->Matched)
                    names << LangText(n->Data.Names, 0);
            });
        return names;
    }
    ParamNode *Node(const QString &name)
    {
        // Takes the first node with that caption; tests look up only unique names, since "Off"
        // occurs under several functions.
        ParamNode *found = nullptr;
        for (ParamTree *t : {&trees.VT(), &trees.VST2()})
            t->forEach([&](ParamNode *n) {
                if (!found && LangText(n->Data.Names, 0) == name)
                    found = n;
            });
        return found;
    }
    TParameterTrees trees;
    ScriptedDialogs dialogs;
};

TEST_F(TreeFilter, SearchKeepsChapterAndFunctionOfAMatchAndTheOptionsOfAFunctionFound)
{
    const struct {
        const char *text;
        QStringList left;
    } cases[] = {
        {"passive", {"Arming", "Arming mode", "Passive tag"}},         // an option: its function and chapter
        {"COMFORT", {"Arming", "Comfort closing", "Off", "On"}},       // a function: its options too
        {"fn84", {"Arming", "Comfort closing", "Off", "On"}},          // the FN number as shown
        {"which action", {"Arming", "Arming mode", "Manual", "Passive tag"}}, // the hint
        {"hood", {"Zones", "Hood"}},
        {"door", {"Zones", "Doors", "Car", "Car door lock", "Off"}},   // both trees
        {"nothing like it", {}},
    };
    // Each call replaces the previous filter, so cases need no reset between them.
    for (const auto &c : cases) {
        trees.ApplyFilter(c.text, false);
        EXPECT_EQ(Left(), c.left) << c.text;
    }
    trees.ApplyFilter("", false);
    // 13 is every node: seven under Arming, three under Zones, three under Car.
    EXPECT_EQ(Left().size(), 13);
}

TEST_F(TreeFilter, EditsAreMarkedAgainstTheModulesLastReadingAndChangedOnlyShowsThem)
{
    // RefreshEdits answers whether any row differs from the remembered reading.
    EXPECT_FALSE(trees.RefreshEdits()) << "nothing edited right after a reading";
    // Choose the second arming option and untick the door flag.
    trees.VT().setChecked(Node("Passive tag"), true);
    trees.VT().setChecked(Node("Doors"), false);
    EXPECT_TRUE(trees.RefreshEdits());
    for (const char *name : {"Arming mode", "Passive tag", "Doors"})
        EXPECT_TRUE(Node(name)->Edited) << name;
    for (const char *name : {"Manual", "Comfort closing", "Hood", "Arming", "Car door lock"})
        EXPECT_FALSE(Node(name)->Edited) << name;
    // The map itself is not touched by the comparison.
    EXPECT_EQ(trees.FnMap()[trees.FnMap().find(0x12)].Value, 1);

    // With "changed only", the edited function still brings its options, which is why the unedited
    // "Manual" is listed.
    trees.ApplyFilter("", true);
    EXPECT_EQ(Left(), (QStringList{"Arming", "Arming mode", "Manual", "Passive tag", "Zones", "Doors"}));
    // Search and "changed only" must both hold: "Car door lock" matches "door" but is not edited,
    // so it drops out.
    trees.ApplyFilter("door", true);
    EXPECT_EQ(Left(), (QStringList{"Zones", "Doors"}));

    // Undoing the edit clears the mark; a new reading becomes the new reference.
    trees.VT().setChecked(Node("Doors"), true);
    trees.RefreshEdits();
    EXPECT_FALSE(Node("Doors")->Edited);
    // Storing the trees and applying the map back, then remembering, makes the edited state the
    // new reference, so "Passive tag" loses its mark.
    trees.StoreTreesToMap(); // as written by "Save" and read back
    trees.ApplyMapToTrees();
    trees.RememberModuleReading();
    EXPECT_FALSE(Node("Passive tag")->Edited);
}

TEST_F(TreeFilter, NothingCountsAsEditedBeforeAnyReading)
{
    TParameterTrees fresh;
    LoadLines(fresh, dialogs, {Line("#CHAPTER", {{"NAME1", "A"}}), Line("#FUNCTION", {{"NUMBER", "FN=12"}}),
                               Line("#PARAMETER", {{"NAME1", "x"}})});
    // ApplyMap alone, without RememberModuleReading, leaves no reference: nothing is edited and
    // "changed only" matches no node.
    fresh.ApplyMap(MapOf({{0x12, 1}}));
    EXPECT_FALSE(fresh.RefreshEdits());
    fresh.ApplyFilter("", true);
    fresh.VT().forEach([](ParamNode *n) { EXPECT_FALSE(n->Matched); });
}

TEST_F(TreeFilter, ViewHidesWhatTheFilterOrTheProgramSourceHides)
{
    ParamTreeView view(trees, trees.VT());
    ParamTreeModel *model = view.paramModel();
    trees.ApplyFilter("hood", false);
    const QModelIndex doors = model->indexOf(Node("Doors"));
    const QModelIndex hood = model->indexOf(Node("Hood"));
    EXPECT_TRUE(view.isRowHidden(doors.row(), doors.parent()));
    EXPECT_FALSE(view.isRowHidden(hood.row(), hood.parent()));
    // Visibility from the program source is kept apart from the filter's match: clearing the
    // search below shows Doors again but not Hood.
    trees.VT().setVisible(Node("Hood"), false);
    EXPECT_TRUE(view.isRowHidden(hood.row(), hood.parent()));
    trees.ApplyFilter("", false);
    EXPECT_FALSE(view.isRowHidden(doors.row(), doors.parent()));
    EXPECT_TRUE(view.isRowHidden(hood.row(), hood.parent())) << "the program source still hides it";
}

TEST_F(TreeFilter, EditsAreMarkedByThemselvesOnceTheChangeIsOver)
{
    trees.VT().setChecked(Node("Passive tag"), true);
    // No RefreshEdits here: the mark must appear by itself while WaitUntil pumps events, within
    // the 2000 it is given.
    EXPECT_TRUE(WaitUntil([&] { return Node("Passive tag")->Edited; }, 2000));
}

} // namespace
