#pragma once
// Whether the system is still installing a device driver. Windows has a query for it;
// elsewhere a plugged device is ready at once.
bool DeviceInstallPending();
