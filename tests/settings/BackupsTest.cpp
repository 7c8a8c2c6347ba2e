// The backups folder: file names from serial numbers, files only the owner reads, the order of
// the restore list, and the template inside.
#include "AppSettings.h"
#include "Backups.h"
#include "Rc4.h"
#include "Templates.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include "PrintableParam.h"

namespace {

// Each test has a data folder of its own.
class BackupsFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        saved = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        ASSERT_TRUE(QDir().mkpath(GetDataFolder()));
    }
    void TearDown() override { qputenv("XDG_DATA_HOME", saved); }

    static QDateTime At(const char *text) { return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate); }
    static QString Stored(const QString &serial, const char *when, bool unwritten = false)
    {
        QString error;
        const std::optional<QString> path = Backups::Store("x", serial, At(when), unwritten, &error);
        EXPECT_TRUE(path.has_value()) << error.toStdString();
        return path.value_or(QString());
    }

    QTemporaryDir home;
    QByteArray saved;
};

struct SerialCase {
    const char *serial, *inName;
};
void PrintTo(const SerialCase &c, std::ostream *os)
{
    *os << PrintableParam(c.serial);
}
class SafeSerialTest : public ::testing::TestWithParam<SerialCase> {};
TEST_P(SafeSerialTest, OnlyAPlainTokenReachesTheFileName)
{
    EXPECT_EQ(Backups::SafeSerial(QString::fromUtf8(GetParam().serial)), QString::fromUtf8(GetParam().inName));
}
INSTANTIATE_TEST_SUITE_P(
    Serials, SafeSerialTest,
    ::testing::Values(SerialCase{"RZ4M00001", "RZ4M00001"}, SerialCase{"../../etc/passwd", "______etc_passwd"},
                      SerialCase{"C:\\x", "C__x"}, SerialCase{"SN 12-34", "SN_12_34"}, SerialCase{"", "unknown"},
                      SerialCase{"Ž9", "_9"}, SerialCase{"1234567890123456789012345678901234567890",
                                                        "12345678901234567890123456789012"}));

TEST_F(BackupsFolder, FilesAreTheOwnersAloneAndNeverReplaced)
{
    const QString first = Stored("RZ4M00001", "2026-12-17T10:00:00");
    EXPECT_EQ(first, Backups::Folder() + "RZ4M00001-20261217-100000.tpl");
    EXPECT_EQ(QFileInfo(first).permissions(),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    // The same second again: a new number, the first file untouched.
    QString error;
    const std::optional<QString> second =
        Backups::Store("other", "RZ4M00001", At("2026-12-17T10:00:00"), false, &error);
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, Backups::Folder() + "RZ4M00001-20261217-100000-2.tpl");
    QFile f(first);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "x");
    // Nothing else is left in the folder (no temporary files).
    EXPECT_EQ(QDir(Backups::Folder()).entryList(QDir::Files).size(), 2);
}

