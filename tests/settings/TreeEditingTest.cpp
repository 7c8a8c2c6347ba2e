// Editing through the trees' model: typed values checked against range and step, refused
// rather than clamped; back to the module's value; undo and redo; settings the module lacks.
#include "DescriptionFixture.h"
#include "LanguageEngine.h"
#include "MessageNumbers.h"
#include "ParamTreeModel.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

class TreeEditing : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadLines(trees, dialogs,
                  {Line("#CHAPTER", {{"NAME1", "Siren"}}),
                   Line("#FUNCTION", {{"NUMBER", "FN=24"}, {"NAME1", "Siren time"}}),
                   Line("#PARAMETER_WITH_ATTRIBUTES",
                        {{"STEP1", "0.5"}, {"MIN1", "2"}, {"MAX1", "60"}, {"ASSIGNED_FN1_CAPTION1", "s"}}),
                   Line("#FUNCTION", {{"NUMBER", "FN=18"}, {"NAME1", "Re-arming"}}),
                   Line("#PARAMETER", {{"NAME1", "Off"}}),
                   Line("#PARAMETER_WITH_ATTRIBUTES", {{"NAME1", "After a delay"}, {"ASSIGNED_FN1", "19"},
                                                      {"STEP1", "1"}, {"MIN1", "10"}, {"MAX1", "120"},
                                                      {"ASSIGNED_FN1_CAPTION1", "s"}}),
                   Line("#FUNCTION", {{"NUMBER", "FN=40"}, {"NAME1", "Not in this module"}}),
                   Line("#PARAMETER", {{"NAME1", "Off"}}), Line("#PARAMETER", {{"NAME1", "On"}}),
                   Line("#CHAPTER", {{"NAME1", "Zones"}}),
                   Line("#FLAG", {{"NUMBER", "30"}, {"NAME1", "Doors"}, {"ASSIGNED_FN1", "01"}})});
        trees.ApplyMap(MapOf({{0x24, 10}, {0x18, 2}, {0x19, 60}, {0x30, 0}}));
        trees.RememberModuleReading();
    }
    ParamNode *function(int chapter, int row) const { return trees.VT().root()->child(chapter)->child(row); }
    ParamNode *siren() const { return function(0, 0)->child(0); }
    ParamNode *delay() const { return function(0, 1)->child(1); }
    ParamNode *doors() const { return function(1, 0); }
    bool type(ParamNode *n, const QString &text) { return model.setData(model.indexOf(n, 1), text, Qt::EditRole); }
    // Edit marks follow on the next turn of the event loop.
    void settle()
    {
        QCoreApplication::processEvents();
        trees.RefreshEdits();
    }
    uint8_t stored(uint8_t fn)
    {
        const TFnMap m = trees.StoredMap();
        return m[m.find(fn)].Value;
    }

    TParameterTrees trees;
    ScriptedDialogs dialogs;
    ParamTreeModel model{trees, trees.VT()};
};

TEST_F(TreeEditing, TypedValuesAreTakenOnlyInsideTheRangeAndOnAStep)
{
    const struct {
        const char *text;
        bool taken;
        int stored; // the siren's byte afterwards (step 0.5, 2..60 stored, 1..30 s shown)
        TParameterTrees::CellInput::Problem problem;
    } cases[] = {
        {"7.5", true, 15, TParameterTrees::CellInput::Fine},
        {"7,5", true, 15, TParameterTrees::CellInput::Fine},   // a comma works in any locale
        {"30 s", true, 60, TParameterTrees::CellInput::Fine},  // with the unit, as the editor shows it
        {"1", true, 2, TParameterTrees::CellInput::Fine},      // the lowest
        {"30.5", false, 10, TParameterTrees::CellInput::OutOfRange},
        {"0.5", false, 10, TParameterTrees::CellInput::OutOfRange},
        {"-3", false, 10, TParameterTrees::CellInput::OutOfRange},
        {"7.3", false, 10, TParameterTrees::CellInput::OffStep},
        {"abc", false, 10, TParameterTrees::CellInput::NoNumber},
        {"", false, 10, TParameterTrees::CellInput::NoNumber},
    };
    for (const auto &c : cases) {
        siren()->Data.Number = 10;
        EXPECT_EQ(trees.CheckCellText(siren(), 1, c.text).problem, c.problem) << c.text;
        EXPECT_EQ(type(siren(), c.text), c.taken) << c.text;
        EXPECT_EQ(siren()->Data.Number, c.stored) << c.text;
        // A refusal says why, with the range and the step the editor allows.
        const QString why = trees.CellProblemText(siren(), 1, c.text);
        EXPECT_EQ(why.isEmpty(), c.taken) << c.text;
        if (!c.taken) {
            EXPECT_TRUE(why.contains(trees.RangeText(siren(), 1))) << why.toStdString();
        }
    }
    EXPECT_EQ(trees.RangeText(siren(), 1), WideMess(EditRangeMessage).arg("1 s", "30 s", "0.5"));
}

