#pragma once
// The one way the program waits: block on events (timers, device reports, unplug) with a
// precise timer for the deadline, so the event loop keeps running and nothing sleeps a turn.
// User input is not handled inside a wait: it waits for the event loop at the top.
//
// Deadlines nest: a wait never outlives any wait or operation deadline that encloses it, so a
// fault inside a handler that runs during a wait cannot hold the outer caller past its limit.
#include <QDeadlineTimer>
#include <functional>

// Returns true when the condition became true, false when the limit (or an enclosing deadline)
// passed first. limitMs < 0: no limit of its own, only the enclosing ones.
bool WaitUntil(const std::function<bool()> &condition, int limitMs);
bool WaitUntil(const std::function<bool()> &condition, QDeadlineTimer deadline);
// Pumped pause of ms milliseconds (shorter when an enclosing deadline comes first).
void PumpedSleep(int ms);

// An operation's own deadline: every wait started while it is in scope ends by it.
class OperationDeadline {
public:
    explicit OperationDeadline(int limitMs);
    ~OperationDeadline();
    OperationDeadline(const OperationDeadline &) = delete;
    OperationDeadline &operator=(const OperationDeadline &) = delete;
    bool Expired() const { return m_deadline.hasExpired(); }

private:
    QDeadlineTimer m_deadline;
};

// The nearest of the deadlines in force now (forever when none).
QDeadlineTimer EnclosingDeadline();
