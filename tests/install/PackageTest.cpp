// The Debian package as a person gets it: built with the project's CPack settings, unpacked into
// a temporary root, and every installed program started from there, in a folder of its own.
#include "ProgramRun.h"
#include "Rz4mConfig.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Returns paths relative to folder, hidden files included, from every subfolder; a missing folder
// yields an empty set.
QSet<QString> FilesUnder(const QString &folder)
{
    QSet<QString> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.insert(QDir(folder).relativeFilePath(it.next()));
    return files;
}

QString ReadText(const QString &path)
{
    QFile f(path);
    // An unreadable file yields an empty string, so the contains checks that follow fail instead
    // of stopping the test.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The value of key= in a desktop entry.
QString DesktopValue(const QString &entry, const QString &key)
{
    // The key is placed into the pattern as is, so callers escape keys that contain brackets.
    // Multiline mode lets ^ and $ match each line, and the first matching line wins.
    const QRegularExpression line(QStringLiteral("^%1=(.*)$").arg(key), QRegularExpression::MultilineOption);
    return line.match(entry).captured(1).trimmed();
}

} // namespace

class PackageTest : public ::testing::Test {
protected:
    // Runs once for the whole suite. It does not assert: it stores missingTool or setupError, and
    // every test's SetUp reports them. work is created before the tool check, so TearDownTestSuite
    // always has something to delete.
    static void SetUpTestSuite()
    {
        work = new QTemporaryDir;
        // If both tools are missing, the one checked last is reported.
        for (const char *tool : {"dpkg-deb", "dpkg-shlibdeps"})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                missingTool = tool;
        if (!missingTool.isEmpty())
            return;
        // The install rules stage the tree as CPack's own install pass does; cpack then packs that
        // tree with the project's package settings. (Left to itself cpack first builds every
        // target of the build folder, which takes minutes on a busy machine even when all is built.)
        const QString stage = work->filePath("stage");
        QProcessEnvironment staging = QProcessEnvironment::systemEnvironment();
        staging.insert("DESTDIR", stage);
        // DESTDIR with prefix /usr stages the stripped tree under stage/usr.
        const ProgramRun install =
            RunProgram(RZ4M_CMAKE, {"--install", RZ4M_BUILD_DIR, "--prefix", "/usr", "--strip"}, staging);
        if (install.code != 0) {
            setupError = "cmake --install: " + install.out + install.err;
            return;
        }
        // An empty CPACK_INSTALL_CMAKE_PROJECTS stops cpack's own install pass, and
        // CPACK_INSTALLED_DIRECTORIES packs the staged tree at the package root; the run may take
        // up to 150000 ms.
        const ProgramRun cpack = RunProgram(RZ4M_CPACK,
                                            {"-G", "DEB", "-B", work->filePath("pkg"), "--config",
                                             RZ4M_BUILD_DIR "/CPackConfig.cmake", "-D", "CPACK_INSTALL_CMAKE_PROJECTS=",
                                             "-D", "CPACK_INSTALLED_DIRECTORIES=" + stage + ";."},
                                            QProcessEnvironment::systemEnvironment(), QString(), 150000);
        const QStringList debs = QDir(work->filePath("pkg")).entryList({"*.deb"}, QDir::Files);
        // Any number of .deb files other than exactly one counts as a failed pack.
        if (cpack.code != 0 || debs.size() != 1) {
            setupError = "cpack: " + cpack.out + cpack.err;
            return;
        }
        deb = work->filePath("pkg/" + debs.first());
        root = work->filePath("root");
        const ProgramRun unpack =
            RunProgram("dpkg-deb", {"-x", deb, root}, QProcessEnvironment::systemEnvironment());
        if (unpack.code != 0)
            setupError = "dpkg-deb -x: " + unpack.err;
    }
    static void TearDownTestSuite()
    {
        // Deleting the temporary directory removes the package, the unpacked root and every test's
        // folders.
        delete work;
        work = nullptr;
    }
    void SetUp() override
    {
        // A missing tool skips the test instead of failing it; only a failure during setup fails
        // it.
        if (!missingTool.isEmpty())
            GTEST_SKIP() << missingTool.toStdString() << " is not installed (package dpkg-dev)";
        ASSERT_TRUE(setupError.isEmpty()) << setupError.toStdString();
    }

    // Maps a path inside the package to the same path in the unpacked root.
    static QString installed(const QString &relative) { return QDir(root).filePath(relative); }