// Two loaders writing the same module within one second: a name taken between the look and the
// write goes to the next number, not to a failed backup.
TEST_F(BackupsFolder, StoresAtTheSameMomentEachGetAFileOfTheirOwn)
{
    constexpr int Writers = 8, EachStores = 12;
    std::vector<std::thread> writers;
    std::atomic<int> failed{0};
    for (int w = 0; w < Writers; ++w)
        writers.emplace_back([&failed, w] {
            const QDateTime sameSecond = At("2026-12-17T10:00:00");
            for (int i = 0; i < EachStores; ++i)
                if (!Backups::Store(QByteArray::number(w * 100 + i), "RZ4M00001", sameSecond, false, nullptr))
                    ++failed;
        });
    for (std::thread &t : writers)
        t.join();
    EXPECT_EQ(failed, 0);
    QSet<QByteArray> contents;
    for (const QString &name : QDir(Backups::Folder()).entryList(QDir::Files)) {
        QFile f(Backups::Folder() + name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        contents.insert(f.readAll());
    }
    EXPECT_EQ(contents.size(), Writers * EachStores);
}

TEST_F(BackupsFolder, AFolderThatCannotBeMadeRefusesWithTheReason)
{
    QFile blocker(GetDataFolder() + "backups");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    QString error;
    EXPECT_FALSE(Backups::Store("x", "RZ4M00001", At("2026-12-17T10:00:00"), false, &error));
    EXPECT_TRUE(error.contains("backups")) << error.toStdString();
}

TEST_F(BackupsFolder, ListHasThisModulesFilesFirstEachNewestFirst)
{
    const QString older = Stored("A1", "2026-12-01T08:00:00");
    const QString other = Stored("B2", "2026-12-20T08:00:00");
    const QString newer = Stored("A1", "2026-12-17T09:00:00");
    const QString sameSecond = Stored("A1", "2026-12-17T09:00:00");
    const QString unwritten = Stored("A1", "2026-12-17T09:30:00", true);
    const QString otherOlder = Stored("B2", "2026-11-20T08:00:00");
    // Files of other forms are no backups.
    for (const char *name : {"notes.tpl", "A1-2026-12-17.tpl", "A1-20261217-090000.txt"}) {
        QFile f(Backups::Folder() + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QStringList paths;
    for (const TBackupFile &f : Backups::List("A1"))
        paths << f.Path;
    EXPECT_EQ(paths.join('\n').toStdString(),
              QStringList({unwritten, sameSecond, newer, older, other, otherOlder}).join('\n').toStdString());
    const QList<TBackupFile> files = Backups::List("A1");
    ASSERT_EQ(files.size(), 6);
    EXPECT_TRUE(files[0].Unwritten);
    EXPECT_FALSE(files[1].Unwritten);
    EXPECT_EQ(files[4].Serial, "B2");
    EXPECT_EQ(files[4].When, At("2026-12-20T08:00:00"));
}

// The file opens as a template; the PIN goes with it only when asked, the module's learned car
// (functions 5 to 7) always: a backup restores this very module.
TEST_F(BackupsFolder, TemplateFileDecodesToTheMapWithOrWithoutThePin)
{
    TFnMap map;
    const uint8_t fns[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x10, 0x57, 0xFE};
    for (int i = 0; i < int(std::size(fns)); ++i)
        map[i] = {fns[i], uint8_t(i + 3)};
    for (bool withPin : {true, false}) {
        const QByteArray plain = Rc4(TemplateKey(TemplatePassPhrase()), Backups::TemplateFile(map, withPin));
        ASSERT_TRUE(TTemplates::TemplateProblem(plain).isEmpty());
        const int offset = uint8_t(plain[3]) | (uint8_t(plain[4]) << 8);
        for (int i = 0; i < int(std::size(fns)); ++i) {
            const bool dropped = fns[i] <= 4 && !withPin;
            EXPECT_EQ(uint8_t(plain[offset + i]), dropped ? 0xFF : fns[i]) << withPin << " fn " << int(fns[i]);
            EXPECT_EQ(uint8_t(plain[offset + 128 + i]), dropped ? 0xFF : i + 3) << "a PIN left out leaves no digit";
        }
    }
}

// Only a whole file of this loader is taken back: the bytes of a backup and nothing else.
TEST_F(BackupsFolder, ReadFileTakesOnlyAWholeBackup)
{
    TFnMap map;
    map[0] = {0x24, 12};
    map[1] = {0x06, 12};
    const QByteArray whole = Backups::TemplateFile(map, true);
    const QByteArray key = TemplateKey(TemplatePassPhrase());
    QByteArray withRecord = AppendMapToTemplate(EmptyTemplateImage(), map, true, true);
    withRecord[1] = 1; // a record would be replayed into the device: not ours
    const struct {
        const char *name;
        QByteArray bytes;
        bool taken;
    } cases[] = {
        {"Whole", whole, true},
        {"Empty", {}, false},
        {"Random", QByteArray(whole.size(), '\x5a'), false},
        {"WholeThenJunk", whole + QByteArray(1 << 20, 'j'), false},
        {"CutShort", whole.left(whole.size() - 1), false},
        {"WithARecord", Rc4(key, withRecord), false},
    };
    for (const auto &c : cases) {
        const QString path = GetDataFolder() + c.name + ".tpl";
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        QString problem;
        const std::optional<TFnMap> read = Backups::ReadFile(path, &problem);
        EXPECT_EQ(read.has_value(), c.taken) << c.name;
        EXPECT_EQ(problem.isEmpty(), c.taken) << c.name;
        if (read) {
            EXPECT_EQ((*read)[0].Value, 12);
            EXPECT_EQ((*read)[1].Fn, 0x06) << "the learned car stays in a backup";
        }
    }
}

// A completed write supersedes the module's earlier unwritten settings, none of another module's,
// and no backup.
TEST_F(BackupsFolder, SupersedeMarksEarlierUnwrittenFilesOfTheModule)
{
    const QString early = Stored("A1", "2026-12-17T09:00:00", true);
    const QString late = Stored("A1", "2026-12-17T11:00:00", true);
    const QString backup = Stored("A1", "2026-12-17T09:30:00");
    const QString other = Stored("B2", "2026-12-17T09:00:00", true);
    Backups::Supersede("A1", At("2026-12-17T10:00:00"));
    QStringList superseded, kept;
    for (const TBackupFile &f : Backups::List("A1"))
        (f.Superseded ? superseded : kept) << f.Path;
    EXPECT_EQ(superseded, QStringList{early.chopped(4) + "-superseded.tpl"});
    EXPECT_EQ(kept.size(), 3);
    for (const QString &path : {late, backup, other})
        EXPECT_TRUE(kept.contains(path)) << path.toStdString();
}

} // namespace
