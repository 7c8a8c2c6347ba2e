/*
 * Tests for settings templates: the RC4 cipher and its pass-phrase key, saving and loading
 * templates through scripted file dialogs in a temporary data folder, and the byte checks a loaded
 * image must pass. A template's plain image is a 16-byte header, then the records it counts, then
 * the map as 128 function bytes followed by 128 value bytes; SaveAndReadPlain decrypts a saved
 * file so tests can check those bytes directly. Records a load accepts go to the capture object
 * and are kept in `replayed`, and the map a load applies shows in `trees`.
 */
#include "AppSettings.h"
#include "DescriptionFixture.h"
#include "LanguageEngine.h"
#include "Rc4.h"
#include "MessageNumbers.h"
#include "Templates.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

QByteArray Hex(const char *h)
{
    return QByteArray::fromHex(h);
}

TEST(SettingsRc4, Rfc6229Vectors)
{
    const QByteArray zeros(32, '\0');
    EXPECT_EQ(Rc4(Hex("0102030405"), zeros).toHex(),
              "b2396305f03dc027ccc3524a0a1118a86982944f18fc82d589c403a47a0d0919");
    EXPECT_EQ(Rc4(Hex("0102030405060708090a0b0c0d0e0f10"), zeros).toHex(),
              "9ac7cc9a609d1ef7b2932899cde41b975248c4959014126a6e8a84f11d1a9e1c");
    // RC4 only XORs a keystream into the data, so applying it twice with the same key gives back
    // the plain text.
    EXPECT_EQ(Rc4(Hex("0102030405"), Rc4(Hex("0102030405"), "plain text")), "plain text");
}

TEST(SettingsRc4, KeyIsSha1OfThePassPhrase)
{
    EXPECT_EQ(TemplateKey("QX3VmarbLodu").toHex(), "314dc3424ecf25054539cd8d2353f2dc01f8f0e4");
}

QString PassPhraseHint()
{
    return "\n" + WideMess(OtherPassPhraseMessage).arg("TemplatePassPhrase");
}

class SettingsTemplates : public ::testing::Test {
protected:
    // Each test gets its own empty folder, so files saved by one test never reach another.
    QTemporaryDir dataHome;
    TParameterTrees trees;
    ScriptedDialogs dialogs;
    std::vector<ByteVector> replayed;
    // No module to capture from; the records a load replays are kept.
    struct ReplayRecorder : NoModuleCapture {
        // Refers to the fixture's `replayed` vector, which is declared before `capture` and so
        // exists when `capture` is built.
        std::vector<ByteVector> &replayed;
        explicit ReplayRecorder(std::vector<ByteVector> &r) : replayed(r) {}
        void ReplayRecord(const ByteVector &record) override { replayed.push_back(record); }
    } capture{replayed};
    std::unique_ptr<TTemplates> templates;

    void SetUp() override
    {
        // Set before the trees and templates are built, so that a data folder taken from
        // XDG_DATA_HOME points into the temporary folder.
        qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
        trees.LoadFunctionsDescription(DataFile("Functions.csv"), dialogs);
        templates = std::make_unique<TTemplates>(trees, dialogs, capture, nullptr);
        // A module's map: PIN 1 2 3 4, learned car, a few settings.
        trees.ApplyMap(
            MapOf({{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 9}, {6, 12}, {7, 4}, {0x12, 2}, {0x24, 10}, {0x30, 6}, {0x82, 3}}));
    }

    QString Path(const char *name) const { return dataHome.filePath(name); }

    // The dialog answers with `path`, the file is saved, and its bytes are decrypted again with
    // the key of the current pass phrase. If the save failed, the result is empty or garbage.
    QByteArray SaveAndReadPlain(const QString &path)
    {
        dialogs.fileAnswers = {path};
        templates->SaveTemplate();
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return Rc4(TemplateKey(TemplatePassPhrase()), f.readAll());
    }
    // An empty string when no message was shown, so a test can compare it with an expected empty
    // message.
    QString ErrorText() const { return dialogs.messages.isEmpty() ? QString() : dialogs.messages.last().text; }
};

