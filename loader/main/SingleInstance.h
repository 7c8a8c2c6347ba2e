#pragma once
// One running loader: the first start holds a lock file and listens on a local socket; a
// later start finds the lock, tells the first one to come to the front, and ends.
#include <QLockFile>
#include <QObject>
#include <memory>

class QLocalServer;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // key names the lock file (in the temporary folder) and the socket; one per user.
    explicit SingleInstance(const QString &key, QObject *parent = nullptr);
    ~SingleInstance() override;
    // True for the first instance, which then listens. A later one wakes the first and gets false.
    bool Acquire();
    static QString DefaultKey();
    // After a false Acquire: whether the running instance was reached and asked to come forward.
    bool RaisedRunning() const { return raisedRunning; }

signals:
    // Another start asked this instance to show its window.
    void raiseRequested();

private:
    QString key;
    std::unique_ptr<QLockFile> lock;
    QLocalServer *server = nullptr;
    bool raisedRunning = false;
};
