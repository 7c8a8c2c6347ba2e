#pragma once
// The module plugged in directly and the programming base, the links to them and the choice
// between them, and the settings flows over those links: the device side without anyone watching
// the connection. Nothing reads on connect, nothing polls, and an unplugged module leaves the
// trees as they were; ModuleStack adds that supervision for the window and the tool. Tests of the
// settings flows build this and start readings themselves.
#include "BaseModuleLink.h"
#include "DirectLink.h"
#include "THFLatcher.h"
#include "ModuleLinks.h"
#include "TRZ4M.h"
#include "SettingsFlows.h"

#include <QObject>

class Dialogs;
class TParameterTrees;
class TWriteSafety;

class DeviceSide : public QObject {
    Q_OBJECT
public:
    // writeSafety: what a write asks first; nullptr for the flows' own backups. moduleTransport:
    // the wire to the module plugged in directly (taken over); nullptr for USB HID.
    DeviceSide(TParameterTrees &trees, Dialogs &dialogs, WriteAllWindow &settingsWindow, CarWriteStep &car,
               TWriteSafety *writeSafety = nullptr, QObject *parent = nullptr,
               ReportTransport *moduleTransport = nullptr);

    TRZ4M Device;
    THFLatcher Base;
    // The module plugged in directly, the module behind the base, and the choice between them.
    DirectLink DirectModule;
    BaseModuleLink BaseModule;
    ModuleLinks Links;
    // Read-out, write-all and templates.
    TSettingsFlows Flows;
};
