#include "DeviceSide.h"
#include "HidTransport.h"

DeviceSide::DeviceSide(TParameterTrees &trees, Dialogs &dialogs, WriteAllWindow &settingsWindow, CarWriteStep &car,
                       TWriteSafety *writeSafety, QObject *parent, ReportTransport *moduleTransport)
    : QObject(parent),
      // The transports: a module or a base over another wire is built here instead.
      Device(moduleTransport ? moduleTransport : new HidTransport(TRZ4M::VendorID, TRZ4M::ProductID), this),
      Base(new HidTransport(THFLatcher::VendorId, THFLatcher::ProductId, HidTransport::WhileInUse::FollowEveryChange),
           this),
      DirectModule(Device, this), BaseModule(Base, this),
      // The links in the order of preference.
      Links({&DirectModule, &BaseModule}),
      Flows(trees, dialogs, Device, Links, settingsWindow, car, writeSafety, this)
{
    setObjectName(QStringLiteral("DeviceSide"));
    // The read-out's diagnostics join the base's list of what it heard.
    connect(&Flows.ReadOut, &TReadOut::diagnosticLine, &Base, [this](const QString &line) { Base.AddDiagnosticLine(line); });
}
