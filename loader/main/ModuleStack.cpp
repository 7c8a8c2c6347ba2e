#include "ModuleStack.h"

ModuleStack::ModuleStack(TParameterTrees &trees, Dialogs &dialogs, WriteAllWindow &settingsWindow,
                         CarWriteStep &car, std::unique_ptr<ConnectionWindow> window, QObject *parent)
    : DeviceSide(trees, dialogs, settingsWindow, car, nullptr, parent), baseHost_(DirectModule, Links, Flows.ReadOut),
      BaseFlow(Base, dialogs, baseHost_, this),
      Connection(Device, Links, Flows.ReadOut, trees, dialogs, std::move(window), this),
      Recorder(JobHistory, trees, Links, Flows.ReadOut, Flows.Writer, Flows.Templates, this)
{
    setObjectName(QStringLiteral("ModuleStack"));
    baseHost_.Attach(BaseFlow, BaseModule, Connection);
    for (ModuleLink *link : Links.All()) {
        connect(link, &ModuleLink::pluggedIn, &Connection, &ConnectionSupervisor::OnConnect);
        connect(link, &ModuleLink::unplugged, &Connection, &ConnectionSupervisor::OnDisconnect);
    }
    // The reading after a write reads it back: its failure says the settings were written.
    connect(&Flows.Writer, &TWriteAll::writtenForCheck, &Connection,
            [this] { Connection.ExpectReadBack(Flows.Writer.SettingsWritten); });
    // Lamps and the zone poll run from the start.
    Connection.lampTimer->start();
}

ModuleStack::~ModuleStack()
{
    Connection.lampTimer->stop();
}
