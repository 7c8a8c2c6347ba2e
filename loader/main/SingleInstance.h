#pragma once
// One running loader: the first start holds a lock file and listens on a local socket, both in
// a folder only its user can write (XDG_RUNTIME_DIR); a later start finds the lock, tells the
// first one to come to the front, and ends.
#include <QLockFile>
#include <QObject>
#include <memory>

class QLocalServer;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // key names the lock file and the socket in folder (by default DefaultFolder()).
    explicit SingleInstance(const QString &key, const QString &folder = QString(), QObject *parent = nullptr);
    ~SingleInstance() override;
    // True for the first instance, which then listens. A later one wakes the first and gets false.
    bool Acquire();
    static QString DefaultKey();
    // The user's runtime folder (XDG_RUNTIME_DIR), else the data folder: never a name in a
    // folder that others can write, where anyone could hold the lock in the user's place.
    static QString DefaultFolder();
    // After a false Acquire: whether the running instance was reached and asked to come forward.
    bool RaisedRunning() const { return raisedRunning; }

signals:
    // Another start asked this instance to show its window.
    void raiseRequested();

private:
    QString key;
    QString folder;
    QString serverName() const;
    std::unique_ptr<QLockFile> lock;
    QLocalServer *server = nullptr;
    bool raisedRunning = false;
};
