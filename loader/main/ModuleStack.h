#pragma once
// The loader's device side, built and connected in one place, with its supervision: the base's
// scan and pings, and connection supervision (the connect-time reading, lamps and zone polls, the
// trees emptied when the module goes). The window, rz4m-tool and the end-to-end tests all build
// this; what differs between them comes in through interfaces: their dialogs, their answers to the
// settings flows, and the window's parts that supervision drives (none for the tool).
#include "BaseLinkFlow.h"
#include "ConnectionSupervision.h"
#include "DeviceSide.h"
#include "History.h"
#include "HistoryRecorder.h"
#include "LinkedBaseHost.h"

#include <QObject>
#include <memory>

class ModuleStack : public DeviceSide {
    Q_OBJECT
public:
    // window: nullptr without one; then a reading starts on connect and nothing is shown.
    ModuleStack(TParameterTrees &trees, Dialogs &dialogs, WriteAllWindow &settingsWindow, CarWriteStep &car,
                std::unique_ptr<ConnectionWindow> window, QObject *parent = nullptr);
    ~ModuleStack() override;

private:
    LinkedBaseHost baseHost_;

public:
    // Built after the base, which supervision stops the base flow's pings of.
    BaseLinkFlow BaseFlow;
    ConnectionSupervisor Connection;
    // The job history in the data folder, fed by the settings flows' readings and writes.
    History JobHistory;
    HistoryRecorder Recorder;
};
