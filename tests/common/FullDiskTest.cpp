// Every writer of a file that people own, on a disk that is full: each fails with the file
// system's reason and leaves the old file whole. Two disks: the helper's seam failing its writes
// (runs everywhere), and a small tmpfs filled up (where this process may mount one).
#include "AppSettings.h"
#include "Backups.h"
#include "FileUtil.h"
#include "LanguageFile.h"
#include "ParameterTrees.h"
#include "ScriptedDialogs.h"
#include "Templates.h"
#include "TUpdateThread.h"
#include "ToolRun.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

namespace {

// Returns "(missing)" on failure, so a removed file can never match the bytes read before the
// fill.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// Parent folders are made first. A failed ASSERT returns from this helper only, not from the
// calling test.
void Write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// A version-4 template with one record: "83" plus 62 zero bytes in hex is 63 bytes, matching
// recordSize. fn holds 1 to 8 in its first eight slots and 0 after, and value holds 0 to 127.
QJsonObject TemplateJson()
{
    QJsonArray fn, value;
    for (int i = 0; i < 128; ++i) {
        fn.append(i < 8 ? i + 1 : 0);
        value.append(i);
    }
    return QJsonObject{{"version", 4}, {"recordSize", 63}, {"records", QJsonArray{"83" + QString("00").repeated(62)}},
                       {"fn", fn}, {"value", value}};
}

// One writer: the file it replaces (empty: it only makes new files, in folder), what it is fed
// before the disk fills, and the write itself, which gives false and what it said.
struct Writer {
    const char *name;
    std::function<QString()> file;
    std::function<QString()> folder;
    // Runs before the disk is filled, so its own writes still have room.
    std::function<void()> prepare;
    // Returns true for reported success. On a full disk the test expects false, with said
    // containing the ENOSPC text.
    std::function<bool(QString *said)> write;
};

QString Data(const QString &name) { return GetDataFolder() + name; }

// The old contents are over 3000 bytes, so a truncated or partly rewritten file shows up as a
// difference.
const QByteArray OldSettings = "[Settings]\r\nCode=12345\r\nTemplatePassPhrase=Site00Phrase\r\n" + QByteArray(3000, ';') + "\r\n";
const QByteArray OldComps = "%English\t0\t0\r\n=Form1\tRZ4M Loader\r\n$Yes\r\n" + QByteArray(3000, '#') + "\r\n";

std::vector<Writer> Writers()
{
    return {
        {"SettingsIni", [] { return SettingsFilePath(); }, {}, [] { Write(SettingsFilePath(), OldSettings); },
         [](QString *said) { return WriteSetting("Settings", "Language", QString(10000, u'x'), said); }},
        {"Template", [] { return Data("site.tpl"); }, {},
         [] {
             Write(Data("site.tpl"), QByteArray(272, 't'));
             Write(Data("site.json"), QJsonDocument(TemplateJson()).toJson());
         },
         [](QString *said) {
             // This writer runs the command-line tool: its error text stands for the message and
             // its exit code for the result.
             const ToolRun r = RunToolWith({"template", "encode", Data("site.json"), Data("site.tpl"), "--pass-phrase",
                                            "Site00Phrase"});
             *said = r.err;
             return r.code == ExitOk;
         }},
        // "Save New Template" in the window.
        {"WindowTemplate", [] { return Data("window.tpl"); }, {}, [] { Write(Data("window.tpl"), QByteArray(272, 't')); },
         [](QString *said) {
             TParameterTrees trees;
             ScriptedDialogs dialogs;
             NoModuleCapture capture;
             TTemplates templates(trees, dialogs, capture, nullptr);
             templates.KeepFolder = false; // Settings.ini is a writer of its own here
             dialogs.fileAnswers = {Data("window.tpl")};
             templates.SaveTemplate();
             // With no message, false is returned and said stays empty, so the reason check in the
             // test still fails.
             if (dialogs.messages.isEmpty())
                 return false;
             *said = dialogs.messages.last().text;
             // Any last message that is not an error counts as success, so on a failed save the
             // error message must carry the file system's reason.
             return dialogs.messages.last().kind != Dialogs::Kind::Error;
         }},
        {"Backup", {}, [] { return Backups::Folder(); }, [] { QDir().mkpath(Backups::Folder()); },
         [](QString *said) {
             // The two backup writers differ only in the fourth argument. A stored backup returns
             // a value, so has_value stands for success.
             return Backups::Store(QByteArray(5000, 'b'), "SN1", QDateTime::currentDateTime(), false, said).has_value();
         }},
        {"UnwrittenSettings", {}, [] { return Backups::Folder(); }, [] { QDir().mkpath(Backups::Folder()); },
         [](QString *said) {
             return Backups::Store(QByteArray(5000, 'u'), "SN1", QDateTime::currentDateTime(), true, said).has_value();
         }},
        {"PhrasePadCompsTxt", [] { return Data("comps.txt"); }, {}, [] { Write(Data("comps.txt"), OldComps); },
         [](QString *said) {
             LanguageFile file;
             QString why;
             if (!file.ReadLanguageFile(Data("comps.txt"), &why)) {
                 *said = "read: " + why;
                 return true; // the fixture is wrong: fail loudly below
             }
             return file.WriteLanguageFile(Data("comps.txt"), said);
         }},
        {"DownloadedCarList", [] { return Data("CANDATA_FULL_DWNLD.csv"); }, {},
         [] { Write(Data("CANDATA_FULL_DWNLD.csv"), "x;NR.;Model;Year;Group/Subgroup;FN57\r\n1;7;Audi A4;2001;1/2;3\r\n"); },
         [](QString *said) {
             // 300 lines of 60 bytes plus line ends come to about 18 KB, more than any room FillUp
             // leaves.
             return SaveTextLines(GetDataFolder(), "CANDATA_FULL_DWNLD.csv", QList<QByteArray>(300, QByteArray(60, 'c')), said);
         }},
    };
}

enum class Disk { InjectedFailure, FullTmpfs };

struct Case {
    Writer writer;
    Disk disk;
};
void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.writer.name << (c.disk == Disk::FullTmpfs ? " on a full tmpfs" : " with an injected failure");
}

