#include "FileUtil.h"
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <unistd.h>
#endif

bool WriteFileAtomically(const QString &path, const QByteArray &data, QString *error, FileAccess access)
{
    QSaveFile f(path);
    // QSaveFile gives its temporary file the old file's permissions; narrowed before any byte.
    const bool opened = f.open(QIODevice::WriteOnly)
                        && (access == FileAccess::Default || f.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    if (!opened || f.write(data) != data.size() || !f.commit()) {
        if (error)
            *error = f.errorString();
        f.cancelWriting();
        return false;
    }
    return true;
}

bool WriteNewPrivateFile(const QString &path, const QByteArray &data, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (QFileInfo::exists(path))
        return fail(QStringLiteral("%1 exists already").arg(path));
    // QTemporaryFile creates its file with mode 0600 and removes it again unless renamed.
    QTemporaryFile f(path + QStringLiteral(".XXXXXX"));
    if (!f.open())
        return fail(f.errorString());
    if (f.write(data) != data.size() || !f.flush())
        return fail(f.errorString());
#ifdef Q_OS_UNIX
    // On the disk before anything relies on it: a full disk shows here, not after the fact.
    if (::fsync(f.handle()) != 0)
        return fail(QString::fromLocal8Bit(strerror(errno)));
#endif
    // Renaming never replaces a file that exists.
    if (!f.rename(path))
        return fail(f.errorString());
    f.setAutoRemove(false);
    return true;
}