    // A folder of its own, a data folder of its own, nothing shared with a loader the person runs.
    static QProcessEnvironment elsewhere(const QString &name, QString *folder)
    {
        *folder = work->filePath(name + "/cwd");
        // Only cwd and tmp are created here; the data and config folders are left to the program
        // or to the test.
        QDir().mkpath(*folder);
        QDir().mkpath(work->filePath(name + "/tmp"));
        QProcessEnvironment env = WithoutDisplay("offscreen");
        env.insert("XDG_DATA_HOME", work->filePath(name + "/data"));
        // PhrasePad remembers the file it had open there: another test run's must not leak in.
        env.insert("XDG_CONFIG_HOME", work->filePath(name + "/config"));
        env.insert("TMPDIR", work->filePath(name + "/tmp"));
        env.insert("USER", "packagetest");
        return env;
    }

    // Shared by every test of the suite and set once in SetUpTestSuite.
    static inline QTemporaryDir *work = nullptr;
    static inline QString missingTool, setupError, deb, root;
};

TEST_F(PackageTest, HoldsTheProgramsTheirDataAndTheDesktopFiles)
{
    const QSet<QString> files = FilesUnder(root);
    const char *expected[] = {
        "usr/bin/RZ4M",
        "usr/bin/PhrasePad",
        "usr/bin/rz4m-tool",
        "usr/share/rz4m/comps.txt",
        "usr/share/rz4m/Functions.csv",
        "usr/share/rz4m/CANDATA_FULL.csv",
        "usr/share/rz4m/sim/default-module.json",
        "usr/share/rz4m/sim/base-two-modules.json",
        "usr/lib/udev/rules.d/70-rz4m.rules",
        "usr/share/applications/com.rz4m_modules.loader.desktop",
        "usr/share/applications/com.rz4m_modules.phrasepad.desktop",
        "usr/share/metainfo/com.rz4m_modules.loader.metainfo.xml",
        "usr/share/metainfo/com.rz4m_modules.phrasepad.metainfo.xml",
        // What a Debian reviewer looks for first.
        "usr/share/doc/rz4m/copyright",
        "usr/share/doc/rz4m/changelog.gz",
        "usr/share/man/man1/RZ4M.1.gz",
        "usr/share/man/man1/PhrasePad.1.gz",
        "usr/share/man/man1/rz4m-tool.1.gz",
    };
    for (const char *path : expected)
        EXPECT_TRUE(files.contains(path)) << path;
    // Being listed is not enough: each program must also have its execute bit set after unpacking.
    for (const char *program : {"usr/bin/RZ4M", "usr/bin/PhrasePad", "usr/bin/rz4m-tool"})
        EXPECT_TRUE(QFileInfo(installed(program)).isExecutable()) << program;
    // Nothing outside /usr: the rule and everything else are the package's own files.
    for (const QString &f : files)
        EXPECT_TRUE(f.startsWith("usr/")) << f.toStdString();
}

