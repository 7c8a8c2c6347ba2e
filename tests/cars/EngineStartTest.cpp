/*
 * Tests that feed engine-start blocks to EngineStartPage::OnAutoStartParameters and check the
 * check boxes, panels, choosers and day times it sets. They also check the tabVisibilityChanged
 * emissions that the fixture records. block builds a zeroed 48-byte block with chosen bytes set,
 * and SetUp connects the signal before each test so every emission lands in tab. A parameterised
 * suite pairs a byte offset and value with one chooser and its expected text. Other tests cover
 * out-of-range values, day times, read-only inputs, disconnects and short blocks.
 */
#include "EngineStartPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTest>
#include <QTimeEdit>
#include <gtest/gtest.h>

namespace {

// Bytes not listed stay zero; each index must be below 48, since d[i] is written without a bounds
// check.
ByteVector block(std::initializer_list<std::pair<size_t, uint8_t>> bytes)
{
    ByteVector d(48, 0);
    for (auto [i, v] : bytes)
        d[i] = v;
    return d;
}

class EngineStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comparing tab with {true} checks that the tab was shown and also that it was signalled
        // only once.
        QObject::connect(&page, &EngineStartPage::tabVisibilityChanged, [this](bool v) { tab.append(v); });
    }
    EngineStartPage page;
    QList<bool> tab;
};

TEST_F(EngineStart, SectionBitsTickBoxesAndShowPanels)
{
    // 0x05 sets bits 0 and 2, so periodic and voltage are ticked while temperature (bit 1) and
    // alarm clock (bit 3) stay clear.
    page.OnAutoStartParameters(block({{0, 0x05}}));
    EXPECT_TRUE(page.PeriodicCheckBox->isChecked());
    EXPECT_FALSE(page.PeriodicPanel->isHidden());
    EXPECT_FALSE(page.TemperatureCheckBox->isChecked());
    EXPECT_TRUE(page.TemperaturePanel->isHidden());
    EXPECT_TRUE(page.VoltageCheckBox->isChecked());
    EXPECT_FALSE(page.VoltagePanel->isHidden());
    EXPECT_FALSE(page.AlarmClockCheckBox->isChecked());
    EXPECT_TRUE(page.AlarmClockPanel->isHidden());
    EXPECT_EQ(tab, QList<bool>{true});

    page.TemperatureCheckBox->setChecked(true); // local change shows the panel
    EXPECT_FALSE(page.TemperaturePanel->isHidden());
}

struct ChooserCase {
    const char *name;
    size_t byte;
    uint8_t value;
    // A pointer to member lets the one test body reach whichever chooser a case names, through
    // page.*c.box.
    QComboBox *EngineStartPage::*box;
    const char *text; // nullptr: the chooser keeps its previous item
};
// gtest prints the case name on failure instead of a dump of the struct's bytes.
void PrintTo(const ChooserCase &c, std::ostream *os) { *os << c.name; }

class EngineStartChooser : public EngineStart, public ::testing::WithParamInterface<ChooserCase> {};

TEST_P(EngineStartChooser, SelectsOnlyWithinItsList)
{
    const ChooserCase &c = GetParam();
    QComboBox *box = page.*c.box;
    // Starting from index 3 tells a refused value, which leaves index 3's text, apart from a reset
    // to the first item.
    box->setCurrentIndex(3);
    const QString before = box->currentText();
    page.OnAutoStartParameters(block({{c.byte, c.value}}));
    EXPECT_EQ(box->currentText(), c.text ? QString::fromUtf8(c.text) : before);
}

// The cases bracket each list. The temperature byte is read as signed, so 0xF6 is -10, and only 0
// down to -25 is accepted. Voltage is in tenths shown with a comma: 120 gives "12" and 101 gives
// "10,1", while 99 and 126 are refused. Periodic duration takes 45 but not 4 or 46, and period
// takes 2 but not 25.
INSTANTIATE_TEST_SUITE_P(
    Bytes, EngineStartChooser,
    ::testing::Values(ChooserCase{"temperatureMinus10", 9, 0xF6, &EngineStartPage::TemperatureComboBox, "-10"},
                      ChooserCase{"temperatureZero", 9, 0, &EngineStartPage::TemperatureComboBox, "0"},
                      ChooserCase{"temperatureMinus25", 9, 0xE7, &EngineStartPage::TemperatureComboBox, "-25"},
                      ChooserCase{"temperatureMinus26", 9, 0xE6, &EngineStartPage::TemperatureComboBox, nullptr},
                      ChooserCase{"temperaturePositive", 9, 0x05, &EngineStartPage::TemperatureComboBox, nullptr},
                      ChooserCase{"voltage120", 13, 120, &EngineStartPage::VoltageComboBox, "12"},
                      ChooserCase{"voltage101", 13, 101, &EngineStartPage::VoltageComboBox, "10,1"},
                      ChooserCase{"voltage125", 13, 125, &EngineStartPage::VoltageComboBox, "12,5"},
                      ChooserCase{"voltage99", 13, 99, &EngineStartPage::VoltageComboBox, nullptr},
                      ChooserCase{"voltage126", 13, 126, &EngineStartPage::VoltageComboBox, nullptr},
                      ChooserCase{"periodicDuration46", 4, 46, &EngineStartPage::PeriodicDurationComboBox, nullptr},
                      ChooserCase{"periodicDuration45", 4, 45, &EngineStartPage::PeriodicDurationComboBox, "45"},
                      ChooserCase{"periodicDuration4", 4, 4, &EngineStartPage::PeriodicDurationComboBox, nullptr},
                      ChooserCase{"period2", 5, 2, &EngineStartPage::PeriodComboBox, "2"},
                      ChooserCase{"period25", 5, 25, &EngineStartPage::PeriodComboBox, nullptr},
                      ChooserCase{"temperatureDuration", 8, 20, &EngineStartPage::TemperatureDurationComboBox, "20"},
                      ChooserCase{"voltageDuration", 12, 5, &EngineStartPage::VoltageDurationComboBox, "5"},
                      ChooserCase{"alarmDuration", 16, 30, &EngineStartPage::AlarmClockDurationComboBox, "30"}),
    [](const auto &info) { return std::string(info.param.name); });

