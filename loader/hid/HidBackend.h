#pragma once
// The two implementations behind HidController (internal to loader/hid).
#include "HidController.h"
#include <memory>

class HidBackend {
public:
    virtual ~HidBackend() = default;
    // The devices present now.
    virtual QList<HidDeviceInfo> Scan() = 0;
    // Opens a device for this process; nullptr with a reason when it cannot.
    virtual HidDevice *Open(const HidDeviceInfo &info, QString *error) = 0;
    // Hooks the platform's change notifications to controller->Rescan().
    virtual void StartWatching(HidController *controller) = 0;
};

std::unique_ptr<HidBackend> MakeHidApiBackend();
std::unique_ptr<HidBackend> MakeSimBackend();
