#include "SingleInstance.h"
#include "AppSettings.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QStandardPaths>

SingleInstance::SingleInstance(const QString &key, const QString &folder, QObject *parent)
    : QObject(parent), key(key), folder(folder.isEmpty() ? DefaultFolder() : folder)
{
}

SingleInstance::~SingleInstance()
{
    if (server)
        server->close();
}

QString SingleInstance::DefaultKey()
{
    return QStringLiteral("RZ4M-Loader");
}

QString SingleInstance::DefaultFolder()
{
    // Qt checks that the runtime folder is the user's own and private, and says so when not.
    // Without XDG_RUNTIME_DIR it would make one under /tmp by a name anyone can take first.
#ifndef Q_OS_WIN
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
#endif
    {
        const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (!runtime.isEmpty())
            return runtime;
    }
    const QString data = GetDataFolder();
    QDir().mkpath(data);
    return data;
}

QString SingleInstance::serverName() const
{
#ifdef Q_OS_WIN
    // A pipe name, not a path: one per user.
    QString user = qEnvironmentVariable("USERNAME", QStringLiteral("user"));
    user.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]")));
    return key + '-' + user;
#else
    return QDir(folder).filePath(key + QStringLiteral(".socket"));
#endif
}

bool SingleInstance::Acquire()
{
    lock = std::make_unique<QLockFile>(QDir(folder).filePath(key + QStringLiteral(".lock")));
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        // Someone holds it: ask that instance to come forward.
        QLocalSocket socket;
        socket.connectToServer(serverName());
        if (socket.waitForConnected(1000)) {
            raisedRunning = socket.write("raise\n") > 0;
            socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
        }
        return false;
    }
    server = new QLocalServer(this);
    QLocalServer::removeServer(serverName()); // a socket left by a crashed run
    server->setSocketOptions(QLocalServer::UserAccessOption);
    server->listen(serverName());
    connect(server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *s = server->nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            emit raiseRequested();
        }
    });
    return true;
}