TEST_F(PackageTest, DeclaresItsLibrariesAndReloadsUdevRulesOnInstall)
{
    // Each library is only looked for as a substring of the Depends field, so version constraints
    // do not matter.
    const ProgramRun depends = RunProgram("dpkg-deb", {"-f", deb, "Depends"}, QProcessEnvironment::systemEnvironment());
    ASSERT_EQ(depends.code, 0) << depends.err.toStdString();
    for (const char *library : {"libqt6widgets6", "libqt6network6", "libhidapi-hidraw0", "qt6-qpa-plugins"})
        EXPECT_TRUE(depends.out.contains(library)) << library << " not in: " << depends.out.toStdString();
    // Qt's own dialogs in the loader's languages.
    const ProgramRun recommends = RunProgram("dpkg-deb", {"-f", deb, "Recommends"}, QProcessEnvironment::systemEnvironment());
    EXPECT_TRUE(recommends.out.contains("qt6-translations-l10n")) << recommends.out.toStdString();

    // The maintainer scripts run with a udevadm that only notes how it was called.
    const QString control = work->filePath("control"), bin = work->filePath("fakebin"), log = work->filePath("udevadm.log");
    ASSERT_EQ(RunProgram("dpkg-deb", {"-e", deb, control}, QProcessEnvironment::systemEnvironment()).code, 0);
    QDir().mkpath(bin);
    QFile fake(bin + "/udevadm");
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    fake.write(QStringLiteral("#!/bin/sh\necho \"$*\" >> '%1'\n").arg(log).toUtf8());
    fake.close();
    // Without the owner's execute bit, the maintainer scripts could not run the fake udevadm found
    // first on PATH.
    fake.setPermissions(fake.permissions() | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PATH", bin + ":" + env.value("PATH"));

    const struct {
        const char *script, *argument;
        QStringList calls;
    } cases[] = {
        {"postinst", "configure", {"control --reload-rules", "trigger --subsystem-match=hidraw --action=change"}},
        {"postrm", "remove", {"control --reload-rules"}},
        {"postrm", "upgrade", {}},
    };
    for (const auto &c : cases) {
        // The log is removed before each case so that earlier calls do not count; a case that
        // calls udevadm never leaves no log, which reads as an empty list and matches the upgrade
        // row.
        QFile::remove(log);
        const QString script = control + '/' + c.script;
        EXPECT_TRUE(QFileInfo(script).isExecutable()) << c.script;
        const ProgramRun r = RunProgram(script, {c.argument}, env);
        EXPECT_EQ(r.code, 0) << c.script << ' ' << c.argument << ": " << r.err.toStdString();
        const QStringList calls = ReadText(log).split('\n', Qt::SkipEmptyParts);
        EXPECT_EQ(calls, c.calls) << c.script << ' ' << c.argument;
    }
}

// `cmake --install --prefix P` with DESTDIR D lays out the package's tree in D/P and writes nowhere else.
TEST_F(PackageTest, InstallRulesFollowThePrefixAndDestdir)
{
    // This install is not stripped; files are compared only by their paths.
    const QString dest = work->filePath("dest");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DESTDIR", dest);
    const ProgramRun r = RunProgram(RZ4M_CMAKE, {"--install", RZ4M_BUILD_DIR, "--prefix", "/opt/rz4m"}, env);
    ASSERT_EQ(r.code, 0) << r.err.toStdString();

    QSet<QString> packaged;
    for (const QString &f : FilesUnder(installed("usr")))
        packaged.insert(f);
    const QSet<QString> all = FilesUnder(dest);
    QSet<QString> underPrefix;
    for (const QString &f : all) {
        EXPECT_TRUE(f.startsWith("opt/rz4m/")) << "outside the prefix: " << f.toStdString();
        // Example: "opt/rz4m/bin/RZ4M" becomes "bin/RZ4M", matching the packaged "usr/bin/RZ4M"
        // listed relative to usr.
        underPrefix.insert(f.mid(QStringLiteral("opt/rz4m/").size()));
    }
    EXPECT_EQ(underPrefix, packaged);
}

TEST_F(PackageTest, DesktopEntriesAndMetainfoValidateAndNameInstalledFiles)
{
    const QString applications = installed("usr/share/applications");
    const QStringList entries = QDir(applications).entryList({"*.desktop"}, QDir::Files);
    // Exactly two entries, one per desktop program; each validator runs only when it is installed.
    ASSERT_EQ(entries.size(), 2);
    const bool haveDesktopValidator = !QStandardPaths::findExecutable("desktop-file-validate").isEmpty();
    const bool haveAppstream = !QStandardPaths::findExecutable("appstreamcli").isEmpty();
    for (const QString &name : entries) {
        const QString path = applications + '/' + name;
        const QString entry = ReadText(path);
        if (haveDesktopValidator) {
            const ProgramRun v = RunProgram("desktop-file-validate", {path}, QProcessEnvironment::systemEnvironment());
            EXPECT_EQ(v.code, 0) << name.toStdString() << ": " << v.out.toStdString() << v.err.toStdString();
        }
        // Started from a menu: the program by name on PATH, no working directory of its own.
        const QString exec = DesktopValue(entry, "Exec").section(' ', 0, 0);
        EXPECT_TRUE(QFileInfo(installed("usr/bin/" + exec)).isExecutable()) << name.toStdString() << ": " << exec.toStdString();
        EXPECT_TRUE(DesktopValue(entry, "Path").isEmpty()) << name.toStdString();
        for (const char *key : {"GenericName[ru]", "GenericName[lt]", "Comment[ru]", "Comment[lt]"})
            EXPECT_FALSE(DesktopValue(entry, QRegularExpression::escape(key)).isEmpty()) << name.toStdString() << ' ' << key;
        const QString icon = DesktopValue(entry, "Icon");
        for (const QString &file : {"usr/share/icons/hicolor/scalable/apps/" + icon + ".svg",
                                    "usr/share/icons/hicolor/48x48/apps/" + icon + ".png",
                                    "usr/share/icons/hicolor/128x128/apps/" + icon + ".png"})
            EXPECT_GT(QFileInfo(installed(file)).size(), 0) << file.toStdString();

        // Example: "com.rz4m_modules.loader.desktop" gives the id "com.rz4m_modules.loader", which
        // also names the metainfo file.
        const QString id = name.chopped(QStringLiteral(".desktop").size());
        const QString metainfo = installed("usr/share/metainfo/" + id + ".metainfo.xml");
        const QString meta = ReadText(metainfo);
        EXPECT_TRUE(meta.contains("<id>" + id + "</id>")) << metainfo.toStdString();
        EXPECT_TRUE(meta.contains("<launchable type=\"desktop-id\">" + name + "</launchable>"));
        EXPECT_TRUE(meta.contains("version=\"" RZ4M_VERSION "\"")) << metainfo.toStdString();
        if (haveAppstream) {
            const ProgramRun v = RunProgram("appstreamcli", {"validate", "--no-net", metainfo},
                                            QProcessEnvironment::systemEnvironment());
            EXPECT_EQ(v.code, 0) << metainfo.toStdString() << ": " << v.out.toStdString() << v.err.toStdString();
        }
    }
}

// Started from a menu the current directory holds nothing: the loader finds its description and its
// language file where the package put them, reads the virtual module and fills its tree.
TEST_F(PackageTest, LoaderStartedElsewhereReadsTheVirtualModuleIntoItsTree)
{
    QString folder;
    QProcessEnvironment env = elsewhere("loader", &folder);
    // Enables the debug category whose messages the checks below look for on standard error.
    env.insert("QT_LOGGING_RULES", "rz4m.main.debug=true");
    const QString dataFolder = env.value("XDG_DATA_HOME") + "/RZ4M Loader";
    QDir().mkpath(dataFolder); // where the language choice is stored once comps.txt has been read

    // Waits up to 40000 ms for the tree message before judging the run.
    const ProgramRun run = RunUntilSaid(installed("usr/bin/RZ4M"), {"--simulate"}, env, folder, "parameter tree filled", 40000);
    const bool stillRunning = run.finished;
    const QString &err = run.err;
    EXPECT_TRUE(stillRunning) << err.toStdString();
    EXPECT_TRUE(err.contains("settings description " + installed("usr/share/rz4m/Functions.csv"))) << err.toStdString();
    EXPECT_TRUE(err.contains("module read; parameter tree filled")) << err.toStdString();
    // Settings.ini holding the language shows that comps.txt was found at its installed path.
    EXPECT_TRUE(ReadText(dataFolder + "/Settings.ini").contains("Language=English"))
        << "comps.txt was not read: " << err.toStdString();
    const QString log = ReadText(dataFolder + "/RZ4M.log");
    EXPECT_TRUE(log.contains(" info rz4m.settings: reading done: ")) << log.toStdString();
    // The working directory was created empty, so any file in it was written by the loader.
    EXPECT_TRUE(QDir(folder).isEmpty()) << "the loader wrote into its working directory";
}

// What a Debian reviewer runs first: errors fail, warnings and notes are only shown.
TEST_F(PackageTest, LintianFindsNoErrors)
{
    if (QStandardPaths::findExecutable("lintian").isEmpty())
        GTEST_SKIP() << "lintian is not installed";
    const ProgramRun r = RunProgram("lintian", {"--fail-on", "error", deb}, QProcessEnvironment::systemEnvironment(),
                                    QString(), 150000);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
    // Besides the exit code, no line of the output may start with "E: ".
    EXPECT_FALSE(r.out.contains(QRegularExpression("^E: ", QRegularExpression::MultilineOption))) << r.out.toStdString();
}

TEST_F(PackageTest, PhrasePadAndToolStartedElsewhereUseTheInstalledFiles)
{
    QString folder;
    QProcessEnvironment env = elsewhere("phrasepad", &folder);
    env.insert("QT_LOGGING_RULES", "rz4m.phrasepad.debug=true");
    QProcess pad;
    pad.setProcessEnvironment(env);
    pad.setWorkingDirectory(folder);
    // PhrasePad is expected to keep running; it is killed after two seconds, and only then is its
    // standard error read.
    pad.start(installed("usr/bin/PhrasePad"), {});
    ASSERT_TRUE(pad.waitForStarted());
    EXPECT_FALSE(pad.waitForFinished(2000)) << "PhrasePad ended: " << pad.readAllStandardError().toStdString();
    pad.kill();
    pad.waitForFinished();
    const QString padErr = QString::fromLocal8Bit(pad.readAllStandardError());
    EXPECT_TRUE(padErr.contains("language file " + installed("usr/share/rz4m/comps.txt"))) << padErr.toStdString();

    // rz4m-tool gets a folder of its own; elsewhere overwrites folder with that tool folder.
    const ProgramRun read = RunProgram(installed("usr/bin/rz4m-tool"),
                                       {"read", "--simulate", installed("usr/share/rz4m/sim/default-module.json"), "--json"},
                                       elsewhere("tool", &folder), folder, 40000);
    ASSERT_EQ(read.code, 0) << read.err.toStdString();
    const QJsonObject doc = QJsonDocument::fromJson(read.out.toUtf8()).object();
    // The simulated default module must yield a "value" array of 128 entries.
    EXPECT_EQ(doc["value"].toArray().size(), 128) << read.out.toStdString();
}