// The second block's duration of 46 is refused while its period of 24 still applies, so each
// chooser is judged on its own byte.
TEST_F(EngineStart, PeriodicDurationOutOfRangeLeavesItWhateverThePeriod)
{
    page.OnAutoStartParameters(block({{4, 10}, {5, 3}}));
    page.OnAutoStartParameters(block({{4, 46}, {5, 24}}));
    EXPECT_EQ(page.PeriodicDurationComboBox->currentText(), "10");
    EXPECT_EQ(page.PeriodComboBox->currentText(), "24");
}

TEST_F(EngineStart, DaysFollowHourAndMinute)
{
    // From byte 17 on, days take hour and minute pairs: day 0 is 6:30, day 1 has hour 24, day 2
    // has minute 60, day 3 is 0:00, and day 6 is 23:59 at bytes 29 and 30.
    page.OnAutoStartParameters(block({{17, 6}, {18, 30}, {19, 24}, {20, 0}, {21, 23}, {22, 60}, {29, 23}, {30, 59}}));
    EXPECT_TRUE(page.DayCheckBoxes[0]->isChecked());
    EXPECT_FALSE(page.DayTimeEdits[0]->isHidden());
    EXPECT_EQ(page.DayTimeEdits[0]->time(), QTime(6, 30));
    EXPECT_FALSE(page.DayCheckBoxes[1]->isChecked()); // hour 24
    EXPECT_TRUE(page.DayTimeEdits[1]->isHidden());
    // The refused hour 24 is not written, so day 1's edit still shows 08:00.
    EXPECT_EQ(page.DayTimeEdits[1]->time(), QTime(8, 0));
    EXPECT_FALSE(page.DayCheckBoxes[2]->isChecked()); // minute 60
    EXPECT_TRUE(page.DayCheckBoxes[3]->isChecked());  // 00:00 is a time
    EXPECT_EQ(page.DayTimeEdits[6]->time(), QTime(23, 59));
    EXPECT_EQ(page.DayTimeEdits[6]->displayFormat(), "HH:mm");

    // An inactive day keeps its time.
    page.OnAutoStartParameters(block({{17, 99}}));
    EXPECT_TRUE(page.DayTimeEdits[0]->isHidden());
    EXPECT_EQ(page.DayTimeEdits[0]->time(), QTime(6, 30));
}

TEST_F(EngineStart, APageThatIsAViewTakesNoChange)
{
    page.OnAutoStartParameters(block({{0, 0x0F}, {17, 6}, {18, 30}}));
    // Every check box, chooser and time is shown but cannot be changed: a click leaves the tick.
    QList<QWidget *> inputs;
    for (QWidget *w : page.findChildren<QWidget *>())
        if (qobject_cast<QCheckBox *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QTimeEdit *>(w))
            inputs << w;
    // The lower bound counts 4 section boxes, 7 day boxes, 7 time edits and 7 choosers.
    ASSERT_GE(inputs.size(), 4 + 7 + 7 + 7);
    for (QWidget *w : inputs)
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    page.show();
    // A disabled box ignores the click, so the tick set by byte 0 stays, and the note label is
    // shown.
    QTest::mouseClick(page.PeriodicCheckBox, Qt::LeftButton);
    EXPECT_TRUE(page.PeriodicCheckBox->isChecked());
    EXPECT_FALSE(page.findChild<QWidget *>("EngineStartNoteLabel")->isHidden());
}

TEST_F(EngineStart, TabGoesOnDisconnectAndComesBackWithTheNextBlock)
{
    // ModuleDisconnected emits false; the next block shows the tab again and its period of 6 is
    // applied.
    page.OnAutoStartParameters(block({{0, 1}, {5, 4}}));
    page.ModuleDisconnected();
    page.OnAutoStartParameters(block({{0, 1}, {5, 6}}));
    EXPECT_EQ(tab, (QList<bool>{true, false, true}));
    EXPECT_EQ(page.PeriodComboBox->currentText(), "6");
}

TEST_F(EngineStart, ShortBlockChangesNothing)
{
    page.OnAutoStartParameters(block({{0, 0x0F}, {5, 4}}));
    // A 30-byte block is too short to read: no field changes and no further signal is emitted.
    page.OnAutoStartParameters(ByteVector(30, 0));
    EXPECT_TRUE(page.AlarmClockCheckBox->isChecked());
    EXPECT_EQ(page.PeriodComboBox->currentText(), "4");
    EXPECT_EQ(tab, QList<bool>{true});
}

TEST_F(EngineStart, ChoosersStartAtTheirFirstItem)
{
    // Before any block arrives, the choosers already hold their fixed lists; the voltage list's 26
    // items match 10,0 to 12,5 in steps of 0,1.
    EXPECT_EQ(page.PeriodComboBox->count(), 23);
    EXPECT_EQ(page.TemperatureComboBox->itemText(25), "-25");
    EXPECT_EQ(page.VoltageComboBox->count(), 26);
    EXPECT_EQ(page.AlarmClockDurationComboBox->currentText(), "5");
    EXPECT_FALSE(page.PeriodComboBox->isEditable());
}

} // namespace
