/*
 * Tests for finding data files. A file in the program's own place wins over the installed copy,
 * and the language file is sought in the data folder, then beside the program, then in share/rz4m
 * beside bin. Each case builds a fresh temporary tree, creates only the files it lists and checks
 * which path the lookup returns. When no candidate exists, a fixed path is still named: the usual
 * one, or for the language file the one beside the program.
 */
#include "InstalledData.h"
#include "AppSettings.h"
#include "Rz4mConfig.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Creates an empty file and any missing parent folders; opening it write-only is enough to create
// it.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}
} // namespace

// An installation laid out as the install step lays it out: bin/ and the data folder beside it.
TEST(InstalledData, ProgramsOwnPlaceFirstThenTheInstalledCopy)
{
    const struct {
        const char *name;
        bool usualExists, installedExists;
        bool expectInstalled;
    } cases[] = {
        {"both: the program's own place wins", true, true, false},
        {"only installed: its copy serves", false, true, true},
        {"neither: the program's own place is named", false, false, false},
        {"only the program's own", true, false, false},
    };
    for (const auto &c : cases) {
        QTemporaryDir root;
        const QString bin = root.filePath("usr/bin");
        QDir().mkpath(bin);
        const QString usual = root.filePath("work/comps.txt");
        // RZ4M_DATA_FROM_BIN is relative to bin. cleanPath folds its dot segments, because the
        // lookup must return exactly this cleaned string.
        const QString installed = QDir::cleanPath(QDir(bin).filePath(RZ4M_DATA_FROM_BIN)) + "/comps.txt";
        if (c.usualExists)
            touch(usual);
        if (c.installedExists)
            touch(installed);
        EXPECT_EQ(DataFileOrInstalled(usual, bin), c.expectInstalled ? installed : usual) << c.name;
    }
}

TEST(InstalledData, DataFolderIsShareRz4mBesideBin)
{
    QTemporaryDir root;
    // The folder ends with a slash, so file names can be appended to it directly.
    EXPECT_EQ(InstalledDataFolder(root.filePath("usr/bin")), root.filePath("usr/share/rz4m/"));
}

// The data folder is private to each test (PrivateDataFolder): a translator's copy there wins.
TEST(InstalledData, LanguageFileFromTheDataFolderFirst)
{
    const struct {
        const char *name;
        bool inDataFolder, besideProgram, installed;
        const char *expected; // "data", "bin" or "share"
    } cases[] = {
        {"translator's copy wins over every other", true, true, true, "data"},
        {"beside the program before the installed one", false, true, true, "bin"},
        {"installed one last", false, false, true, "share"},
        {"none: beside the program is named", false, false, false, "bin"},
    };
    for (const auto &c : cases) {
        QTemporaryDir root;
        const QString bin = root.filePath("usr/bin");
        QDir().mkpath(bin);
        // The data folder is not inside root. Its copy is removed at the end of each case so it
        // cannot win in the next one.
        const QString paths[] = {GetDataFolder() + "comps.txt", bin + "/comps.txt", root.filePath("usr/share/rz4m/comps.txt")};
        const bool present[] = {c.inDataFolder, c.besideProgram, c.installed};
        for (int i = 0; i < 3; ++i)
            if (present[i])
                touch(paths[i]);
        // Maps the expected label to its index in paths.
        const QString expected = paths[QByteArray(c.expected) == "data" ? 0 : QByteArray(c.expected) == "bin" ? 1 : 2];
        EXPECT_EQ(LanguageFileToRead(bin), expected) << c.name;
        QFile::remove(paths[0]);
    }
}