TEST_F(SettingsTemplates, RoundTripKeepsTheMapAndDropsPinUnlessAsked)
{
    trees.VT().setAllExpanded(false);
    const QByteArray plain = SaveAndReadPlain(Path("a/b/settings.tpl")); // folders are created
    // No records are saved, so the image is just the 16-byte header and the 256 map bytes.
    ASSERT_EQ(plain.size(), 16 + 256);
    // These bytes follow the layout Header() builds below: version, record count and record size,
    // then the map's offset and its count as little-endian pairs.
    EXPECT_EQ(plain.left(8).toHex(), "04003f1000800000");
    EXPECT_EQ(uint8_t(plain[16 + 0]), 0xFF); // PIN digits not saved
    EXPECT_EQ(uint8_t(plain[16 + 4]), 0xFF); // 5, 6, 7 never travel
    EXPECT_EQ(uint8_t(plain[16 + 6]), 0xFF);
    EXPECT_EQ(uint8_t(plain[16 + 7]), 0x12);
    EXPECT_EQ(uint8_t(plain[16 + 128 + 7]), 2);
    EXPECT_EQ(plain.mid(16 + 128, 4).toHex(), "ffffffff") << "nor their values: the PIN stays out of the file";
    // Entry 4's function byte is blanked but its value is kept; only the PIN's four values
    // (offsets 128 to 131) are replaced.
    EXPECT_EQ(uint8_t(plain[16 + 128 + 4]), trees.FnMap()[4].Value); // other values go unchanged
    EXPECT_EQ(dialogs.messages.last().text, WideMess(53));

    const TFnMap saved = trees.FnMap();
    trees.ApplyMap({});
    dialogs.fileAnswers = {Path("a/b/settings.tpl")};
    templates->LoadTemplate();
    EXPECT_EQ(dialogs.messages.last().text, WideMess(56));
    EXPECT_EQ(trees.FnMap()[7].Fn, 0x12);
    EXPECT_EQ(trees.FnMap()[7].Value, 2);
    EXPECT_EQ(trees.FnMap()[10].Value, saved[10].Value);
    EXPECT_EQ(trees.FnMap()[0].Fn, 0xFF);
    // Without the PIN in the file the loaded template does not carry one, so a write of it leaves
    // the module's PIN as it is.
    EXPECT_FALSE(trees.TemplateCarriesPin());
    EXPECT_FALSE(trees.Pin().enabled); // the PIN field stays empty
}

TEST_F(SettingsTemplates, PinTravelsWhenAsked)
{
    templates->SetSavePin(true);
    trees.SetPinText("5678");
    const QByteArray plain = SaveAndReadPlain(Path("pin.tpl"));
    EXPECT_EQ(plain.mid(16, 4).toHex(), "01020304");
    // The PIN typed in the field, not the module's, is what goes into the saved values.
    EXPECT_EQ(plain.mid(16 + 128, 4).toHex(), "05060708"); // the typed PIN replaced the module's

    trees.ApplyMap({});
    dialogs.fileAnswers = {Path("pin.tpl")};
    templates->LoadTemplate();
    EXPECT_TRUE(trees.TemplateCarriesPin());
    EXPECT_EQ(trees.Pin().text, "5678");
    EXPECT_EQ(PinOf(trees.FnMap()), (PinDigits{5, 6, 7, 8}));
}

TEST_F(SettingsTemplates, InvalidPinIsReportedAndLeftOut)
{
    templates->SetSavePin(true);
    trees.SetPinText("1203");
    const QByteArray plain = SaveAndReadPlain(Path("bad.tpl"));
    ASSERT_GE(dialogs.messages.size(), 2);
    EXPECT_EQ(dialogs.messages[dialogs.messages.size() - 2].text, WideMess(61) + " (1203)");
    EXPECT_EQ(dialogs.messages.last().text, WideMess(53)); // saved all the same
    EXPECT_EQ(plain.mid(16, 4).toHex(), "ffffffff");      // without the module's PIN

    trees.ApplyMap({});
    dialogs.fileAnswers = {Path("bad.tpl")};
    templates->LoadTemplate();
    EXPECT_EQ(dialogs.messages.last().text, WideMess(56));
    EXPECT_FALSE(trees.TemplateCarriesPin()); // a write of this template leaves the PIN alone
}

TEST_F(SettingsTemplates, WrongPassPhraseFailsACheck)
{
    SaveAndReadPlain(Path("phrase.tpl"));
    QDir().mkpath(GetDataFolder());
    // Changing the pass phrase after the save means the load decrypts with a different key. The
    // check fails, the error ends with the hint naming the setting, and no map is applied.
    ASSERT_TRUE(WriteSetting("Settings", "TemplatePassPhrase", "another phrase"));
    EXPECT_EQ(TemplatePassPhrase(), "another phrase");
    trees.ApplyMap({});
    dialogs.messages.clear();
    dialogs.fileAnswers = {Path("phrase.tpl")};
    templates->LoadTemplate();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].kind, Dialogs::Kind::Error);
    EXPECT_TRUE(dialogs.messages[0].text.endsWith(PassPhraseHint())) << dialogs.messages[0].text.toStdString();
    EXPECT_EQ(trees.FnMap().find(0x12), -1);
}

