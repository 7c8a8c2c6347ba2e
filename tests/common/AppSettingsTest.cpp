#include "AppSettings.h"
#include <QDir>
#include <QFile>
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
