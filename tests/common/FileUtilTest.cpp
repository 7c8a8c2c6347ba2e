// The one writing helper: what a failed write leaves, the rights of what it writes.
#include "FileUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

// Returns "(missing)" when the file cannot be opened, so a deleted file never matches any expected
// content, including empty content.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

class FileUtilTest : public ::testing::Test {
protected:
    // Clearing the injected error after each test keeps an error set by a test that stopped early
    // from reaching the next test.
    void TearDown() override { SetInjectedWriteError(0); }
    QString path(const QString &name) const { return dir.filePath(name); }
    // Hidden files are listed too, so a leftover temporary file whose name starts with a dot is
    // still caught.
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }
    QTemporaryDir dir;
};

// Sizes below and above the buffers of a buffered writer: a full disk showed only for large ones.
TEST_F(FileUtilTest, FailedWriteKeepsTheOldFileAndSaysTheSystemsReason)
{
    // Size 0 checks that even an empty write reports the injected error instead of succeeding.
    for (const qsizetype size : {0, 100, 16384, 20000, 1 << 20}) {
        const QString file = path("Settings.ini");
        const QByteArray old(3000, 'o');
        ASSERT_TRUE(WriteFileAtomically(file, old));
        for (const int fault : {ENOSPC, EIO, EDQUOT}) {
            SetInjectedWriteError(fault);
            QString why;
            EXPECT_FALSE(WriteFileAtomically(file, QByteArray(size, 'n'), &why)) << size;
            EXPECT_EQ(why, QString::fromLocal8Bit(std::strerror(fault))) << size;
            EXPECT_EQ(ReadAll(file), old) << size;
            EXPECT_EQ(files(), QStringList{"Settings.ini"}) << "a temporary file stayed behind";
            // Under the same error, creating a new private file must fail too and must leave no
            // partial file behind.
            EXPECT_FALSE(WriteNewPrivateFile(path("new.tpl"), "x", &why));
            EXPECT_FALSE(QFileInfo::exists(path("new.tpl")));
            SetInjectedWriteError(0);
        }
        // Once the error is cleared, the same content must write normally, which shows the
        // failures came from the injected error alone.
        ASSERT_TRUE(WriteFileAtomically(file, QByteArray(size, 'n')));
        EXPECT_EQ(ReadAll(file), QByteArray(size, 'n'));
        QFile::remove(file);
    }
}

TEST_F(FileUtilTest, ReplacingKeepsTheOwnersRightsAndNewPrivateFilesAreTheOwnersAlone)
{
    const QString file = path("template.tpl");
    ASSERT_TRUE(WriteFileAtomically(file, "old"));
    // Replacing the file must keep the 0640 set here, while a new private file gets 0600.
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);
    ASSERT_TRUE(WriteFileAtomically(file, "new"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    const QString backup = path("backup.tpl");
    ASSERT_TRUE(WriteNewPrivateFile(backup, "b"));
    ASSERT_EQ(::stat(QFile::encodeName(backup).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    QString why;
    // Creating a private file over an existing one fails with EEXIST and leaves the first content
    // in place; it never overwrites.
    EXPECT_FALSE(WriteNewPrivateFile(backup, "other", &why));
    EXPECT_EQ(ReadAll(backup), "b");
    EXPECT_EQ(why, QString::fromLocal8Bit(std::strerror(EEXIST)));
}

TEST_F(FileUtilTest, TargetsThatCannotBeWritten)
{
    QString why;
    QDir(dir.path()).mkdir("folder");
    // A directory as target must fail with some reason given, while a missing parent folder must
    // report ENOENT in particular.
    EXPECT_FALSE(WriteFileAtomically(path("folder"), "x", &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_FALSE(WriteFileAtomically(path("missing/file"), "x", &why));
    EXPECT_EQ(why, QString::fromLocal8Bit(std::strerror(ENOENT)));
}

} // namespace
