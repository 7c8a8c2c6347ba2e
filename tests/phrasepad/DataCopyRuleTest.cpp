// The build's copy of comps.txt and Functions.csv into bin/: a copy that a program saved is
// never replaced, however new the source is.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct CopyRule : ::testing::Test {
    QTemporaryDir dir;
    QString src = dir.filePath("data-comps.txt"), dst = dir.filePath("comps.txt"), stamp = dir.filePath("comps.copied");

    static void Write(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray Read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // One run of the rule, as the build runs it; returns what it printed.
    QByteArray Build()
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(RZ4M_CMAKE_COMMAND, {"-DSRC=" + src, "-DDST=" + dst, "-DSTAMP=" + stamp, "-P",
                                     RZ4M_SOURCE_DIR "/cmake/CopyDataFile.cmake"});
        EXPECT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0);
        return p.readAll();
    }
};

} // namespace

TEST_F(CopyRule, CopiesOnlyOverItsOwnEarlierCopy)
{
    Write(src, "v1\r\n");
    Build();
    EXPECT_EQ(Read(dst), "v1\r\n"); // missing: copied

    Write(src, "v2\r\n");
    Build();
    EXPECT_EQ(Read(dst), "v2\r\n"); // still the build's copy: replaced

    Write(dst, "v2 and a translator's work\r\n");
    Write(src, "v3\r\n"); // newer than the saved copy
    EXPECT_TRUE(Build().contains("was changed after the build copied it"));
    EXPECT_EQ(Read(dst), "v2 and a translator's work\r\n");
    Build();
    EXPECT_EQ(Read(dst), "v2 and a translator's work\r\n");

    // Saved back to what the source holds, it is the build's again.
    Write(dst, "v3\r\n");
    Build();
    Write(src, "v4\r\n");
    Build();
    EXPECT_EQ(Read(dst), "v4\r\n");
}

TEST_F(CopyRule, ExistingFileWithoutRecordOfACopyIsKept)
{
    Write(src, "new\r\n");
    Write(dst, "someone's own\r\n");
    Build();
    EXPECT_EQ(Read(dst), "someone's own\r\n");
}
