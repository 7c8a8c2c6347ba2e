/*
 * Builds a read-only page that shows a module's automatic engine start settings in four sections:
 * periodic, low temperature, low battery voltage and alarm clock. Each section is a checkbox whose
 * panel of choosers shows only while it is checked. DecodeAutoStartParameters turns a raw block of
 * at least 31 bytes into indexes into those choosers and into day times. OnAutoStartParameters
 * applies them and asks for the tab to be shown, while ModuleDisconnected asks for it to be
 * hidden. Every input control is disabled once the page is built.
 */
#include "EngineStartPage.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// These counts must match the lists the constructor builds: numbers(5, 45, 1) gives 41 items,
// numbers(2, 24, 1) gives 23, numbers(0, -25, -1) gives 26, and tenths 100 to 125 give 26.
constexpr int kDurationItems = 41;    // 5 ... 45 min
constexpr int kPeriodItems = 23;      // 2 ... 24 h
constexpr int kTemperatureItems = 26; // 0 ... -25 °C
constexpr int kVoltageItems = 26;     // 10,0 ... 12,5 V
// Bytes 17 to 30 hold the seven days as hour and minute pairs, so the last index read is 30 and a
// block needs 31 bytes.
constexpr size_t kBytesRead = 31;     // up to the minute of Sunday

// Maps a raw value onto a chooser index counted from first, and anything outside first to first +
// count - 1 gives no index. Example: 7 with first 5 gives index 2, and 46 with count 41 gives
// none.
std::optional<int> indexFrom(int value, int first, int count)
{
    const int index = value - first;
    return (index >= 0 && index < count) ? std::optional(index) : std::nullopt;
}

template <class W>
W *named(W *w, const char *name)
{
    // Sets the object name and hands back the same pointer with its own type, so a widget is
    // created, named and stored in one expression.
    w->setObjectName(name);
    return w;
}

QComboBox *chooser(QWidget *parent, const char *name, const QStringList &items)
{
    // Creates a combo box on parent holding items, with the first one selected.
    auto *box = named(new QComboBox(parent), name);
    box->addItems(items);
    box->setCurrentIndex(0);
    return box;
}

QStringList numbers(int from, int to, int step)
{
    QStringList out;
    // Counts inclusively toward to, upward for a positive step and downward for a negative one, so
    // numbers(0, -25, -1) gives "0" through "-25".
    for (int v = from; step > 0 ? v <= to : v >= to; v += step)
        out << QString::number(v);
    return out;
}

} // namespace

std::optional<TAutoStartSettings> DecodeAutoStartParameters(const ByteVector &d)
{
    // A short block yields nothing at all rather than a partly decoded one.
    if (d.size() < kBytesRead)
        return std::nullopt;
    TAutoStartSettings s;
    // The low four bits of byte 0 switch the sections on, in the order periodic, temperature,
    // voltage, alarm clock, as OnAutoStartParameters applies Enabled.
    for (int bit = 0; bit < 4; ++bit)
        s.Enabled[size_t(bit)] = (d[0] >> bit) & 1;
    s.PeriodicDuration = indexFrom(d[4], 5, kDurationItems);
    s.Period = indexFrom(d[5], 2, kPeriodItems);
    s.TemperatureDuration = indexFrom(d[8], 5, kDurationItems);
    // Byte 9 is read as a signed byte and negated to match the list from 0 down to -25. Byte 0xF6
    // is -10, negated 10, the index of "-10"; a temperature above zero gives a negative index and
    // so none.
    s.Temperature = indexFrom(-int(int8_t(d[9])), 0, kTemperatureItems);
    s.VoltageDuration = indexFrom(d[12], 5, kDurationItems);
    // Voltage comes in tenths of a volt: 115 gives index 15, the item "11,5".
    s.Voltage = indexFrom(d[13], 100, kVoltageItems);
    s.AlarmClockDuration = indexFrom(d[16], 5, kDurationItems);
    for (size_t day = 0; day < 7; ++day) {
        // Day d takes bytes 17 + 2d and 18 + 2d, so Monday's 7 and 30 give an active 07:30. An
        // hour above 23 or a minute above 59 marks the day inactive.
        const int hour = d[17 + 2 * day], minute = d[18 + 2 * day];
        s.Days[day] = {hour <= 23 && minute <= 59, hour, minute};
    }
    return s;
}

namespace {
// A row "label +5 box +2 unit" that follows its caption.
void valueRow(QVBoxLayout *rows, QWidget *panel, QLabel *&label, const char *labelName, const char *caption,
              QComboBox *box, QLabel *&unit, const char *unitName, const char *unitText)
{
    auto *line = new QHBoxLayout;
    // Spacing is zeroed so that only the explicit 5 and 2 pixel gaps separate label, box and unit,
    // and the trailing stretch keeps the row packed to the left. The new labels reach the page's
    // members through the reference parameters.
    line->setSpacing(0);
    label = named(new QLabel(caption, panel), labelName);
    unit = named(new QLabel(QString::fromUtf8(unitText), panel), unitName);
    line->addWidget(label);
    line->addSpacing(5);
    line->addWidget(box);
    line->addSpacing(2);
    line->addWidget(unit);
    line->addStretch(1);
    rows->addLayout(line);
}
} // namespace

