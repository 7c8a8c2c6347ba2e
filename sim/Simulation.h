#pragma once
// The simulated devices of a profile, plugged into the process-wide simulated HID bus.
// Used by RZ4M --simulate, rz4m-tool --simulate and the end-to-end tests.
//
// Profile: a JSON object {"modules": [ {...}, ... ], "base": {...}}; the module entries are
// described in VirtualModule.h (ModuleProfile) and in data/sim/default-module.json.
#include <QList>
#include <QString>

class VirtualModule;
class VirtualHidDevice;

struct Simulation {
    QList<VirtualModule *> Modules;
    QList<VirtualHidDevice *> OtherDevices;   // e.g. a virtual base
};

// Switches HidController to the simulated backend and plugs in the profile's devices.
// An empty path takes the default profile. False with a clear reason in *error when the
// profile is missing or bad; nothing is plugged in then.
bool StartSimulation(const QString &profilePath, QString *error);
// Unplugs and deletes the devices of the running simulation.
void StopSimulation();
// The devices of the running simulation (empty before StartSimulation).
Simulation &CurrentSimulation();
// The built-in default profile (data/sim/default-module.json).
QString DefaultSimProfilePath();
