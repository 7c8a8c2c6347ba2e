#pragma once
// Waits on a component's change signal: the condition is looked at once, and again each time the
// signal comes, until it holds or the limit passes. A state that changes without its signal
// leaves the wait to run out, so the wait tests the signal too.
#include <QDeadlineTimer>
#include <QSignalSpy>

#include <algorithm>

template <typename Sender, typename Signal, typename Condition>
bool WaitOnSignal(const Sender *sender, Signal signal, Condition condition, int limitMs)
{
    QSignalSpy spy(sender, signal);
    const QDeadlineTimer deadline(limitMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        spy.wait(int(std::max<qint64>(1, deadline.remainingTime())));
    }
    return true;
}
