#pragma once
// The module's transport as the device side builds it: USB HID (the simulated bus in tests).
#include "HidTransport.h"
#include "TRZ4M.h"

inline HidTransport *ModuleOverUsb()
{
    return new HidTransport(TRZ4M::VendorID, TRZ4M::ProductID);
}
