#pragma once
// The base's transport as the device side builds it: USB HID (the simulated bus in tests).
#include "THFLatcher.h"
#include "HidTransport.h"

inline HidTransport *BaseOverUsb()
{
    return new HidTransport(THFLatcher::VendorId, THFLatcher::ProductId, HidTransport::WhileInUse::FollowEveryChange);
}
