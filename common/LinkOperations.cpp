#include "LinkOperations.h"

namespace {
thread_local int t_sendsWaiting = 0;
}

int LinkOperations::SendsWaiting()
{
    return t_sendsWaiting;
}

LinkOperations::SendScope::SendScope()
{
    ++t_sendsWaiting;
}

LinkOperations::SendScope::~SendScope()
{
    --t_sendsWaiting;
}

LinkOperations::LinkOperations(QObject *parent) : QObject(parent)
{
    // What waits looks again shortly when the operation ended inside a send's wait: it must not
    // run in it.
    retry_.setSingleShot(true);
    retry_.setInterval(1);
    retry_.setTimerType(Qt::PreciseTimer);
    connect(&retry_, &QTimer::timeout, this, &LinkOperations::RunQueued);
}

bool LinkOperations::Free() const
{
    return current_ == Kind::None && t_sendsWaiting == 0;
}

bool LinkOperations::Begin(Kind kind)
{
    if (current_ != Kind::None || kind == Kind::None)
        return false;
    // Started by a timer inside a send's wait, it would run in that wait.
    if (t_sendsWaiting > 0)
        return false;
    current_ = kind;
    emit currentChanged(current_);
    return true;
}

void LinkOperations::End(Kind kind)
{
    if (current_ != kind)
        return;
    current_ = Kind::None;
    emit currentChanged(current_);
    if (!queue_.empty())
        retry_.start();
}

void LinkOperations::WhenFree(std::function<void()> action)
{
    if (queue_.empty() && Free()) {
        action();
        return;
    }
    queue_.push_back(std::move(action));
    if (current_ == Kind::None)
        retry_.start();
}

void LinkOperations::RunQueued()
{
    while (!queue_.empty()) {
        if (!Free()) {
            // Still busy: End starts the timer again; inside a wait look again soon.
            if (current_ == Kind::None)
                retry_.start();
            return;
        }
        const std::function<void()> action = std::move(queue_.front());
        queue_.pop_front();
        action();
    }
}
