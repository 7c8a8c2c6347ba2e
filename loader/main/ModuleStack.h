#pragma once
// The loader's device side, built and connected in one place: the module plugged in directly and
// the programming base, the links and the choice between them, the settings flows, the base link
// flow and connection supervision. The window, rz4m-tool and the end-to-end tests all build this;
// what differs between them comes in through interfaces: their dialogs, their answers to the
// settings flows, and the window's parts that supervision drives (none for the tool).
#include "BaseLinkFlow.h"
#include "BaseModuleLink.h"
#include "ConnectionSupervision.h"
#include "DirectLink.h"
#include "HFLatcherSDK.h"
#include "LinkedBaseHost.h"
#include "ModuleLinks.h"
#include "RZ4M_SDK.h"
#include "SettingsFlows.h"

#include <QObject>
#include <memory>

class Dialogs;
class TParameterTrees;

class ModuleStack : public QObject {
    Q_OBJECT
public:
    // window: nullptr without one; then a reading starts on connect and nothing is shown.
    ModuleStack(TParameterTrees &trees, Dialogs &dialogs, WriteAllWindow &settingsWindow, CarWriteStep &car,
                std::unique_ptr<ConnectionWindow> window, QObject *parent = nullptr);
    ~ModuleStack() override;

    // Built in this order: the base before supervision, which stops the base flow's pings.
    TRZ4M Device;
    THFLatcher Base;
    // The module plugged in directly, the module behind the base, and the choice between them.
    DirectLink DirectModule;
    BaseModuleLink BaseModule;
    ModuleLinks Links;
    // Read-out, write-all and templates.
    TSettingsFlows Flows;

private:
    LinkedBaseHost baseHost_;

public:
    BaseLinkFlow BaseFlow;
    ConnectionSupervisor Connection;
};
