#include "ConnectionWidgets.h"
#include "LedWidget.h"

#include <QCheckBox>
#include <QLabel>

namespace {
void SetVisible(QWidget *w, bool visible)
{
    if (w)
        w->setVisible(visible);
}
} // namespace

void ConnectionWidgets::ShowSettingsControls(bool visible)
{
    SetVisible(PC1, visible);
    SetVisible(Button1, visible);
    SetVisible(Button11, visible);
}

void ConnectionWidgets::ShowPingTimeOut(bool visible) { SetVisible(TntLabel65, visible); }
void ConnectionWidgets::ShowTooOld(bool visible) { SetVisible(TntLabel78, visible); }
void ConnectionWidgets::ShowScanButton(bool visible) { SetVisible(TntButton21, visible); }

void ConnectionWidgets::ShowStatusText(const QString &text)
{
    if (TntLabel2)
        TntLabel2->setText(text);
}

void ConnectionWidgets::SetLamp(int number, bool on)
{
    if (LedWidget *led = Lamps.value(number))
        led->setActive(on);
}

bool ConnectionWidgets::ReadOnConnect() const { return !TntCheckBox27 || TntCheckBox27->isChecked(); }
bool ConnectionWidgets::WindowEnabled() const { return !window || window->isEnabled(); }

void ConnectionWidgets::EnableWindow()
{
    if (window)
        window->setEnabled(true);
}
