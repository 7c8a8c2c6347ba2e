/*
 * Carries connection supervision's requests to the main window: it shows or hides parts, sets the
 * status text and switches numbered lamps, and skips each part that was left null. The two queries
 * count a missing check box as checked and a missing window as enabled, so reading on connect and
 * window-dependent steps go ahead without them.
 */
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
    SetVisible(pageControl, visible);
    SetVisible(saveButton, visible);
    SetVisible(defaultsButton, visible);
}

void ConnectionWidgets::ShowPingTimeOut(bool visible) { SetVisible(pingTimeOutLabel, visible); }
void ConnectionWidgets::ShowTooOld(bool visible) { SetVisible(tooOldLabel, visible); }
void ConnectionWidgets::ShowScanButton(bool visible) { SetVisible(scanBaseButton, visible); }

void ConnectionWidgets::ShowStatusText(const QString &text)
{
    if (moduleLabel)
        moduleLabel->setText(text);
}

void ConnectionWidgets::SetLamp(int number, bool on)
{
    // QMap::value gives null for a number with no lamp, so a number without a lamp is ignored.
    if (LedWidget *led = Lamps.value(number))
        led->setActive(on);
}

bool ConnectionWidgets::ReadOnConnect() const { return !readCanOnConnectCheck || readCanOnConnectCheck->isChecked(); }
bool ConnectionWidgets::WindowEnabled() const { return !window || window->isEnabled(); }

void ConnectionWidgets::EnableWindow()
{
    if (window)
        window->setEnabled(true);
}