TEST_F(SettingsTemplates, FailedLoadLeavesPinTreeAndMapAsTheyWere)
{
    SaveAndReadPlain(Path("phrase.tpl"));
    QDir().mkpath(GetDataFolder());
    ASSERT_TRUE(WriteSetting("Settings", "TemplatePassPhrase", "another phrase"));
    ASSERT_TRUE(trees.Pin().enabled);
    trees.SetPinText("1234");
    const TFnMap before = trees.FnMap();
    ASSERT_TRUE(trees.TreeLoaded());
    dialogs.messages.clear();
    dialogs.fileAnswers = {Path("phrase.tpl")};
    templates->LoadTemplate();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(trees.Pin().enabled);
    EXPECT_EQ(trees.Pin().text, "1234");
    EXPECT_TRUE(trees.TreeLoaded());
    for (int i = 0; i < TFnMap::Size; ++i)
        EXPECT_TRUE(before[i].Fn == trees.FnMap()[i].Fn && before[i].Value == trees.FnMap()[i].Value) << i;
    // A refused file replays no records, so the module sees nothing from it.
    EXPECT_TRUE(replayed.empty());
}

TEST_F(SettingsTemplates, UnreadableFile)
{
    dialogs.fileAnswers = {Path("missing.tpl")};
    templates->LoadTemplate();
    EXPECT_TRUE(ErrorText().startsWith(WideMess(54) + "\n"));
    EXPECT_TRUE(ErrorText().contains(QDir::toNativeSeparators(Path("missing.tpl"))));
}

TEST_F(SettingsTemplates, PickersUseTheLanguagesFileTypeAndTheLastFolderUsed)
{
    QDir().mkpath(GetDataFolder());
    // An empty name makes Path return the temporary folder itself, which is used as the starting
    // folder.
    templates->Folder = Path("");
    QDir().mkpath(Path("kept"));
    SaveAndReadPlain(Path("kept/a.tpl"));
    dialogs.fileAnswers = {}; // cancel the load: only the question matters
    templates->LoadTemplate();
    // Two dialog questions: the save's and then the load's. The load starts in the folder of the
    // last file saved.
    ASSERT_EQ(dialogs.fileQuestions.size(), 2);
    EXPECT_EQ(dialogs.fileQuestions[0].folder, Path(""));
    EXPECT_EQ(dialogs.fileQuestions[0].filter, WideMess(48) + "|*.tpl");
    EXPECT_EQ(dialogs.fileQuestions[0].title, WideMess(49));
    EXPECT_EQ(dialogs.fileQuestions[1].folder, QFileInfo(Path("kept/a.tpl")).absolutePath());
    EXPECT_EQ(dialogs.fileQuestions[1].title, WideMess(50));
    // A remembered folder that is gone falls back to Folder.
    QDir(Path("kept")).removeRecursively();
    EXPECT_EQ(templates->DialogFolder(), Path(""));
}

// Never the program's folder (not writable once installed): templates/ in the data folder, made
// when the first dialog opens.
TEST_F(SettingsTemplates, DialogsStartInTheDataFoldersTemplates)
{
    TTemplates fresh(trees, dialogs, capture, nullptr);
    // GetDataFolder's result is joined with "templates" without a separator, so it ends in one.
    const QString folder = GetDataFolder() + "templates";
    QDir(folder).removeRecursively();
    dialogs.fileAnswers = {};
    fresh.SaveTemplate();
    ASSERT_EQ(dialogs.fileQuestions.size(), 1);
    EXPECT_EQ(dialogs.fileQuestions[0].folder, folder);
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

// The PIN is in the file only with "Save PIN to template": such a file is the owner's alone, also
// when it replaces a file that others could read; without it the file holds no PIN to hide.
TEST_F(SettingsTemplates, FilesHoldingAPinAreTheOwnersOnly)
{
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    const QString path = Path("pin.tpl");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();
    old.setPermissions(ownerOnly | QFile::ReadGroup | QFile::ReadOther);
    templates->SetSavePin(true);
    SaveAndReadPlain(path);
    // A file is replaced with owner-only rights when it holds a PIN, even if the old file could be
    // read by others.
    EXPECT_FALSE(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther));

    templates->SetSavePin(false);
    const QString plain = Path("plain.tpl");
    const QByteArray bytes = SaveAndReadPlain(plain);
    // Without a PIN the new file keeps the usual read rights.
    EXPECT_TRUE(QFile::permissions(plain) & QFile::ReadOther);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(uint8_t(bytes[16 + 128 + i]), 0xFF) << "PIN digit " << i + 1;
}