EngineStartPage::EngineStartPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName("EngineStartView");
    // All four duration choosers share this 41-item list, 5 to 45 minutes.
    const QStringList durations = numbers(5, 45, 1);
    QStringList voltages;
    // Tenths 100 to 125 become volt texts with a comma decimal, and whole values drop it: 100
    // gives "10", 105 gives "10,5".
    for (int tenths = 100; tenths <= 125; ++tenths)
        voltages << (tenths % 10 ? QString("%1,%2").arg(tenths / 10).arg(tenths % 10) : QString::number(tenths / 10));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    auto *note = named(new QLabel(QStringLiteral("Shown as the module reports them; they cannot be changed here."), this),
                       "EngineStartNoteLabel");
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: rgb(90,90,90); font-style: italic;"));
    column->addWidget(note);

    // section adds a checkbox and its hidden panel to the column and returns the panel's row
    // layout. The choosers below are created on that panel before valueRow places them.
    const auto section = [&](QCheckBox *&box, const char *boxName, const char *caption, QWidget *&panel,
                             const char *panelName) { return addSection(column, box, boxName, caption, panel, panelName); };
    auto *rows = section(PeriodicCheckBox, "PeriodicCheckBox", "Enable periodical engine start", PeriodicPanel,
                         "PeriodicPanel");
    PeriodComboBox = chooser(PeriodicPanel, "PeriodComboBox", numbers(2, 24, 1));
    PeriodicDurationComboBox = chooser(PeriodicPanel, "PeriodicDurationComboBox", durations);
    valueRow(rows, PeriodicPanel, PeriodLabel, "PeriodLabel", "Period", PeriodComboBox, PeriodUnitLabel,
             "PeriodUnitLabel", "h");
    valueRow(rows, PeriodicPanel, PeriodicDurationLabel, "PeriodicDurationLabel", "Duration", PeriodicDurationComboBox,
             PeriodicDurationUnitLabel, "PeriodicDurationUnitLabel", "min");

    rows = section(TemperatureCheckBox, "TemperatureCheckBox", "Enable engine start  by low temperature",
                   TemperaturePanel, "TemperaturePanel");
    TemperatureComboBox = chooser(TemperaturePanel, "TemperatureComboBox", numbers(0, -25, -1));
    TemperatureDurationComboBox = chooser(TemperaturePanel, "TemperatureDurationComboBox", durations);
    valueRow(rows, TemperaturePanel, TemperatureLabel, "TemperatureLabel", "Temperature", TemperatureComboBox,
             TemperatureUnitLabel, "TemperatureUnitLabel", "°C");
    valueRow(rows, TemperaturePanel, TemperatureDurationLabel, "TemperatureDurationLabel", "Duration",
             TemperatureDurationComboBox, TemperatureDurationUnitLabel, "TemperatureDurationUnitLabel", "min");

    rows = section(VoltageCheckBox, "VoltageCheckBox", "Enable engine start by low battery voltage", VoltagePanel,
                   "VoltagePanel");
    VoltageComboBox = chooser(VoltagePanel, "VoltageComboBox", voltages);
    VoltageDurationComboBox = chooser(VoltagePanel, "VoltageDurationComboBox", durations);
    valueRow(rows, VoltagePanel, VoltageLabel, "VoltageLabel", "Battery voltage", VoltageComboBox, VoltageUnitLabel,
             "VoltageUnitLabel", "V");
    valueRow(rows, VoltagePanel, VoltageDurationLabel, "VoltageDurationLabel", "Duration", VoltageDurationComboBox,
             VoltageDurationUnitLabel, "VoltageDurationUnitLabel", "min");

    rows = section(AlarmClockCheckBox, "AlarmClockCheckBox", "Enable engine start by alarm clock", AlarmClockPanel,
                   "AlarmClockPanel");
    // The seven day rows come before the duration row in the alarm clock panel.
    rows->addLayout(buildAlarmClockDays());
    AlarmClockDurationComboBox = chooser(AlarmClockPanel, "AlarmClockDurationComboBox", durations);
    valueRow(rows, AlarmClockPanel, AlarmClockDurationLabel, "AlarmClockDurationLabel", "Duration",
             AlarmClockDurationComboBox, AlarmClockDurationUnitLabel, "AlarmClockDurationUnitLabel", "min");
    // The stretch keeps the sections at the top. The disabling below runs after every child
    // exists; QTimeEdit is a QAbstractSpinBox, so the day times are disabled too, while labels and
    // panels stay enabled.
    column->addStretch(1);
    // A view: nothing on it goes to the module, so nothing on it takes a change either.
    for (QWidget *w : findChildren<QWidget *>())
        if (qobject_cast<QAbstractButton *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w))
            w->setEnabled(false);
}