class FullDisk : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        // Every data path below is taken after XDG_DATA_HOME points at the temporary home.
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        QDir().mkpath(GetDataFolder());
        if (GetParam().disk == Disk::FullTmpfs) {
            // The mount can fail where the process lacks the right; the case is then skipped, not
            // failed.
            if (::mount("tmpfs", home.path().toLocal8Bit().constData(), "tmpfs", 0, "size=64k") != 0)
                GTEST_SKIP() << "no tmpfs here: " << std::strerror(errno);
            mounted = true;
            // The mount hides what was created beneath it, so the data folder is made again on the
            // tmpfs.
            QDir().mkpath(GetDataFolder());
        }
    }
    void TearDown() override
    {
        // The injected error is cleared before unmounting, so a later case never starts with
        // writes failing.
        SetInjectedWriteError(0);
        if (mounted)
            ::umount(home.path().toLocal8Bit().constData());
        qunsetenv("XDG_DATA_HOME");
    }
    // Fills the disk: whatever room is left is taken.
    void FillUp()
    {
        // The injected variant fills nothing: it makes the helper's writes fail with ENOSPC.
        if (GetParam().disk == Disk::InjectedFailure) {
            SetInjectedWriteError(ENOSPC);
            return;
        }
        QFile filler(home.filePath("filler"));
        // Unbuffered, so each write reaches the file system and a short write shows the moment
        // space runs out.
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(512, 'f');
        // 512-byte blocks are written until one comes up short; the loop after takes what remains,
        // one byte at a time.
        while (filler.write(block) == block.size()) {
        }
        for (int i = 0; i < 64; ++i) // the last bytes, one at a time
            if (filler.write("f", 1) != 1)
                break;
    }
    QTemporaryDir home;
    bool mounted = false;
};

TEST_P(FullDisk, WriteFailsWithTheReasonAndKeepsTheOldFile)
{
    const Writer &w = GetParam().writer;
    // The old contents and the folder listing are captured after prepare and before the fill, as
    // the baseline to compare against.
    w.prepare();
    const QString file = w.file ? w.file() : QString();
    const QByteArray before = file.isEmpty() ? QByteArray() : ReadAll(file);
    const QStringList folderBefore = w.folder ? QDir(w.folder()).entryList(QDir::Files | QDir::Hidden) : QStringList();
    FillUp();

    QString said;
    EXPECT_FALSE(w.write(&said)) << "reported success on a full disk";
    // The reason must contain the ENOSPC text, whatever words the writer puts around it.
    EXPECT_TRUE(said.contains(QString::fromLocal8Bit(std::strerror(ENOSPC)))) << said.toStdString();
    if (!file.isEmpty()) {
        EXPECT_EQ(ReadAll(file), before) << "the old file was not left whole";
        // No temporary file stays beside the target.
        for (const QString &name : QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files | QDir::Hidden))
            EXPECT_FALSE(name.contains(".tmp")) << name.toStdString();
    }
    // Writers that only create files must leave their folder listing exactly as it was before the
    // fill.
    if (w.folder) {
        EXPECT_EQ(QDir(w.folder()).entryList(QDir::Files | QDir::Hidden), folderBefore) << "a file was left behind";
    }
}

std::vector<Case> Cases()
{
    std::vector<Case> cases;
    // Every writer runs under both disks; the tmpfs cases skip themselves in SetUp where mounting
    // fails.
    for (const Disk disk : {Disk::InjectedFailure, Disk::FullTmpfs})
        for (const Writer &w : Writers())
            cases.push_back({w, disk});
    return cases;
}

// Each name joins the writer and the disk, for example SettingsIni_Injected.
INSTANTIATE_TEST_SUITE_P(EveryWriter, FullDisk, ::testing::ValuesIn(Cases()), [](const auto &info) {
    return std::string(info.param.writer.name) + (info.param.disk == Disk::FullTmpfs ? "_Tmpfs" : "_Injected");
});

} // namespace
