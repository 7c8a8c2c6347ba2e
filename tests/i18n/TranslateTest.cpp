// Language records onto real widgets, offscreen.
#include "FormTranslation.h"
#include "LanguageEngine.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// A lamp as the window builds it: its own class declares the text.
class TestLed : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
public:
    using QWidget::QWidget;
    QString text() const { return caption; }
    void setText(const QString &t) { caption = t; }

private:
    // Holds the caption behind the declared text property, so setProperty("text") on a TestLed
    // calls setText and lands here instead of creating a dynamic property.
    QString caption;
};

namespace {

// Fields go in the order name, class, text, hint; the default hint "tip" is the tooltip ClassRows
// expects on every translated row.
ComponentRecord Record(const QByteArray &name, const QByteArray &cls, const QByteArray &text,
                    const QByteArray &hint = "tip")
{
    return {name, cls, text, hint};
}

// The widget's caption, whatever kind it is.
QString CaptionOf(QObject *o)
{
    // A group box shows its caption as its title, so its title is read directly instead of the
    // "text" property.
    if (auto *g = qobject_cast<QGroupBox *>(o))
        return g->title();
    return o->property("text").toString();
}

// One table row: the record's class name, a factory for the object it is applied to, and whether
// the engine is expected to change that object; name doubles as the test name.
struct ClassCase {
    const char *name;
    QByteArray cls;
    std::function<QObject *(QWidget *form)> make;
    bool translated;
};
// Lets gtest print a row by its name instead of dumping the bytes of the std::function member.
void PrintTo(const ClassCase &c, std::ostream *os) { *os << c.name; }

class ClassRows : public ::testing::TestWithParam<ClassCase> {};

// Each factory parents a new W to the form with caption "design", so a row that is left alone
// ("design") can be told apart from a translated one ("new"). The if constexpr keeps setTitle from
// being compiled for types that have no such method.
template <class W> std::function<QObject *(QWidget *)> Make()
{
    return [](QWidget *form) -> QObject * {
        auto *w = new W(form);
        if constexpr (std::is_base_of_v<QGroupBox, W>)
            w->setTitle("design");
        else
            w->setProperty("text", "design");
        return w;
    };
}

// The object is named "C" to match the record's name. A translated row must show "new" with
// tooltip "tip"; any other row keeps "design" and an empty tooltip. A QAction is not a QWidget, so
// for the menu-item row only the caption is checked.
TEST_P(ClassRows, RecordClassDecidesTheWidgetKind)
{
    LanguageEngine::Reset();
    QWidget form;
    QObject *target = GetParam().make(&form);
    target->setObjectName("C");
    LanguageEngine::TranslateComponent(Record("C", GetParam().cls, "new"), target);
    EXPECT_EQ(CaptionOf(target), GetParam().translated ? "new" : "design");
    if (auto *w = qobject_cast<QWidget *>(target)) {
        EXPECT_EQ(w->toolTip(), GetParam().translated ? "tip" : "");
    }
}

// Neither the class name alone nor the widget kind alone decides the outcome. "TLabel" changes a
// QLabel but not a QCheckBox. Lower-case "ttntlabel" changes nothing, while "TTNTCHECKBOX" and
// "ttntgroupbox" are applied, so case matters for some class names and not for others.
// "TTntRadioGroup" leaves a plain QGroupBox untouched.
INSTANTIATE_TEST_SUITE_P(
    Table, ClassRows,
    ::testing::Values(ClassCase{"LabelOnLabel", "TLabel", Make<QLabel>(), true},
                      ClassCase{"LabelOnCheckBox", "TLabel", Make<QCheckBox>(), false},
                      ClassCase{"TntLabelIsExact", "ttntlabel", Make<QLabel>(), false},
                      ClassCase{"TntCheckBoxAnyCase", "TTNTCHECKBOX", Make<QCheckBox>(), true},
                      ClassCase{"ButtonOnPushButton", "TButton", Make<QPushButton>(), true},
                      ClassCase{"ButtonOnCheckBox", "TButton", Make<QCheckBox>(), false},
                      ClassCase{"FlatRadioOnRadio", "TFlatRadioButton", Make<QRadioButton>(), true},
                      ClassCase{"RadioOnButton", "TTntRadioButton", Make<QPushButton>(), false},
                      ClassCase{"GroupBoxOnGroupBox", "ttntgroupbox", Make<QGroupBox>(), true},
                      ClassCase{"PanelOnLabel", "TPanel", Make<QLabel>(), true},
                      ClassCase{"LedOnLamp", "TVrLed", Make<TestLed>(), true},
                      ClassCase{"LedOnLabel", "TVrLed", Make<QLabel>(), false},
                      ClassCase{"ShrinkPanelOnGroupBox", "TSchrinkPanel", Make<QGroupBox>(), true},
                      ClassCase{"TntRadioGroupChangesNothing", "TTntRadioGroup", Make<QGroupBox>(), false},
                      ClassCase{"UnknownClass", "TEdit", Make<QLineEdit>(), false},
                      ClassCase{"MenuItemOnAction", "TMenuItem",
                                [](QWidget *form) -> QObject * { return new QAction("design", form); }, true}),
    [](const ::testing::TestParamInfo<ClassCase> &info) { return std::string(info.param.name); });

// selected is the index set before translation and index the one expected after; items is the
// record text with entries separated by tabs.
struct ComboCase {
    const char *name;
    int selected; // before
    QByteArray items;
    QStringList expected;
    int index; // after
};
void PrintTo(const ComboCase &c, std::ostream *os) { *os << c.name; }

class ComboRule : public ::testing::TestWithParam<ComboCase> {};

// The spies are attached only after the starting index is set, so they count only what the
// translation itself emits, and it must emit neither signal.
TEST_P(ComboRule, ItemsReplacedIndexKeptOrResetNoChangeEvent)
{
    LanguageEngine::Reset();
    const ComboCase &c = GetParam();
    QComboBox combo;
    combo.addItems({"one", "two", "three"});
    combo.setCurrentIndex(c.selected);
    QSignalSpy index(&combo, &QComboBox::currentIndexChanged);
    QSignalSpy text(&combo, &QComboBox::currentTextChanged);
    LanguageEngine::TranslateComponent(Record("C", "TComboBox", c.items), &combo);
    QStringList items;
    for (int i = 0; i < combo.count(); ++i)
        items << combo.itemText(i);
    EXPECT_EQ(items, c.expected);
    EXPECT_EQ(combo.currentIndex(), c.index);
    EXPECT_EQ(index.count(), 0);
    EXPECT_EQ(text.count(), 0);
}

// In the first row, "a\tb" yields two items, so the old index 2 is out of range and falls to 0. A
// single trailing tab ends the last item without adding one, while "a\tb\t\t" adds one empty item.
// Empty text leaves no items and index -1.
INSTANTIATE_TEST_SUITE_P(
    Table, ComboRule,
    ::testing::Values(ComboCase{"ThirdOfTwoFallsToFirst", 2, "a\tb", {"a", "b"}, 0},
                      ComboCase{"IndexKeptWhenItFits", 1, "a\tb\tc", {"a", "b", "c"}, 1},
                      ComboCase{"NothingSelectedStaysSo", -1, "a\tb", {"a", "b"}, -1},
                      ComboCase{"TwoTrailingTabsGiveOneEmptyItem", 0, "a\tb\t\t", {"a", "b", ""}, 0},
                      ComboCase{"OneTrailingTabGivesNone", 0, "a\t", {"a"}, 0},
                      ComboCase{"EmptyListSelectsNothing", 1, "", {}, -1}),
    [](const ::testing::TestParamInfo<ComboCase> &info) { return std::string(info.param.name); });

// The previously checked "x" button must be gone (exactly two buttons remain), and neither new
// button is checked.
TEST(Translate, RadioGroupRefilledWithoutSelection)
{
    LanguageEngine::Reset();
    QGroupBox group("old");
    auto *layout = new QVBoxLayout(&group);
    auto *first = new QRadioButton("x", &group);
    layout->addWidget(first);
    first->setChecked(true);
    // For a radio group the fourth field carries the tab-separated items instead of a hint; its
    // trailing tab adds no third button.
    LanguageEngine::TranslateComponent(Record("G", "TRadioGroup", "Mode", "Auto\tManual\t"), &group);
    EXPECT_EQ(group.title(), "Mode");
    const auto buttons = group.findChildren<QRadioButton *>();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[0]->text(), "Auto");
    EXPECT_EQ(buttons[1]->text(), "Manual");
    EXPECT_FALSE(buttons[0]->isChecked() || buttons[1]->isChecked());
}

