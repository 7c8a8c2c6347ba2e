/*
 * Pauses through the window's hook, or else sleeps pumped unless capturing.
 */
#include "SettingsLink.h"
#include "PumpedWait.h"

void TSettingsHooks::pause(int ms) const
{
    if (PauseMs) {
        PauseMs(ms);
        return;
    }
    if (!capturing())
        PumpedSleep(ms);
}