QVBoxLayout *EngineStartPage::addSection(QVBoxLayout *column, QCheckBox *&box, const char *boxName, const char *caption,
                                         QWidget *&panel, const char *panelName)
{
    box = named(new QCheckBox(caption, this), boxName);
    panel = named(new QWidget(this), panelName);
    auto *rows = new QVBoxLayout(panel);
    // Rows are indented 20 pixels under their checkbox.
    rows->setContentsMargins(20, 0, 0, 6);
    column->addWidget(box);
    column->addWidget(panel);
    // The panel starts hidden and follows its checkbox from here on.
    connect(box, &QCheckBox::toggled, panel, &QWidget::setVisible);
    panel->hide();
    return rows;
}

QLayout *EngineStartPage::buildAlarmClockDays()
{
    // Each row holds the caption, the checkbox's object name and the time edit's object name. Row
    // 0 is Monday, and OnAutoStartParameters pairs Days[d] with row d.
    static const char *const dayNames[7][3] = {
        {"Monday", "MondayCheckBox", "MondayTimeEdit"},          {"Tuesday", "TuesdayCheckBox", "TuesdayTimeEdit"},
        {"Wednesday", "WednesdayCheckBox", "WednesdayTimeEdit"}, {"Thursday", "ThursdayCheckBox", "ThursdayTimeEdit"},
        {"Friday", "FridayCheckBox", "FridayTimeEdit"},          {"Saturday", "SaturdayCheckBox", "SaturdayTimeEdit"},
        {"Sunday", "SundayCheckBox", "SundayTimeEdit"}};
    auto *days = new QGridLayout;
    days->setHorizontalSpacing(5);
    for (size_t d = 0; d < 7; ++d) {
        QCheckBox *box = named(new QCheckBox(dayNames[d][0], AlarmClockPanel), dayNames[d][1]);
        // Each time starts at 08:00 until a block sets an active day's time.
        QTimeEdit *time = named(new QTimeEdit(QTime(8, 0), AlarmClockPanel), dayNames[d][2]);
        time->setDisplayFormat("HH:mm");
        // Only an active day shows its time; an inactive one keeps it for when it comes back.
        time->hide();
        connect(box, &QCheckBox::toggled, time, &QWidget::setVisible);
        days->addWidget(box, int(d), 0);
        days->addWidget(time, int(d), 1);
        DayCheckBoxes[d] = box;
        DayTimeEdits[d] = time;
    }
    // Column 2 takes the spare width, so the checkbox and time columns stay narrow.
    days->setColumnStretch(2, 1);
    return days;
}

void EngineStartPage::setSection(QCheckBox *box, QWidget *panel, bool on)
{
    box->setChecked(on);
    // The panel's visibility is set directly as well, since toggled fires only when the checked
    // state actually changes.
    panel->setVisible(on);
}

void EngineStartPage::OnAutoStartParameters(const ByteVector &Data)
{
    const auto s = DecodeAutoStartParameters(Data);
    if (!s)
        return; // the controls keep what the last good block set
    setSection(PeriodicCheckBox, PeriodicPanel, s->Enabled[0]);
    setSection(TemperatureCheckBox, TemperaturePanel, s->Enabled[1]);
    setSection(VoltageCheckBox, VoltagePanel, s->Enabled[2]);
    setSection(AlarmClockCheckBox, AlarmClockPanel, s->Enabled[3]);
    // A missing index, or one past the chooser's end, leaves the current item as it was.
    const auto select = [](QComboBox *box, const std::optional<int> &index) {
        if (index && *index < box->count())
            box->setCurrentIndex(*index);
    };
    select(PeriodicDurationComboBox, s->PeriodicDuration);
    select(PeriodComboBox, s->Period);
    select(TemperatureDurationComboBox, s->TemperatureDuration);
    select(TemperatureComboBox, s->Temperature);
    select(VoltageDurationComboBox, s->VoltageDuration);
    select(VoltageComboBox, s->Voltage);
    select(AlarmClockDurationComboBox, s->AlarmClockDuration);
    for (size_t d = 0; d < 7; ++d) {
        const auto &day = s->Days[d];
        DayCheckBoxes[d]->setChecked(day.Active);
        DayTimeEdits[d]->setVisible(day.Active);
        // Only an active day gets a new time, and the decoder has already bounded its hour to 23
        // and its minute to 59, so QTime gets a valid time.
        if (day.Active)
            DayTimeEdits[d]->setTime(QTime(day.Hour, day.Minute));
    }
    // Emitted only after a block decodes; a short block returns early and emits nothing.
    emit tabVisibilityChanged(true);
}

void EngineStartPage::ModuleDisconnected()
{
    // Only the tab's visibility changes, and the controls keep their last values until the next
    // good block.
    emit tabVisibilityChanged(false);
}
