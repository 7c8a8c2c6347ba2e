#include "PumpedWait.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

bool WaitUntil(const std::function<bool()> &condition, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (condition && condition())
            return true;
        if (limitMs >= 0 && clock.elapsed() >= limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // Events may have met the condition: don't sleep on it.
        if (condition && condition())
            return true;
        QThread::msleep(1);
    }
}

void PumpedSleep(int ms)
{
    WaitUntil(nullptr, ms);
}
