#pragma once
// The simulated devices of a profile, plugged into the process-wide simulated HID bus.
// Used by RZ4M --simulate, rz4m-tool --simulate and the end-to-end tests.
//
// Profile: a JSON object {"modules": [ {...}, ... ], "base": {...}}; the module entries are
// described in VirtualModule.h (ModuleProfile) and in data/sim/default-module.json.
#include <QJsonObject>
#include <QList>
#include <QString>

class VirtualModule;
class VirtualHidDevice;

struct Simulation {
    QList<VirtualModule *> Modules;
    QList<VirtualHidDevice *> OtherDevices;   // e.g. a virtual base
    QJsonObject Source;    // the profile (or state) the devices started from
    QString StatePath;     // where SaveSimulationState writes them back; empty: nowhere
};

// Switches HidController to the simulated backend and plugs in the profile's devices.
// An empty path takes the default profile. False with a clear reason in *error when the
// profile is missing or bad; nothing is plugged in then.
// statePath: the devices start from this file instead when it exists, and SaveSimulationState
// writes them back to it.
bool StartSimulation(const QString &profilePath, QString *error, const QString &statePath = QString());
// Writes the running devices to the state file given to StartSimulation, in the profile format,
// through a temporary file renamed over it. True when there is no state file; false with the
// reason in *error when it cannot be written (the old file stays whole).
bool SaveSimulationState(QString *error);
// The running devices as a profile: the one they started from with every module's memory now.
QJsonObject SimulationStateJson();
// Unplugs and deletes the devices of the running simulation.
void StopSimulation();
// The devices of the running simulation (empty before StartSimulation).
Simulation &CurrentSimulation();
// The built-in default profile (data/sim/default-module.json).
QString DefaultSimProfilePath();
