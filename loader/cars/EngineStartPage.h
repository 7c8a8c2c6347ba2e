#pragma once
// "Automatic engine start settings": a view of the module's engine-start block. Nothing on it
// goes to the module; local changes last until the next block.
#include "ByteHelpers.h"

#include <QWidget>
#include <array>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLayout;
class QTimeEdit;
class QVBoxLayout;

// What one block sets. A chooser index is present only when it falls within its list.
struct TAutoStartSettings {
    std::array<bool, 4> Enabled{}; // periodic, low temperature, low voltage, alarm clock
    std::optional<int> PeriodicDuration, Period, TemperatureDuration, Temperature, VoltageDuration, Voltage,
        AlarmClockDuration;
    struct Day {
        bool Active = false;
        int Hour = 0, Minute = 0;
    };
    std::array<Day, 7> Days{}; // Monday first
};

// Nothing when the block is too short to hold the bytes the view reads.
std::optional<TAutoStartSettings> DecodeAutoStartParameters(const ByteVector &data);

class EngineStartPage : public QWidget {
    Q_OBJECT
public:
    explicit EngineStartPage(QWidget *parent = nullptr);

    // The module reported its engine-start block (48 bytes).
    void OnAutoStartParameters(const ByteVector &Data);
    // The module went away: the tab goes until the next block.
    void ModuleDisconnected();

    QCheckBox *PeriodicCheckBox, *TemperatureCheckBox, *VoltageCheckBox, *AlarmClockCheckBox;
    QWidget *PeriodicPanel, *TemperaturePanel, *VoltagePanel, *AlarmClockPanel;
    QComboBox *PeriodComboBox, *PeriodicDurationComboBox;
    QComboBox *TemperatureComboBox, *TemperatureDurationComboBox;
    QComboBox *VoltageComboBox, *VoltageDurationComboBox;
    QComboBox *AlarmClockDurationComboBox;
    std::array<QCheckBox *, 7> DayCheckBoxes{};
    std::array<QTimeEdit *, 7> DayTimeEdits{};
    QLabel *PeriodLabel, *PeriodUnitLabel, *PeriodicDurationLabel, *PeriodicDurationUnitLabel;
    QLabel *TemperatureLabel, *TemperatureUnitLabel, *TemperatureDurationLabel, *TemperatureDurationUnitLabel;
    QLabel *VoltageLabel, *VoltageUnitLabel, *VoltageDurationLabel, *VoltageDurationUnitLabel;
    QLabel *AlarmClockDurationLabel, *AlarmClockDurationUnitLabel;

signals:
    // The page's tab shows with a block and goes with the module.
    void tabVisibilityChanged(bool visible);

private:
    void setSection(QCheckBox *box, QWidget *panel, bool on);
    // A section: its check box, then the panel of its rows, shown while the box is ticked.
    QVBoxLayout *addSection(QVBoxLayout *column, QCheckBox *&box, const char *boxName, const char *caption,
                            QWidget *&panel, const char *panelName);
    // The alarm clock's days: a check box and a time each.
    QLayout *buildAlarmClockDays();
};