TEST_F(SettingsTemplates, UnwritableFileIsNamedInTheError)
{
    // A plain file where the template's folder should be: neither folder nor file can be made.
    QFile blocker(Path("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString target = Path("blocker/x.tpl");
    dialogs.fileAnswers = {target};
    // Writing into a path whose parent is a plain file fails; the error names the native path with
    // an empty reason argument.
    templates->SaveTemplate();
    ASSERT_FALSE(dialogs.messages.isEmpty());
    EXPECT_EQ(dialogs.messages.last().kind, Dialogs::Kind::Error);
    EXPECT_TRUE(ErrorText().startsWith(WideMess(CouldNotWriteMessage).arg(QDir::toNativeSeparators(target), "")))
        << ErrorText().toStdString();
}

struct BytesCase {
    const char *name;
    QByteArray bytes;
    QString message;
    int replays;
    bool loads = false;
};

void PrintTo(const BytesCase &c, std::ostream *os) { *os << c.name; }

// Builds the 16-byte header: version, record count and record size in one byte each, map offset
// and map count as little-endian 16-bit pairs, and zeros after that.
QByteArray Header(int version, int count, int size, int mapOffset, int mapCount)
{
    QByteArray h(16, '\0');
    h[0] = char(version);
    h[1] = char(count);
    h[2] = char(size);
    h[3] = char(mapOffset & 0xFF);
    h[4] = char(mapOffset >> 8);
    h[5] = char(mapCount & 0xFF);
    h[6] = char(mapCount >> 8);
    return h;
}

// Adds a full map whose entry 0 is function 0x12 with value 3, the values the loading cases check
// for.
QByteArray WithMap(QByteArray image)
{
    for (int k = 0; k < 128; ++k)
        image.append(char(k == 0 ? 0x12 : 0));
    for (int k = 0; k < 128; ++k)
        image.append(char(k == 0 ? 3 : 0));
    return image;
}

class TemplateBytes : public SettingsTemplates, public ::testing::WithParamInterface<BytesCase> {};

TEST_P(TemplateBytes, ChecksInOrder)
{
    const BytesCase &c = GetParam();
    dialogs.messages.clear();
    const bool ok = templates->TemplateFromBytes(c.bytes);
    EXPECT_EQ(ok, c.loads);
    EXPECT_EQ(dialogs.messages.size(), c.loads ? 0 : 1);
    EXPECT_EQ(ErrorText(), c.message);
    EXPECT_EQ(int(replayed.size()), c.replays);
    // The SetUp map has function 1 at entry 0, so the value 1 there shows that the map was not
    // replaced.
    EXPECT_EQ(trees.FnMap()[0].Fn, c.loads ? 0x12 : 1); // a refused template applies no map
}

// Two 63-byte records take 126 bytes, so the map starts right after them at 16 + 126.
const QByteArray TwoRecords = Header(4, 2, 63, 16 + 126, 128) + QByteArray(126, '\x8C');

INSTANTIATE_TEST_SUITE_P(
    Settings, TemplateBytes,
    ::testing::Values(BytesCase{"Empty", {}, WideMess(55) + " (1)" + PassPhraseHint(), 0},
                      BytesCase{"ShortHeader", QByteArray(15, '\x04'), WideMess(55) + " (1)" + PassPhraseHint(), 0},
                      BytesCase{"ShortRecords", Header(4, 2, 63, 0, 0) + QByteArray(125, 0),
                                WideMess(55) + " (2)" + PassPhraseHint(), 0},
                      // A refused file replays nothing either.
                      BytesCase{"Version2", Header(2, 1, 63, 79, 128) + QByteArray(63, 0), WideMess(63) + PassPhraseHint(), 0},
                      BytesCase{"ShortMap", Header(4, 0, 63, 16, 128) + QByteArray(255, 0),
                                WideMess(55) + " (6)" + PassPhraseHint(), 0},
                      BytesCase{"Version3", WithMap(Header(3, 0, 63, 16, 128)), WideMess(63) + PassPhraseHint(), 0},
                      BytesCase{"ExactVersion4", WithMap(Header(4, 0, 63, 16, 128)), QString(), 0, true},
                      BytesCase{"RecordsReplayed", WithMap(TwoRecords), QString(), 2, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SettingsTemplates, RecordsGoToTheParserOneByteEarly)
{
    // Each record handed on starts one byte before its place in the image. The first starts at
    // image[15], the header's last byte set to 0x55, and the second starts with the first record's
    // last byte, 0x77.
    QByteArray image = Header(4, 2, 63, 16 + 126, 128);
    for (int k = 0; k < 2; ++k) {
        QByteArray record(63, '\0');
        record[0] = char(0x8B + k);
        record[62] = char(0x77);
        image += record;
    }
    image[15] = char(0x55);
    ASSERT_TRUE(templates->TemplateFromBytes(WithMap(image)));
    ASSERT_EQ(replayed.size(), 2u);
    EXPECT_EQ(replayed[0].size(), 63u);
    EXPECT_EQ(replayed[0][0], 0x55); // the byte before the record
    EXPECT_EQ(replayed[0][1], 0x8B);
    EXPECT_EQ(replayed[1][0], 0x77); // the last byte of the record before
    EXPECT_EQ(replayed[1][1], 0x8C);
}

} // namespace
