// Through the window: read the virtual module, check an option and change values in VT,
// "Save", and the module's memory holds the new values. Templates captured from a live module.
#include "LanguageEngine.h"
#include "SimulatedModuleFixture.h"
#include "ParamTreeModel.h"
#include "ParamTreeView.h"
#include "Rc4.h"
#include "SettingsPages.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class SettingsWindow : public SimulatedModuleFixture {
protected:
    std::unique_ptr<AlarmSettingsPage> page;

    void SetUp() override
    {
        SimulatedModuleFixture::SetUp();
        page = std::make_unique<AlarmSettingsPage>(trees);
        page->resize(527, 640);
        page->show();
    }
    void TearDown() override
    {
        page.reset();
        SimulatedModuleFixture::TearDown();
    }

    ParamTreeView *view() const { return page->tree(); }
    QRect cellRect(ParamNode *n, int column) const
    {
        return view()->visualRect(view()->paramModel()->indexOf(n, column));
    }
    void clickIndicator(ParamNode *n)
    {
        const QRect r = ParamTreeDelegate::indicatorRect(cellRect(n, 0));
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, r.center());
    }
    // The view commits an edit ended with Enter on its next turn of the event loop.
    void press(int key)
    {
        QTest::keyClick(spin(), Qt::Key(key));
        QCoreApplication::processEvents();
    }
    ValueSpinBox *spin() const { return qobject_cast<ValueSpinBox *>(view()->paramDelegate()->activeEditor()); }

    // Screenshots for people, when SETTINGS_SHOTS names a folder.
    void shot(const char *name)
    {
        const QString dir = qEnvironmentVariable("SETTINGS_SHOTS");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        page->grab().save(dir + "/" + name + ".png");
    }
};

TEST_F(SettingsWindow, EditSaveAndTheModuleHoldsTheNewValues)
{
    ASSERT_TRUE(ReadAll());
    ParamNode *arming = FunctionNode(trees.VT(), 0x12);  // value 3
    ParamNode *siren = FunctionNode(trees.VT(), 0x24);   // value parameter 10 (5 s, step 0.5)
    ParamNode *rearm = FunctionNode(trees.VT(), 0x18);   // option 2, delay in FN19 = 60
    EXPECT_EQ(page->pinEdit()->text(), "1234");
    EXPECT_TRUE(page->pinEdit()->isEnabled());

    // Collapse a function: its row shows the checked option as a summary.
    view()->collapse(view()->paramModel()->indexOf(rearm));
    EXPECT_FALSE(rearm->Expanded);
    EXPECT_EQ(trees.CollapsedSummary(rearm), "2 - On, after a delay");

    clickIndicator(arming->child(0));
    EXPECT_TRUE(arming->child(0)->Checked);
    EXPECT_FALSE(arming->child(2)->Checked);

    // Up twice and Enter keep 6 s.
    ASSERT_TRUE(view()->editNode(siren->child(0), 1));
    ASSERT_NE(spin(), nullptr);
    EXPECT_DOUBLE_EQ(spin()->minimum(), 1.0);
    EXPECT_DOUBLE_EQ(spin()->maximum(), 30.0);
    EXPECT_DOUBLE_EQ(spin()->singleStep(), 0.5);
    EXPECT_EQ(spin()->decimals(), 1);
    QTest::keyClick(spin(), Qt::Key_Up);
    QTest::keyClick(spin(), Qt::Key_Up);
    shot("alarm-settings-editing");
    press(Qt::Key_Return);
    EXPECT_EQ(siren->child(0)->Data.Number, 12);
    EXPECT_EQ(trees.CellText(siren->child(0), 1), "6 s");

    // Escape cancels an edit.
    ASSERT_TRUE(view()->editNode(siren->child(0), 1));
    QTest::keyClick(spin(), Qt::Key_Up);
    press(Qt::Key_Escape);
    EXPECT_EQ(siren->child(0)->Data.Number, 12);

    // A value kept in another function: the delay of re-arming, edited while collapsed is not
    // possible, so expand and edit the checked option.
    view()->expand(view()->paramModel()->indexOf(rearm));
    ASSERT_TRUE(view()->editNode(rearm->child(1), 1));
    QTest::keyClick(spin(), Qt::Key_Down);
    press(Qt::Key_Enter);
    EXPECT_EQ(rearm->child(2)->Data.Value1, 59); // every option of FN19 shows it
    EXPECT_FALSE(view()->editNode(rearm->child(2), 1)); // not checked: not editable
    view()->collapse(view()->paramModel()->indexOf(rearm));
    shot("alarm-settings-after-read");
    trees.SelectDescriptionLanguage("Russian");
    shot("alarm-settings-russian");
    trees.SelectDescriptionLanguage("English");

    settingsWindow.startReading = [] {};
    flows->Writer.WriteAll(false);
    EXPECT_EQ(module->FunctionValue(0x12), 1);
    EXPECT_EQ(module->FunctionValue(0x24), 12);
    EXPECT_EQ(module->FunctionValue(0x19), 59);
    EXPECT_EQ(module->FunctionValue(0x11), 1);
}