// The tab sheet is located through its page widget, so only tab 1 changes and tab 0 keeps "first".
// For the labeled edit, the text goes to the label whose buddy is the edit, and the hint goes to
// the edit, not the label.
TEST(Translate, TabSheetSetsItsTabAndLabeledEditItsLabel)
{
    LanguageEngine::Reset();
    QWidget form;
    auto *tabs = new QTabWidget(&form);
    tabs->addTab(new QWidget, "first");
    auto *page = new QWidget;
    page->setObjectName("LogPage");
    tabs->addTab(page, "design");
    auto *edit = new QLineEdit(&form);
    auto *label = new QLabel("design", &form);
    label->setBuddy(edit);
    LanguageEngine::TranslateComponent(Record("LogPage", "TTntTabSheet", "Log", "log hint"), page);
    LanguageEngine::TranslateComponent(Record("PinEdit", "TLabeledEdit", "PIN:", "digits"), edit);
    EXPECT_EQ(tabs->tabText(1), "Log");
    EXPECT_EQ(tabs->tabToolTip(1), "log hint");
    EXPECT_EQ(tabs->tabText(0), "first");
    EXPECT_EQ(label->text(), "PIN:");
    EXPECT_EQ(edit->toolTip(), "digits");
    EXPECT_EQ(label->toolTip(), "");
}

