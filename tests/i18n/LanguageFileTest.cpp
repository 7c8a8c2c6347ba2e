// Reading comps.txt: records, limits, line splitting and every failure text.
#include "FormTranslation.h"
#include "LanguageEngine.h"
#include "MessageNumbers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

struct ReadCase {
    const char *name;
    QByteArray file;
    int line = 0;  // 0: the load succeeds
    int fault = 0; // the message that says what is wrong with the line
    std::function<void(const LanguageList &)> check;
};

void PrintTo(const ReadCase &c, std::ostream *os) { *os << c.name; }

class LanguageFileRead : public ::testing::TestWithParam<ReadCase> {
protected:
    void SetUp() override { LanguageEngine::Reset(); }
};

TEST_P(LanguageFileRead, ReadsRecordsOrFailsAtTheBadLine)
{
    const ReadCase &c = GetParam();
    LanguageFileError error;
    const bool ok = LanguageEngine::LoadLanguageBytes(c.file, &error);
    EXPECT_EQ(ok, c.line == 0);
    EXPECT_EQ(error.line, c.line);
    EXPECT_EQ(error.fault, c.fault);
    if (c.check)
        c.check(LanguageEngine::Languages());
}

const QByteArray s150(150, 'c'), s250(250, 'm'), s40(40, 'n');

INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageFileRead,
    ::testing::Values(
        ReadCase{"OneLanguageOneFormOneComponent", "%Deutsch\t0\t0\r\n=Form1\tLader\r\n&Button1\tTButton\tSpeichern\tHinweis\r\n", 0, 0,
                 [](const LanguageList &l) {
                     ASSERT_EQ(l.size(), 1);
                     EXPECT_EQ(l[0].Name, "Deutsch");
                     EXPECT_EQ(l[0].Charset, 0);
                     EXPECT_EQ(l[0].DeviceCodePage, 0);
                     ASSERT_EQ(l[0].Forms.size(), 1);
                     EXPECT_EQ(l[0].Forms[0].Caption, "Lader");
                     ASSERT_EQ(l[0].Forms[0].Components.size(), 1);
                     const ComponentRecord &k = l[0].Forms[0].Components[0];
                     EXPECT_EQ(k.Name, "Button1");
                     EXPECT_EQ(k.ClassName, "TButton");
                     EXPECT_EQ(k.Text, "Speichern");
                     EXPECT_EQ(k.Hint, "Hinweis");
                 }},
        ReadCase{"HeaderWithoutDeviceCodePageEmptiesTheList", "%English\t0\t0\r\n$Yes\r\n%Russian\t204\r\n$Da\r\n",
                 3, LanguageHeaderFault, [](const LanguageList &l) { EXPECT_TRUE(l.isEmpty()); }},
        ReadCase{"CharsetThatIsNoNumber", "%English\tabc\t0\n", 1, LanguageHeaderFault,
                 [](const LanguageList &l) { EXPECT_TRUE(l.isEmpty()); }},
        ReadCase{"HeaderFieldsAfterTheThirdAreIgnored", "%Russian\t204\t-3\tmore\n", 0, 0,
                 [](const LanguageList &l) {
                     ASSERT_EQ(l.size(), 1);
                     EXPECT_EQ(l[0].Charset, 204);
                     EXPECT_EQ(l[0].DeviceCodePage, -3);
                 }},
        ReadCase{"MessageStopsAtTheFirstTab", "%E\t0\t0\n$Hello\tworld and more\n$\n", 0, 0,
                 [](const LanguageList &l) {
                     ASSERT_EQ(l[0].Messages.size(), 2);
                     EXPECT_EQ(l[0].Messages[0], "Hello");
                     EXPECT_EQ(l[0].Messages[1], "");
                 }},
        ReadCase{"LongTextsAreCut", "%" + s40 + "\t0\t0\n=" + s40 + "\t" + s150 + "\n&" + s40 + "\t" + s40 + "\t" + s250 + "\n$" + s250 + "\n", 0, 0,
                 [](const LanguageList &l) {
                     EXPECT_EQ(l[0].Name, QByteArray(30, 'n'));
                     EXPECT_EQ(l[0].Forms[0].Name, QByteArray(30, 'n'));
                     EXPECT_EQ(l[0].Forms[0].Caption, QByteArray(100, 'c'));
                     EXPECT_EQ(l[0].Forms[0].Components[0].ClassName, QByteArray(30, 'n'));
                     EXPECT_EQ(l[0].Forms[0].Components[0].Text.size(), 250); // unbounded
                     EXPECT_EQ(l[0].Messages[0], QByteArray(200, 'm'));
                 }},
        ReadCase{"ComboItemsAreTheRestOfTheLine", "%E\t0\t0\n=F\t\n&C\ttFlatComboBox\ta\tb\t\t\n", 0, 0,
                 [](const LanguageList &l) {
                     const ComponentRecord &k = l[0].Forms[0].Components[0];
                     EXPECT_EQ(k.Text, "a\tb\t\t");
                     EXPECT_EQ(k.Hint, "");
                 }},
        ReadCase{"RadioGroupItemsGoToTheHint", "%E\t0\t0\n=F\tc\n&R\tTRadioGroup\tMode\tx\ty\n&S\ttradiogroup\tMode\tx\ty\n", 0, 0,
                 [](const LanguageList &l) {
                     const auto &k = l[0].Forms[0].Components;
                     EXPECT_EQ(k[0].Text, "Mode");
                     EXPECT_EQ(k[0].Hint, "x\ty");
                     // Only the exact spelling is a radio group: the other takes one hint field.
                     EXPECT_EQ(k[1].Hint, "x");
                 }},
        ReadCase{"RecordsBelongToTheNearestHeader", "@FileVersion\t2.00\n#comment\n%A\t0\t0\n=F1\tc\n=F2\tc\n&X\tTLabel\tx\n$a1\n%B\t186\t2\n$b1\n$b2\n", 0, 0,
                 [](const LanguageList &l) {
                     ASSERT_EQ(l.size(), 2);
                     EXPECT_EQ(l[0].Forms.size(), 2);
                     EXPECT_TRUE(l[0].Forms[0].Components.isEmpty());
                     EXPECT_EQ(l[0].Forms[1].Components.size(), 1);
                     EXPECT_EQ(l[0].Messages, QList<QByteArray>{"a1"});
                     EXPECT_EQ(l[1].Messages, (QList<QByteArray>{"b1", "b2"}));
                 }},
        ReadCase{"EveryLineEndCountsOnce", "%A\t0\t0\r=F\tc\n\r\n&\tTLabel\r\n", 4, NameMissingFault, nullptr},
        ReadCase{"FormWithoutNameKeepsEarlierLanguages", "%A\t0\t0\n$a\n%B\t0\t0\n=\tcaption\n", 4, NameMissingFault,
                 [](const LanguageList &l) { EXPECT_EQ(l.size(), 2); }},
        ReadCase{"ComponentWithoutClass", "%A\t0\t0\n=F\tc\n&Name\n", 3, NameMissingFault, nullptr},
        ReadCase{"ComponentBeforeAnyForm", "%A\t0\t0\n&Name\tTLabel\tx\n", 2, FormMissingFault, nullptr},
        ReadCase{"FormBeforeAnyLanguage", "=F\tc\n", 1, LanguageMissingFault, nullptr},
        ReadCase{"MessageBeforeAnyLanguage", "\n\n$text\n", 3, LanguageMissingFault, nullptr},
        ReadCase{"EmptyFile", "", 0, 0, [](const LanguageList &l) { EXPECT_TRUE(l.isEmpty()); }}),
    [](const ::testing::TestParamInfo<ReadCase> &info) { return std::string(info.param.name); });

