#include "SingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>

SingleInstance::SingleInstance(const QString &key, QObject *parent) : QObject(parent), key(key) {}

SingleInstance::~SingleInstance()
{
    if (server)
        server->close();
}

QString SingleInstance::DefaultKey()
{
    QString user = qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME", QStringLiteral("user")));
    user.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]")));
    return QStringLiteral("RZ4M-Loader-") + user;
}

bool SingleInstance::Acquire()
{
    lock = std::make_unique<QLockFile>(QDir::temp().filePath(key + QStringLiteral(".lock")));
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        // Someone holds it: ask that instance to come forward.
        QLocalSocket socket;
        socket.connectToServer(key);
        if (socket.waitForConnected(1000)) {
            raisedRunning = socket.write("raise\n") > 0;
            socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
        }
        return false;
    }
    server = new QLocalServer(this);
    QLocalServer::removeServer(key); // a socket left by a crashed run
    server->setSocketOptions(QLocalServer::UserAccessOption);
    server->listen(key);
    connect(server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *s = server->nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            emit raiseRequested();
        }
    });
    return true;
}
