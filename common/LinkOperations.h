#pragma once
// One operation at a time on the module links: a reading, a write, a scan, a zone poll or a
// ping. A poll or a ping that finds another one running is skipped; a reading or a write asked
// for meanwhile runs once it is over, from the event loop at the top, never inside its waits.
#include <QObject>
#include <QTimer>
#include <deque>
#include <functional>

class LinkOperations : public QObject {
    Q_OBJECT
public:
    enum class Kind { None, Reading, Write, Scan, ZonePoll, Ping };

    explicit LinkOperations(QObject *parent = nullptr);

    Kind Current() const { return current_; }
    // Nothing runs, and no send of a device waits on the stack.
    bool Free() const;

    // Sends of the module or the base that wait on the stack now, over every device.
    static int SendsWaiting();
    // Marks a device's send for the length of its wait.
    class SendScope {
    public:
        SendScope();
        ~SendScope();
        SendScope(const SendScope &) = delete;
        SendScope &operator=(const SendScope &) = delete;
    };
    // Starts an operation; false (and nothing changes) when it may not start now.
    bool Begin(Kind kind);
    // Ends the running operation of that kind; what waited for it runs after.
    void End(Kind kind);
    // Runs action now when free, else in order once the running operation is over.
    void WhenFree(std::function<void()> action);
    // Actions waiting for their turn.
    int Queued() const { return int(queue_.size()); }
    // Forgets what waits (the program ends).
    void Clear() { queue_.clear(); }

    // An operation for the length of a scope; Started() false when it could not begin.
    class Scope {
    public:
        Scope(LinkOperations &ops, Kind kind) : ops_(ops), kind_(kind), started_(ops.Begin(kind)) {}
        ~Scope()
        {
            if (started_)
                ops_.End(kind_);
        }
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;
        bool Started() const { return started_; }

    private:
        LinkOperations &ops_;
        Kind kind_;
        bool started_;
    };

signals:
    void currentChanged(LinkOperations::Kind kind);

private:
    void RunQueued();

    Kind current_ = Kind::None;
    std::deque<std::function<void()>> queue_;
    QTimer retry_;
};