TEST_F(SettingsWindow, ExpandBoxAndRowHeights)
{
    ASSERT_TRUE(ReadAll());
    page->expandBox()->setChecked(true);
    bool allOpen = true;
    trees.VT().forEach([&](ParamNode *n) {
        if (n->childCount() > 0)
            allOpen &= view()->isExpanded(view()->paramModel()->indexOf(n));
    });
    EXPECT_TRUE(allOpen);
    page->expandBox()->setChecked(false);
    EXPECT_FALSE(view()->isExpanded(view()->paramModel()->indexOf(trees.VT().root()->child(0))));

    // The value columns fit their widest text and "Name" takes the rest: no value is cut and
    // nothing scrolls sideways once the tree has room.
    view()->resize(1260, 600);
    view()->fitColumns();
    const int value1 = view()->columnWidth(1), value2 = view()->columnWidth(2);
    EXPECT_EQ(view()->columnWidth(0) + value1 + value2, view()->viewport()->width());
    EXPECT_GE(value1 + value2, 150);
    const QFontMetrics fm(view()->font());
    // ... but on a wide tree the values stay next to their names: "Name" is as wide as its
    // longest caption, each on one line, and "Parameter 2" takes the rest.
    int longest = 0;
    trees.VT().forEach([&](ParamNode *n) {
        const int room = view()->paramDelegate()->CaptionWidth(n, view()->columnWidth(0));
        QFont f = view()->font();
        f.setBold(n->isChapter());
        const int text = QFontMetrics(f).horizontalAdvance(trees.CellText(n, 0));
        EXPECT_LE(text, room) << trees.CellText(n, 0).toStdString();
        longest = qMax(longest, text + view()->columnWidth(0) - room);
    });
    EXPECT_LE(view()->columnWidth(0), longest + 40);
    trees.VT().forEach([&](ParamNode *n) {
        if (n->isParameter()) {
            EXPECT_LT(fm.horizontalAdvance(trees.CellText(n, 1)), value1);
            EXPECT_LT(fm.horizontalAdvance(trees.CellText(n, 2)), value2) << trees.CellText(n, 2).toStdString();
        }
    });
    // Long option names take more rows.
    view()->setColumnWidth(0, 120);
    ParamNode *option = FunctionNode(trees.VT(), 0x18)->child(2);
    const int textWidth = view()->fontMetrics().horizontalAdvance(trees.CellText(option, 0));
    EXPECT_GE(view()->paramDelegate()->rowHeight(option), (textWidth / (120 - 78) + 1) * 18);
    // Every wrapped caption fits its row, function rows too: none is cut at the top or bottom.
    for (const int width : {120, 260}) {
        view()->setColumnWidth(0, width);
        trees.VT().forEach([&](ParamNode *n) {
            const ParamTreeDelegate *delegate = view()->paramDelegate();
            if (!n->MultiLine || delegate->CaptionWidth(n, width) <= 0)
                return;
            const QRect needed = fm.boundingRect(QRect(0, 0, delegate->CaptionWidth(n, width), 1 << 20),
                                                 Qt::TextWordWrap, trees.CellText(n, 0));
            EXPECT_LE(needed.height(), delegate->rowHeight(n)) << trees.CellText(n, 0).toStdString() << " at " << width;
        });
    }
    const QString shortName = trees.CellText(FunctionNode(trees.VT(), 0x18), 0);
    view()->setColumnWidth(0, 1000);
    EXPECT_EQ(view()->paramDelegate()->rowHeight(FunctionNode(trees.VT(), 0x18)), 18) << shortName.toStdString();
    EXPECT_EQ(view()->paramModel()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
              ParamTreeModel::ColumnTitle(1));
}

