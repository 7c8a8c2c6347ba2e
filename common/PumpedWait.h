#pragma once
// The one way the program waits: keep the event loop running, sleep 1 ms a turn,
// until the condition holds or the limit passes. Timers and device reports go on meanwhile.
#include <functional>

// Returns true when the condition became true, false when the limit passed first.
// limitMs < 0 waits without limit.
bool WaitUntil(const std::function<bool()> &condition, int limitMs);
// Pumped pause of ms milliseconds.
void PumpedSleep(int ms);
