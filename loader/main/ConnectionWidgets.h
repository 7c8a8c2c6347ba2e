#pragma once
// The main window's parts that connection supervision drives; a part left null is not there.
#include "ConnectionSupervision.h"

#include <QMap>

class LedWidget;
class QCheckBox;
class QLabel;
class QWidget;

class ConnectionWidgets : public ConnectionWindow {
public:
    QWidget *window = nullptr;
    QLabel *moduleLabel = nullptr, *pingTimeOutLabel = nullptr, *tooOldLabel = nullptr;
    QWidget *scanBaseButton = nullptr, *pageControl = nullptr, *saveButton = nullptr, *defaultsButton = nullptr;
    QCheckBox *readCanOnConnectCheck = nullptr;
    // Lamps by number (1..30 on the Log page, 34 and 40..42 on the status line).
    QMap<int, LedWidget *> Lamps;

    void ShowSettingsControls(bool visible) override;
    void ShowPingTimeOut(bool visible) override;
    void ShowTooOld(bool visible) override;
    void ShowScanButton(bool visible) override;
    void ShowStatusText(const QString &text) override;
    void SetLamp(int number, bool on) override;
    bool ReadOnConnect() const override;
    bool WindowEnabled() const override;
    void EnableWindow() override;
};