// The page's "Save PIN to template" box, checked and unchecked after connecting, decides
// whether a saved template carries the typed PIN.
TEST_F(SettingsWindow, SavePinBoxDecidesWhetherTheTemplateCarriesThePin)
{
    ASSERT_TRUE(ReadAll());
    TemplatesPage templatesPage(trees);
    flows->ConnectTemplatesPage(&templatesPage);
    ASSERT_TRUE(templatesPage.savePinBox()->isEnabled());
    qputenv("XDG_DATA_HOME", QDir::tempPath().toLocal8Bit() + "/settings-window-test");
    QTemporaryDir dir;
    trees.SetPinText("5678");
    const auto savedPin = [&](const char *name) {
        dialogs.fileAnswers = {dir.filePath(name)};
        QTest::mouseClick(templatesPage.saveButton(), Qt::LeftButton);
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray plain = Rc4(TemplateKey(TemplatePassPhrase()), f.readAll());
        const int mapAt = uint8_t(plain[3]) | uint8_t(plain[4]) << 8;
        return plain.mid(mapAt, 4).toHex(); // the map's function numbers 1-4
    };
    templatesPage.savePinBox()->setChecked(true);
    EXPECT_EQ(savedPin("with.tpl"), "01020304");
    templatesPage.savePinBox()->setChecked(false);
    EXPECT_EQ(savedPin("without.tpl"), "ffffffff");
}

TEST_F(SettingsWindow, SavedTemplateCapturesOnlyTheEndMarkAndLoadsBack)
{
    ASSERT_TRUE(ReadAll());
    TemplatesPage templatesPage(trees);
    flows->ConnectTemplatesPage(&templatesPage);
    EXPECT_TRUE(templatesPage.savePinBox()->isEnabled());
    qputenv("XDG_DATA_HOME", QDir::tempPath().toLocal8Bit() + "/settings-window-test");
    QTemporaryDir dir;
    const QString file = dir.filePath("module.tpl");

    module->ClearReceived();
    dialogs.fileAnswers = {file};
    QTest::mouseClick(templatesPage.saveButton(), Qt::LeftButton);
    std::vector<int> sets;
    for (const BusCommand &c : BusCommands(0x14))
        sets.push_back(c.bytes[0]);
    EXPECT_EQ(sets, std::vector<int>{0x11}); // short-form commands still reach the module
    EXPECT_FALSE(rz->templateFlag());
    EXPECT_EQ(dialogs.progress.size(), 0); // no progress dialog while capturing

    // Change the tree, load the template: the module's values come back.
    FunctionNode(trees.VT(), 0x12)->child(0)->Checked = true;
    dialogs.fileAnswers = {file};
    QTest::mouseClick(templatesPage.loadButton(), Qt::LeftButton);
    EXPECT_EQ(dialogs.messages.last().text, WideMess(56));
    EXPECT_TRUE(FunctionNode(trees.VT(), 0x12)->child(2)->Checked);
    EXPECT_FALSE(trees.TemplateCarriesPin());
}

} // namespace