// A small main window and a dialog it owns, both forms of the language file.
class ApplyLanguageTest : public ::testing::Test {
protected:
    // Reset runs first so that no language state carries over from an earlier test. The components
    // hang under an unnamed panel, so lookups must search below the form's direct children. The
    // dialog Form7 is a child of Form1, yet it is listed as a form of its own.
    void SetUp() override
    {
        LanguageEngine::Reset();
        form.setObjectName("Form1");
        form.setWindowTitle("design");
        auto *panel = new QWidget(&form); // components sit deeper than the form's own children
        label = new QLabel("No Module", panel);
        label->setObjectName("TntLabel2");
        check = new QCheckBox("Lock", panel);
        check->setObjectName("CheckBox1");
        dialog = new QDialog(&form);
        dialog->setObjectName("Form7");
        dialogLabel = new QLabel("design", dialog);
        dialogLabel->setObjectName("Inner");
        // 0xC4 0xE0 is "Да" in Windows 1251, "Äą" in Windows 1257.
        LanguageFileError error;
        // English declares a Missing component that no widget carries, and lists Inner under
        // Form1. Russian, the language at index 1, mentions only TntLabel2 under Form1 and
        // declares Form7 with Inner.
        ASSERT_TRUE(LanguageEngine::LoadLanguageBytes("%English\t0\t0\n=Form1\tLoader\n&TntLabel2\tTTntLabel\tNo Module\t\n"
                                              "&CheckBox1\tTCheckBox\tLock\t\n&Missing\tTLabel\tx\t\n&Inner\tTLabel\tx\t\n$Yes\n"
                                              "%Russian\t204\t1\n=Form1\t\xc7\xe0\xe3\xf0\xf3\xe7\xf7\xe8\xea\n"
                                              "&TntLabel2\tTTntLabel\t\xc4\xe0\t\n$\xc4\xe0\n"
                                              "=Form7\t\xc4\xe0\n&Inner\tTLabel\t\xc4\xe0\t\n",
                                              &error));
    }
    // The form lives for the whole fixture and owns the panel, the dialog and every widget, which
    // keeps the raw pointers below valid.
    QWidget form;
    QLabel *label, *dialogLabel;
    QCheckBox *check;
    QDialog *dialog;
};

// Language names match case-sensitively: "russian" is rejected, and the state loaded in SetUp
// (language 0, code page 1257) remains.
TEST_F(ApplyLanguageTest, UnknownNameChangesNothing)
{
    EXPECT_FALSE(LanguageEngine::ApplyLanguage("russian", {&form, dialog}));
    EXPECT_EQ(form.windowTitle(), "design");
    EXPECT_EQ(LanguageEngine::CurrentLanguage(), 0);
    EXPECT_EQ(LanguageEngine::CurrentCodePage().codePage, 1257);
}

// The Russian texts are decoded through code page 1251, which this language selects.
TEST_F(ApplyLanguageTest, TranslatesFormsFoundByNameThroughTheLanguageCodePage)
{
    ASSERT_TRUE(LanguageEngine::ApplyLanguage("Russian", {&form, dialog}));
    EXPECT_EQ(LanguageEngine::CurrentLanguage(), 1);
    EXPECT_EQ(LanguageEngine::CurrentCharset(), 204);
    EXPECT_EQ(LanguageEngine::CurrentCodePage().codePage, 1251);
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Загрузчик"));
    EXPECT_EQ(label->text(), QString::fromUtf8("Да"));
    EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("Да"));
    EXPECT_EQ(dialogLabel->text(), QString::fromUtf8("Да"));
    EXPECT_EQ(check->text(), "Lock"); // not mentioned in Russian: keeps what it had
}

// Returning to English rewrites the check box from "changed" back to "Lock", because English names
// it. FindComponent on Form1 does not reach into the owned dialog, so English's Inner under Form1
// matches nothing and the dialog label keeps its Russian text.
TEST_F(ApplyLanguageTest, SwitchingBackReappliesAndOwnedDialogsAreTheirOwnForms)
{
    ASSERT_TRUE(LanguageEngine::ApplyLanguage("Russian", {&form, dialog}));
    check->setText("changed");
    ASSERT_TRUE(LanguageEngine::ApplyLanguage("English", {&form, dialog}));
    EXPECT_EQ(label->text(), "No Module");
    EXPECT_EQ(check->text(), "Lock");
    EXPECT_EQ(form.windowTitle(), "Loader");
    // English names "Inner" under Form1, but it belongs to the dialog Form7.
    EXPECT_EQ(dialogLabel->text(), QString::fromUtf8("Да"));
    EXPECT_EQ(LanguageEngine::FindComponent(&form, "Inner"), nullptr);
}

} // namespace

#include "TranslateTest.moc"
