#include "DeviceSide.h"

DeviceSide::DeviceSide(TParameterTrees &trees, Dialogs &dialogs, WriteAllWindow &settingsWindow, CarWriteStep &car,
                       TWriteSafety *writeSafety, QObject *parent)
    : QObject(parent), Device(this), Base(this), DirectModule(Device, this), BaseModule(Base, this),
      Links(DirectModule, &BaseModule), Flows(trees, dialogs, Device, Links, settingsWindow, car, writeSafety, this)
{
    setObjectName(QStringLiteral("DeviceSide"));
    // The read-out's diagnostics join the base's list of what it heard.
    connect(&Flows.ReadOut, &TReadOut::diagnosticLine, &Base, [this](const QString &line) { Base.AddDiagnosticLine(line); });
}
