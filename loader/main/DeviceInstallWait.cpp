/*
 * Reports whether Windows still has device installation events pending; other systems never do.
 */
#include "DeviceInstallWait.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <windows.h>
#include <cfgmgr32.h>
bool DeviceInstallPending()
{
    return CMP_WaitNoPendingInstallEvents(0) != WAIT_OBJECT_0;
}
#else
bool DeviceInstallPending()
{
    return false;
}
#endif
