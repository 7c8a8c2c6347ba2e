#include "ModuleStack.h"

ModuleStack::ModuleStack(TParameterTrees &trees, Dialogs &dialogs, WriteAllWindow &settingsWindow,
                         CarWriteStep &car, std::unique_ptr<ConnectionWindow> window, QObject *parent)
    : QObject(parent), Device(this), Base(this), DirectModule(Device, this), BaseModule(Base, this),
      Links(DirectModule, &BaseModule), Flows(trees, dialogs, Device, Links, settingsWindow, car, this),
      baseHost_(DirectModule, Links, Flows.ReadOut), BaseFlow(Base, dialogs, baseHost_, this),
      Connection(Device, Links, Flows.ReadOut, trees, dialogs, std::move(window), this)
{
    setObjectName(QStringLiteral("ModuleStack"));
    baseHost_.Attach(BaseFlow, BaseModule, Connection);
    // The read-out's diagnostics join the base's list of what it heard.
    connect(&Flows.ReadOut, &TReadOut::diagnosticLine, &Base, [this](const QString &line) { Base.ListasAdd(line); });
    connect(&Device, &TRZ4M::OnConnect, &Connection, &ConnectionSupervisor::OnConnect);
    connect(&Device, &TRZ4M::OnDisconnect, &Connection, &ConnectionSupervisor::OnDisconnect);
    // Lamps and the zone poll run from the start.
    Connection.Timer1->start();
}

ModuleStack::~ModuleStack()
{
    Connection.Timer1->stop();
}
