#pragma once
// Waiting in tests on a change signal rather than polling a flag.
#include "PumpedWait.h"
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <memory>
#include <type_traits>

// Waits until holds() is true, looking again each time sender raises signal; true when it
// holds within limitMs. It looks first, so a change that came before the call is not missed.
// Waits that run inside it end by its limit, as they do inside WaitUntil. sender: the object or
// a pointer to it.
template <typename Sender, typename Signal, typename Condition>
bool WaitForSignal(const Sender &sender, Signal signal, Condition holds, int limitMs)
{
    if (holds())
        return true;
    const auto *object = [&] {
        if constexpr (std::is_pointer_v<Sender>)
            return sender;
        else
            return std::addressof(sender);
    }();
    QSignalSpy spy(object, signal);
    const OperationDeadline bound(limitMs);
    const QDeadlineTimer deadline(limitMs, Qt::PreciseTimer);
    while (!holds()) {
        const qint64 left = deadline.remainingTime();
        if (left <= 0 || !spy.wait(int(left)))
            return holds();
    }
    return true;
}
