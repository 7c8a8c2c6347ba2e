#include "AppSettings.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Moves the data folder into a temporary directory through XDG_DATA_HOME.
class AppSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        qputenv("XDG_DATA_HOME", tmp.path().toUtf8());
        folder = GetDataFolder();
    }
    void writeIni(const QByteArray &text)
    {
        QDir().mkpath(folder);
        QFile f(SettingsFilePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QByteArray readIni()
    {
        QFile f(SettingsFilePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir tmp;
    QString folder;
};

TEST_F(AppSettingsTest, DataFolderFollowsXdgDataHome)
{
    EXPECT_EQ(folder, tmp.path() + "/RZ4M Loader/");
}

TEST_F(AppSettingsTest, DefaultsWhenFileSectionOrKeyIsMissing)
{
    EXPECT_EQ(ReadSetting("Settings", "Code", "0"), "0"); // no folder, no file
    writeIni("[Other]\r\nCode=5\r\n");
    EXPECT_EQ(ReadSetting("Settings", "Code", "0"), "0");
    writeIni("[Settings]\r\nLanguage=Russian\r\n");
    EXPECT_EQ(ReadSetting("Settings", "Code", "0"), "0");
    EXPECT_EQ(ReadSetting("Settings", "Language", "English"), "Russian");
}

TEST_F(AppSettingsTest, WriteKeepsOtherKeysAndSections)
{
    writeIni("[Other]\r\nX=1\r\n[settings]\r\nAutoUpdate=0\r\nCode=12345\r\n");
    ASSERT_TRUE(WriteSetting("Settings", "AutoUpdate", "1"));
    ASSERT_TRUE(WriteSetting("Settings", "Language", "Lietuviu"));
    EXPECT_EQ(readIni(), "[Other]\r\nX=1\r\n[settings]\r\nAutoUpdate=1\r\nCode=12345\r\nLanguage=Lietuviu\r\n");
    EXPECT_EQ(ReadSetting("Settings", "code", "0"), "12345");
    EXPECT_EQ(ReadSetting("Other", "X", ""), "1");
}

TEST_F(AppSettingsTest, WriteCreatesSectionInNewFile)
{
    QDir().mkpath(folder);
    ASSERT_TRUE(WriteSetting("Settings", "AutoUpdate", "1"));
    EXPECT_EQ(readIni(), "[Settings]\r\nAutoUpdate=1\r\n");
}

TEST_F(AppSettingsTest, FailedWriteLeavesFileAndReportsFalse)
{
    // Without the data folder nothing can be stored.
    EXPECT_FALSE(WriteSetting("Settings", "AutoUpdate", "1"));
    EXPECT_FALSE(QFile::exists(SettingsFilePath()));
    writeIni("[Settings]\r\nCode=1\r\n");
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    if (QFile(folder + "probe").open(QIODevice::WriteOnly)) {
        QFile::remove(folder + "probe");
        GTEST_SKIP() << "running as a user who can write a read-only folder";
    }
    EXPECT_FALSE(WriteSetting("Settings", "Code", "2"));
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(readIni(), "[Settings]\r\nCode=1\r\n");
}

TEST_F(AppSettingsTest, UnwritableTargetReportsFalse)
{
    QDir().mkpath(SettingsFilePath()); // a folder where the file should be
    EXPECT_FALSE(WriteSetting("Settings", "Code", "2"));
    EXPECT_EQ(ReadSetting("Settings", "Code", "0"), "0");
}

// A file of another program is written back in its own encoding and line ends, every other line
// (comments, unknown keys, other sections) as it was.
TEST_F(AppSettingsTest, WriteKeepsTheFilesEncodingAndEveryOtherLine)
{
    const auto utf16 = [](const QString &text, bool littleEndian) {
        QByteArray out = littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
        for (const QChar c : text) {
            const char lo = char(c.unicode() & 0xFF), hi = char(c.unicode() >> 8);
            out.append(littleEndian ? lo : hi).append(littleEndian ? hi : lo);
        }
        return out;
    };
    const QString before = QString::fromUtf8("; Kodas\r\n[Settings]\r\nCode=12345\r\nVendorKey=Žalias\r\n[Other]\r\nX=1\r\n");
    const QString after = QString::fromUtf8("; Kodas\r\n[Settings]\r\nCode=12345\r\nVendorKey=Žalias\r\nLanguage=Русский\r\n[Other]\r\nX=1\r\n");
    const struct {
        const char *name;
        QByteArray file, expected;
    } cases[] = {
        {"UTF-8", before.toUtf8(), after.toUtf8()},
        {"UTF-8 with BOM", "\xEF\xBB\xBF" + before.toUtf8(), "\xEF\xBB\xBF" + after.toUtf8()},
        {"UTF-16 LE", utf16(before, true), utf16(after, true)},
        {"UTF-16 BE", utf16(before, false), utf16(after, false)},
        {"UTF-16 LE without BOM", utf16(before, true).mid(2), utf16(after, true)},
        {"LF line ends", before.toUtf8().replace("\r\n", "\n"), after.toUtf8().replace("\r\n", "\n")},
        // A Windows program's 8-bit text stays byte for byte; what 8 bits cannot hold becomes '?'.
        {"8-bit", "[Settings]\r\nName=\xC0\xE1\r\n", "[Settings]\r\nName=\xC0\xE1\r\nLanguage=???????\r\n"},
    };
    for (const auto &c : cases) {
        writeIni(c.file);
        QString why;
        ASSERT_TRUE(WriteSetting("Settings", "Language", QString::fromUtf8("Русский"), &why)) << c.name << why.toStdString();
        EXPECT_EQ(readIni(), c.expected) << c.name;
        EXPECT_EQ(ReadSetting("Settings", "Code", "0"), c.file.startsWith("[Settings]\r\nName") ? "0" : "12345") << c.name;
    }
}

// Binary data or broken UTF-16 is not rewritten at start in another encoding: it is kept, reads
// give the defaults, and every write is refused with the reason.
TEST_F(AppSettingsTest, FileThatIsNotTextIsKeptAsItIs)
{
    const QByteArray cases[] = {
        QByteArray("[Settings]\r\nCode=1\0\0\x01\x02", 22),
        QByteArray("\xFF\xFE[\0S\0\x00\xD8", 8), // UTF-16 with a lone surrogate
        QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
    };
    for (const QByteArray &bytes : cases) {
        writeIni(bytes);
        EXPECT_FALSE(SettingsFileReadable());
        EXPECT_EQ(ReadSetting("Settings", "Code", "0"), "0");
        QString why;
        EXPECT_FALSE(WriteSetting("Settings", "Language", "Russian", &why));
        EXPECT_TRUE(why.contains("not text")) << why.toStdString();
        EXPECT_EQ(readIni(), bytes);
    }
    writeIni("[Settings]\r\nCode=7\r\n");
    EXPECT_TRUE(SettingsFileReadable());
    EXPECT_EQ(ReadSetting("Settings", "Code", "0"), "7");
}

// The file is kept after the first read, but a change by another program is seen.
TEST_F(AppSettingsTest, ChangesByAnotherProgramAreSeen)
{
    writeIni("[Settings]\r\nCode=1\r\n");
    EXPECT_EQ(ReadSetting("Settings", "Code", "0"), "1");
    // Same size, written through a new file as editors do.
    QFile::remove(SettingsFilePath() + ".new");
    {
        QFile f(SettingsFilePath() + ".new");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Settings]\r\nCode=2\r\n");
    }
    ASSERT_TRUE(QFile::remove(SettingsFilePath()));
    ASSERT_TRUE(QFile::rename(SettingsFilePath() + ".new", SettingsFilePath()));
    EXPECT_EQ(ReadSetting("Settings", "Code", "0"), "2");
    // Duplicate keys: the first one counts, for reading and writing alike.
    writeIni("[Settings]\r\nCode=3\r\nCode=4\r\n[Settings]\r\nLanguage=Russian\r\n");
    EXPECT_EQ(ReadSetting("Settings", "Code", "0"), "3");
    EXPECT_EQ(ReadSetting("Settings", "Language", "English"), "Russian");
}

TEST_F(AppSettingsTest, DataFolderIsMadeOrTheReasonGiven)
{
    ASSERT_FALSE(QFileInfo::exists(folder));
    QString why;
    EXPECT_TRUE(MakeDataFolder(&why));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // A file where the folder's parent should be: it cannot be made, and that is said.
    QDir(folder).removeRecursively();

    QTemporaryDir other;
    QFile blocker(other.filePath("data"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("XDG_DATA_HOME", blocker.fileName().toUtf8());
    EXPECT_FALSE(MakeDataFolder(&why));
    EXPECT_TRUE(why.contains("not a folder")) << why.toStdString();
}
