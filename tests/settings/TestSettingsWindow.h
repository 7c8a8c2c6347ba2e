#pragma once
// The window and the car page around the settings flows in tests: the connect-time reading runs
// startReading, the window lock and the progress title are kept, and the car page's automatic
// choice is the test's to set.
#include "SettingsParts.h"

#include <functional>

struct TestSettingsWindow : WriteAllWindow, CarWriteStep {
    std::function<void()> startReading = [] {};
    bool enabled = true;
    QString progressTitle;
    CarChoice car; // the car page's choice: none unless a test sets one

    void SetWindowEnabled(bool on) override { enabled = on; }
    void SetProgressTitle(const QString &title) override { progressTitle = title; }
    void StartConnectReading() override { startReading(); }
    CarChoice Choice() const override { return car; }
};
