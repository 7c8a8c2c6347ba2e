#pragma once
// Whether the system is still installing a device driver. Windows has a query for it;
// elsewhere a plugged device is ready at once.
bool DeviceInstallPending();
// Longest wait for an installation that never ends: the reading then goes ahead.
constexpr int DeviceInstallLimitMs = 30000;
