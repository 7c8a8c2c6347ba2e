#include "PumpedWait.h"
#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <vector>

namespace {
// Deadlines of the waits and operations on the stack now, innermost last. Waits run on the
// main thread only; each thread keeps its own stack all the same.
thread_local std::vector<QDeadlineTimer> t_deadlines;

class DeadlineScope {
public:
    explicit DeadlineScope(QDeadlineTimer d) { t_deadlines.push_back(d); }
    ~DeadlineScope() { t_deadlines.pop_back(); }
};
} // namespace

QDeadlineTimer EnclosingDeadline()
{
    QDeadlineTimer nearest(QDeadlineTimer::Forever, Qt::PreciseTimer);
    for (const QDeadlineTimer &d : t_deadlines)
        nearest = std::min(nearest, d);
    return nearest;
}

bool WaitUntil(const std::function<bool()> &condition, QDeadlineTimer deadline)
{
    deadline = std::min(deadline, EnclosingDeadline());
    const DeadlineScope scope(deadline);
    QTimer wake;   // only wakes the loop; the deadline itself decides
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    for (;;) {
        if (condition && condition())
            return true;
        if (deadline.hasExpired())
            return false;
        if (!deadline.isForever()) {
            // Rounded down: the last fraction of a millisecond is a zero timer, so the wait
            // ends on time rather than up to a millisecond late.
            const qint64 ns = deadline.remainingTimeNSecs();
            wake.start(std::chrono::milliseconds(std::max<qint64>(0, ns / 1000000)));
        }
        // Timers, device reports and unplugs are handled; clicks and keys wait for the event loop
        // at the top, so no user action runs inside a wait (the window still repaints).
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    }
}

bool WaitUntil(const std::function<bool()> &condition, int limitMs)
{
    const QDeadlineTimer deadline = limitMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever, Qt::PreciseTimer)
                                                : QDeadlineTimer(limitMs, Qt::PreciseTimer);
    return WaitUntil(condition, deadline);
}

void PumpedSleep(int ms)
{
    WaitUntil(nullptr, std::max(0, ms));
}

OperationDeadline::OperationDeadline(int limitMs)
    : m_deadline(std::min(QDeadlineTimer(limitMs, Qt::PreciseTimer), EnclosingDeadline()))
{
    t_deadlines.push_back(m_deadline);
}

OperationDeadline::~OperationDeadline()
{
    // Scopes end in reverse order of their start.
    t_deadlines.pop_back();
}