TEST_F(TreeEditing, TooltipShowsTheRangeAndOnceEditedTheModulesValue)
{
    const QModelIndex cell = model.indexOf(siren(), 1);
    QString tip = model.data(cell, Qt::ToolTipRole).toString();
    EXPECT_TRUE(tip.contains(trees.RangeText(siren(), 1))) << tip.toStdString();
    EXPECT_FALSE(tip.contains(WideMess(InTheModuleMessage).arg("5 s")));

    ASSERT_TRUE(type(siren(), "8"));
    settle();
    EXPECT_TRUE(siren()->Edited);
    tip = model.data(cell, Qt::ToolTipRole).toString();
    EXPECT_TRUE(tip.contains(WideMess(InTheModuleMessage).arg("5 s"))) << tip.toStdString();

    // An option: the module's choice, and the value it keeps in another function.
    model.setData(model.indexOf(function(0, 1)->child(0)), true, ParamTreeModel::CheckedRole);
    settle();
    EXPECT_EQ(trees.ModuleValueText(function(0, 1)->child(0)), "2) After a delay");
    EXPECT_EQ(trees.ModuleValueText(delay()), "2) After a delay; 60 s");
    EXPECT_EQ(trees.ModuleValueText(doors()), WideMess(FlagOffMessage));
}

TEST_F(TreeEditing, BackToTheModulesValueAndUndoAll)
{
    ASSERT_TRUE(type(siren(), "8"));
    ASSERT_TRUE(type(delay(), "90"));
    model.setData(model.indexOf(doors()), true, ParamTreeModel::CheckedRole);
    settle();
    ASSERT_TRUE(trees.AnyEdited());

    // One row: only its settings go back.
    trees.RevertToModule(delay());
    EXPECT_EQ(stored(0x19), 60);
    EXPECT_EQ(stored(0x24), 16);
    // A chapter: every row of it.
    trees.RevertToModule(trees.VT().root()->child(0));
    EXPECT_EQ(stored(0x24), 10);
    EXPECT_TRUE(doors()->Checked);

    // An option chosen where the module holds a value no option stands for: back means none.
    trees.FunctionValue(0x18, 7);
    trees.RememberModuleReading();
    model.setData(model.indexOf(function(0, 1)->child(0)), true, ParamTreeModel::CheckedRole);
    trees.RevertToModule(function(0, 1));
    EXPECT_EQ(stored(0x18), 7);

    trees.RevertAllToModule();
    settle();
    EXPECT_FALSE(doors()->Checked);
    EXPECT_FALSE(trees.AnyEdited());
    // Putting back is an edit like any other: undo brings the door flag back.
    trees.Undo();
    EXPECT_TRUE(doors()->Checked);
}

TEST_F(TreeEditing, UndoAndRedoStepThroughEditsAndANewReadingForgetsThem)
{
    ASSERT_TRUE(type(siren(), "8"));
    ASSERT_TRUE(type(delay(), "90"));
    EXPECT_FALSE(type(siren(), "99")); // refused: no step of its own
    EXPECT_EQ(trees.History().Steps(), 2u);

    trees.Undo();
    EXPECT_EQ(stored(0x19), 60);
    EXPECT_EQ(stored(0x24), 16);
    trees.Undo();
    EXPECT_EQ(stored(0x24), 10);
    EXPECT_FALSE(trees.History().CanUndo());
    trees.Undo(); // nothing left: nothing happens
    EXPECT_EQ(stored(0x24), 10);
    trees.Redo();
    EXPECT_EQ(stored(0x24), 16);
    // A new edit drops what was undone.
    ASSERT_TRUE(type(siren(), "9"));
    EXPECT_FALSE(trees.History().CanRedo());
    // The shared value of FN19 is one edit: undo takes it back in every option that shows it.
    ASSERT_TRUE(type(delay(), "100"));
    EXPECT_EQ(function(0, 1)->child(1)->Data.Value1, 100);
    trees.Undo();
    EXPECT_EQ(delay()->Data.Value1, 60);

    trees.ApplyMapToTrees();
    trees.RememberModuleReading();
    EXPECT_FALSE(trees.History().CanUndo());
    EXPECT_FALSE(trees.History().CanRedo());
}

TEST_F(TreeEditing, SettingsTheModuleLacksAreGreyAndCannotChange)
{
    ParamNode *absent = function(0, 2);
    EXPECT_FALSE(trees.Available(absent));
    EXPECT_FALSE(model.data(model.indexOf(absent->child(1)), ParamTreeModel::AvailableRole).toBool());
    EXPECT_FALSE(model.flags(model.indexOf(absent->child(1))) & Qt::ItemIsSelectable);
    EXPECT_FALSE(model.setData(model.indexOf(absent->child(1)), true, ParamTreeModel::CheckedRole));
    EXPECT_FALSE(absent->child(1)->Checked);
    EXPECT_TRUE(model.data(model.indexOf(absent), Qt::ToolTipRole).toString().contains(WideMess(NotInThisModuleMessage)));
    EXPECT_TRUE(trees.Available(siren()));
    EXPECT_TRUE(model.flags(model.indexOf(siren(), 1)) & Qt::ItemIsEditable);
    // Before any function list nothing is known to be missing.
    trees.ForgetModule();
    EXPECT_TRUE(trees.Available(absent));
}

} // namespace