// What the person reads: the file's own name, its line, what is wrong, and where the file is.
TEST(LanguageFile, FailuresSayTheFileTheLineAndWhy)
{
    LanguageEngine::Reset();
    QTemporaryDir dir;
    const auto write = [&](const QString &name, const QByteArray &data) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return f.fileName();
    };
    const QString native = QDir::toNativeSeparators(dir.path());
    LanguageFileError error;
    EXPECT_TRUE(LanguageEngine::LoadLanguageFile(write("one.txt", "%A\t0\t0\n"), &error));
    EXPECT_EQ(error.kind, LanguageFileError::Kind::None);

    EXPECT_FALSE(LanguageEngine::LoadLanguageFile(write("comps.txt", "%B\t0\t0\n=\n"), &error));
    EXPECT_EQ(error.Text(), WideMess(LanguageFileBadLineMessage)
                                .arg("comps.txt", "2", WideMess(NameMissingFault), native + QDir::separator() + "comps.txt"));
    EXPECT_TRUE(error.Text().startsWith("comps.txt, line 2: a form or component line lacks its name"));
    // The languages before stay, as the file said them.
    ASSERT_EQ(LanguageEngine::Languages().size(), 2);

    EXPECT_FALSE(LanguageEngine::LoadLanguageFile(dir.filePath("lang.txt"), &error));
    error.placesLooked = QStringList{dir.filePath("lang.txt"), "/usr/share/rz4m/lang.txt"};
    EXPECT_EQ(error.Text(), WideMess(LanguageFileMissingMessage)
                                .arg("lang.txt", native + ", " + QDir::toNativeSeparators("/usr/share/rz4m")));

    // A folder in its place cannot be read.
    QDir(dir.path()).mkdir("folder.txt");
    EXPECT_FALSE(LanguageEngine::LoadLanguageFile(dir.filePath("folder.txt"), &error));
    EXPECT_EQ(error.kind, LanguageFileError::Kind::Unreadable);
    EXPECT_TRUE(error.Text().contains(QDir::toNativeSeparators(dir.filePath("folder.txt"))));

    // Above the limit it is not read at all (a sparse file: no disk space taken).
    QFile big(dir.filePath("big.txt"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(LanguageEngine::LanguageFileLimit + 1));
    big.close();
    EXPECT_FALSE(LanguageEngine::LoadLanguageFile(big.fileName(), &error));
    EXPECT_EQ(error.kind, LanguageFileError::Kind::TooLarge);
    EXPECT_EQ(error.Text(), WideMess(LanguageFileTooLargeMessage)
                                .arg(QDir::toNativeSeparators(big.fileName()), "16.0", "16"));
}

