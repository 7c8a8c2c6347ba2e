// The value editor of the trees keeps the stored value, its range and its increment exactly,
// whatever decimals the step needs: opening it and pressing Enter never changes a setting.
#include "DescriptionFixture.h"
#include "ParamTreeModel.h"
#include "ParamTreeView.h"
#include "SettingsPages.h"

#include <QTest>
#include <gtest/gtest.h>
#include "PrintableParam.h"

namespace {

// minimum and maximum are stored bytes, shown multiplied by the step; decimals is what the spin
// box must use for that step.
struct EditorCase {
    const char *step;
    int stored, minimum, maximum;
    int decimals;
};
// Lets gtest name a failing case by its step text.
void PrintTo(const EditorCase &c, std::ostream *os)
{
    *os << "step " << c.step;
}

class ValueEditor : public ::testing::TestWithParam<EditorCase> {
protected:
    TParameterTrees trees;
    ScriptedDialogs dialogs;
    std::unique_ptr<AlarmSettingsPage> page;

    ParamNode *load(const EditorCase &c)
    {
        // One chapter, one function and one value parameter, so the value is always child 0 at
        // each level.
        LoadLines(trees, dialogs,
                  {Line("#CHAPTER", {{"NAME1", "Chapter"}}), Line("#FUNCTION", {{"NUMBER", "FN=24"}}),
                   Line("#PARAMETER_WITH_ATTRIBUTES", {{"STEP1", c.step},
                                                      {"MIN1", QString::number(c.minimum)},
                                                      {"MAX1", QString::number(c.maximum)}})});
        ParamNode *value = trees.VT().root()->child(0)->child(0)->child(0);
        value->Data.Number = uint8_t(c.stored);
        // The page is built after the byte is set, and expandAll makes the row reachable for
        // editNode.
        page = std::make_unique<AlarmSettingsPage>(trees);
        page->show();
        page->tree()->expandAll();
        return value;
    }
    ValueSpinBox *spin() const
    {
        // Null when no editor is open, which the typing test uses to tell a closed editor.
        return qobject_cast<ValueSpinBox *>(page->tree()->paramDelegate()->activeEditor());
    }
    void press(Qt::Key key)
    {
        QTest::keyClick(spin(), key);
        // The edit ended with Enter is committed on the next turn of the event loop.
        QCoreApplication::processEvents();
    }
};

TEST_P(ValueEditor, EnterKeepsTheValueAndUpMovesOneStep)
{
    const EditorCase &c = GetParam();
    ParamNode *value = load(c);
    const double step = QString(c.step).toDouble();

    ASSERT_TRUE(page->tree()->editNode(value, 1));
    EXPECT_EQ(spin()->decimals(), c.decimals);
    // For step 0.5 with 2..60 stored, the editor spans 1.0..30.0 and opens at 10 × 0.5 = 5.0.
    EXPECT_NEAR(spin()->minimum(), c.minimum * step, 1e-9);
    EXPECT_NEAR(spin()->maximum(), c.maximum * step, 1e-9);
    EXPECT_NEAR(spin()->singleStep(), step, 1e-12);
    EXPECT_NEAR(spin()->value(), c.stored * step, 1e-9);
    press(Qt::Key_Enter);
    EXPECT_EQ(value->Data.Number, c.stored);

    ASSERT_TRUE(page->tree()->editNode(value, 1));
    // Up adds one step, so the stored byte grows by exactly one; each case's stored value is below
    // its maximum so the step fits.
    press(Qt::Key_Up);
    press(Qt::Key_Enter);
    EXPECT_EQ(value->Data.Number, c.stored + 1);
}

// The name generator uses the index, since step texts with a dot cannot be test names.
INSTANTIATE_TEST_SUITE_P(Steps, ValueEditor,
                         ::testing::Values(EditorCase{"1", 200, 0, 255, 1}, EditorCase{"0.5", 10, 2, 60, 1},
                                           EditorCase{"0.05", 3, 0, 255, 2}, EditorCase{"0.25", 7, 0, 100, 2},
                                           EditorCase{"0.01", 137, 0, 255, 2}, EditorCase{"0.001", 254, 1, 255, 3}),
                         [](const auto &info) { return "case" + std::to_string(info.index); });

// Typed values: taken when they fit, otherwise the editor stays open, red, and says the range.
TEST(ValueEditorTyping, ATypedValueIsTakenOrRefusedInTheOpenEditor)
{
    TParameterTrees trees;
    ScriptedDialogs dialogs;
    LoadLines(trees, dialogs,
              {Line("#CHAPTER", {{"NAME1", "Chapter"}}), Line("#FUNCTION", {{"NUMBER", "FN=24"}}),
               Line("#PARAMETER_WITH_ATTRIBUTES",
                    {{"STEP1", "0.5"}, {"MIN1", "2"}, {"MAX1", "60"}, {"ASSIGNED_FN1_CAPTION1", "s"}})});
    ParamNode *value = trees.VT().root()->child(0)->child(0)->child(0);
    // 10 stored at step 0.5 is 5 s.
    value->Data.Number = 10;
    AlarmSettingsPage page(trees);
    page.show();
    page.tree()->expandAll();
    // Fetched anew each time, because the editor closes and reopens between steps.
    auto spin = [&] { return qobject_cast<ValueSpinBox *>(page.tree()->paramDelegate()->activeEditor()); };
    auto typeAndEnter = [&](const char *text) {
        // Selecting all makes the typed text replace the shown value instead of adding to it.
        spin()->selectAll();
        QTest::keyClicks(spin(), text);
        QTest::keyClick(spin(), Qt::Key_Return);
        QCoreApplication::processEvents();
    };

    ASSERT_TRUE(page.tree()->editNode(value, 1));
    EXPECT_EQ(spin()->suffix(), " s");
    EXPECT_EQ(spin()->toolTip(), trees.RangeText(value, 1));
    // 31 s is above the 30 s maximum: refused, the editor stays open with red text and the tree
    // keeps the same refusal.
    typeAndEnter("31");
    ASSERT_NE(spin(), nullptr) << "a value out of range must not close the editor";
    EXPECT_EQ(spin()->problem(), trees.CellProblemText(value, 1, "31"));
    EXPECT_EQ(spin()->palette().color(QPalette::Text), QColor(Qt::red));
    EXPECT_EQ(page.tree()->lastRefusal(), spin()->problem());
    EXPECT_EQ(value->Data.Number, 10);
    // 6.5 s divided by the 0.5 step is 13, on a step and in range, so the editor closes.
    typeAndEnter("6.5");
    EXPECT_EQ(spin(), nullptr);
    EXPECT_EQ(value->Data.Number, 13);
    // The shortcuts of the tree: undo, redo, back to the module's value (none read: nothing).
    page.tree()->setFocus();
    // Undo returns to 10 and Ctrl+Shift+Z redoes to 13.
    QTest::keyClick(page.tree(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(value->Data.Number, 10);
    QTest::keyClick(page.tree(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(value->Data.Number, 13);
    EXPECT_EQ(page.tree()->revertAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Backspace));

    // Focus leaving with a value between two steps: not taken, and said so.
    ASSERT_TRUE(page.tree()->editNode(value, 1));
    spin()->selectAll();
    QTest::keyClicks(spin(), "7.2");
    // Closes the editor as focus leaving would; 7.2 / 0.5 = 14.4 is between steps, so 13 stays and
    // the refusal is recorded.
    page.tree()->paramDelegate()->commitAndCloseEditor();
    QCoreApplication::processEvents();
    EXPECT_EQ(value->Data.Number, 13);
    EXPECT_EQ(page.tree()->lastRefusal(), trees.CellProblemText(value, 1, "7.2"));
}

} // namespace
