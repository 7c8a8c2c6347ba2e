#include "FileUtil.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <atomic>
#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

std::atomic<int> injectedError{0};

QString Reason(int errorNumber)
{
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

bool Fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

enum class Replace { Allowed, Never };

#ifdef Q_OS_UNIX

// Writes all of data to fd; errno tells why not.
bool WriteAll(int fd, const QByteArray &data)
{
    const char *p = data.constData();
    qint64 left = data.size();
    if (const int fault = injectedError.load()) {
        // Half of it reaches the file, as when the disk fills up on the way.
        const qint64 part = left / 2;
        if (part > 0 && ::write(fd, p, size_t(part)) < 0)
            return false;
        errno = fault;
        return false;
    }
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

// The rename is only on the disk once the folder is.
void SyncFolder(const QByteArray &folder)
{
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return;
    ::fsync(dir);
    ::close(dir);
}

bool Write(const QString &path, const QByteArray &data, mode_t newMode, Replace replace, QString *error)
{
    // newMode's owner-only bits also narrow the rights an existing target passes on.
    const mode_t keptBits = (newMode & 077) ? 07777 : 07700;
    const QByteArray target = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    struct stat old {};
    const bool exists = ::stat(target.constData(), &old) == 0;
    if (exists && replace == Replace::Never)
        return Fail(error, Reason(EEXIST));
    if (exists && !S_ISREG(old.st_mode))
        return Fail(error, Reason(EISDIR));

    // A hidden name of its own beside the target: the same file system, so the rename is atomic.
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = folder + "/." + QFileInfo(path).fileName().toLocal8Bit() + ".tmp"
                    + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, newMode);
        if (fd < 0 && errno != EEXIST)
            return Fail(error, Reason(errno));
    }
    if (fd < 0)
        return Fail(error, Reason(EEXIST));
    const auto discard = [&](int why) {
        ::close(fd);
        ::unlink(temporary.constData());
        return Fail(error, Reason(why));
    };
    if (exists && replace == Replace::Allowed)
        ::fchmod(fd, old.st_mode & keptBits); // the owner's choice of rights stays
    // A full disk shows here at the latest: on many file systems only when the data is synced.
    if (!WriteAll(fd, data) || ::fsync(fd) != 0)
        return discard(errno);
    if (::close(fd) != 0) {
        const int why = errno;
        ::unlink(temporary.constData());
        return Fail(error, Reason(why));
    }
    if (replace == Replace::Allowed) {
        if (::rename(temporary.constData(), target.constData()) != 0) {
            const int why = errno;
            ::unlink(temporary.constData());
            return Fail(error, Reason(why));
        }
    } else {
        // A hard link never replaces a file that exists, not even one made meanwhile.
        const int linked = ::link(temporary.constData(), target.constData());
        const int why = errno;
        ::unlink(temporary.constData());
        if (linked != 0)
            return Fail(error, Reason(why));
    }
    SyncFolder(folder);
    return true;
}

#else

bool Write(const QString &path, const QByteArray &data, int, Replace replace, QString *error)
{
    if (replace == Replace::Never && QFileInfo::exists(path))
        return Fail(error, QStringLiteral("%1 exists already").arg(path));
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return Fail(error, f.errorString());
    if (const int fault = injectedError.load()) {
        f.write(data.left(data.size() / 2));
        f.cancelWriting();
        return Fail(error, Reason(fault));
    }
    // QSaveFile buffers: the error of a full disk shows at the flush, before the commit.
    if (f.write(data) != data.size() || !f.flush() || !f.commit()) {
        const QString why = f.errorString();
        f.cancelWriting();
        return Fail(error, why);
    }
    return true;
}

#endif

} // namespace

bool WriteFileAtomically(const QString &path, const QByteArray &data, QString *error, FileAccess access)
{
    return Write(path, data, access == FileAccess::OwnerOnly ? 0600 : 0666, Replace::Allowed, error);
}

bool WriteNewPrivateFile(const QString &path, const QByteArray &data, QString *error)
{
    return Write(path, data, 0600, Replace::Never, error);
}

void SetInjectedWriteError(int errorNumber)
{
    injectedError.store(errorNumber);
}