// The file is read a piece at a time: lines and CR LF pairs cut by a piece's end count as in one read.
TEST(LanguageFile, LinesAcrossReadPiecesCountOnce)
{
    for (const qsizetype shift : {-2, -1, 0, 1}) {
        LanguageEngine::Reset();
        QByteArray file = "%A\t0\t0\r\n";
        int lines = 1;
        // Fill up to the 64 KB boundary so that the CR LF of one line falls right at it.
        while (file.size() < 64 * 1024 + shift - 40) {
            file += "$m" + QByteArray::number(lines) + "\r\n";
            ++lines;
        }
        file += "$" + QByteArray(64 * 1024 + shift - file.size() - 1, 'x') + "\r\n";
        ++lines;
        file += "$last\r\n=\r\n";
        lines += 2;
        QTemporaryDir dir;
        QFile f(dir.filePath("comps.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(file);
        f.close();
        LanguageFileError error;
        EXPECT_FALSE(LanguageEngine::LoadLanguageFile(f.fileName(), &error));
        EXPECT_EQ(error.line, lines) << shift;
        ASSERT_TRUE(LanguageEngine::ApplyLanguage("A", {}));
        EXPECT_EQ(MessageText(lines - 2), "last") << shift;
    }
}

// The decoded texts share their piece of the file: each must still end where it ends (a NUL, as
// a QByteArray's data does), stay as it was when the language is dropped or another is applied,
// and a change to one must not show in the others.
TEST(LanguageFile, DecodedTextsStandAlone)
{
    LanguageEngine::Reset();
    ASSERT_TRUE(LanguageEngine::LoadLanguageBytes("%A\t0\t0\n=F\tCaption\n&B\tTButton\tPress\tHint\n$first\n$second\r\n"
                                                  "%B\t0\t0\n$other\n",
                                                  nullptr));
    ASSERT_TRUE(LanguageEngine::ApplyLanguage("A", {}));
    QByteArray first = MessageText(1);
    const QByteArray second = MessageText(2);
    const FormRecord *form = LanguageEngine::FindForm(*LanguageEngine::CurrentLanguageRecord(), "F");
    ASSERT_NE(form, nullptr);
    const ComponentRecord button = form->Components.value(0);
    for (const QByteArray &text : {first, second, form->Caption, button.Name, button.ClassName, button.Text, button.Hint})
        EXPECT_EQ(text.constData()[text.size()], '\0') << text.constData();
    first.append("!!");
    EXPECT_EQ(MessageText(2), "second");
    ASSERT_TRUE(LanguageEngine::ApplyLanguage("B", {}));
    LanguageEngine::Reset();
    EXPECT_EQ(first, "first!!");
    EXPECT_EQ(second, "second");
    EXPECT_EQ(button.Text + "/" + button.Hint, "Press/Hint");
}

// Only the applied language is decoded from the stored file: what it shows must be what the file
// says also when a later file goes on with it, when a load fails midway, and after a switch.
TEST(LanguageFile, AppliedLanguageShowsEveryRecordLoadedForIt)
{
    struct Case {
        const char *name;
        QList<QByteArray> files;
        QByteArray apply;       // applied after the loads; empty: the first language, none applied
        bool applyBeforeLast;   // applied before the last file is loaded too
        QList<QByteArray> messages;
        QByteArray names;       // the headers, joined by commas
    };
    const Case cases[] = {
        {"one file, second language", {"%A\t0\t0\n$a1\n%B\t0\t0\n$b1\n$b2\n"}, "B", false, {"b1", "b2"}, "A,B"},
        {"before any apply the first", {"%A\t0\t0\r\n$a1\r\n%B\t0\t0\r\n$b1\r\n"}, "", false, {"a1"}, "A,B"},
        {"later file goes on with the last language",
         {"%A\t0\t0\n=F\tc\n$a1\n", "$a2\n&X\tTLabel\tx\n%B\t0\t0\n$b1\n"}, "A", false, {"a1", "a2"}, "A,B"},
        {"applied language decoded before it grew", {"%A\t0\t0\n$a1\n", "$a2\n"}, "A", true, {"a1", "a2"}, "A"},
        {"a bad line keeps the records before it", {"%A\t0\t0\n$a1\n=\n$a2\n"}, "A", false, {"a1"}, "A"},
        {"a bad header forgets every language", {"%A\t0\t0\n$a1\n", "%B\tx\t0\n"}, "", false, {}, ""},
        {"the language after a bad header", {"%A\t0\t0\n$a1\n", "%B\tx\t0\n", "%C\t0\t0\n$c1\n"}, "C", false, {"c1"}, "C"},
    };
    for (const Case &c : cases) {
        LanguageEngine::Reset();
        for (qsizetype f = 0; f < c.files.size(); ++f) {
            if (c.applyBeforeLast && f == c.files.size() - 1) {
                ASSERT_TRUE(LanguageEngine::ApplyLanguage(c.apply, {})) << c.name;
                EXPECT_EQ(MessageText(2), "") << c.name;
            }
            LanguageEngine::LoadLanguageBytes(c.files[f], nullptr);
        }
        if (!c.apply.isEmpty()) {
            ASSERT_TRUE(LanguageEngine::ApplyLanguage(c.apply, {})) << c.name;
        }
        QList<QByteArray> messages;
        for (int n = 1; !MessageText(n).isEmpty(); ++n)
            messages << MessageText(n);
        EXPECT_EQ(messages, c.messages) << c.name;
        QByteArrayList names;
        for (const LanguageEngine::LanguageHeader &h : LanguageEngine::LanguageHeaders())
            names << h.Name;
        EXPECT_EQ(names.join(','), c.names) << c.name;
    }
    // Switching back and forth gives each language's own texts.
    LanguageEngine::Reset();
    ASSERT_TRUE(LanguageEngine::LoadLanguageBytes("%A\t0\t0\n$a1\n%B\t204\t1\n$b1\n", nullptr));
    for (const char *lang : {"B", "A", "B"}) {
        ASSERT_TRUE(LanguageEngine::ApplyLanguage(lang, {}));
        EXPECT_EQ(MessageText(1), QByteArray(lang).toLower() + "1");
        EXPECT_EQ(LanguageEngine::CurrentCharset(), lang[0] == 'B' ? 204 : 0);
    }
}

} // namespace
