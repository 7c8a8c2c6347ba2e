/*
 * Checks how a language file is read from bytes or from disk, written back, completed and
 * extended. The reader takes tab-separated records: version lines (@), language headers (%), forms
 * (=), components (&), messages ($) and comment lines (#). Reading reports either a single "error
 * in line N" or, when a TFileDamage is passed, a list of bad stretches while it reads on.
 * PadToReference fills gaps in later languages from the first one, and Serialize writes the
 * records back in order. The file-based tests read, pad and then write, and a second cycle of the
 * same steps must give the same bytes.
 */
#include "LanguageFile.h"
#include "PadTestSupport.h"
#include <QDir>
#include <gtest/gtest.h>

namespace {

// Reads bytes that must parse and puts the reader's error text into the failure message; the file
// is returned even when the read fails, so later assertions see whatever the reader kept.
LanguageFile ReadOk(const QByteArray &bytes)
{
    LanguageFile f;
    QString error;
    EXPECT_TRUE(f.ReadLanguageBytes(bytes, "comps.txt", &error)) << error.toStdString();
    return f;
}

// Reads bytes that must fail and returns the error text; passing into lets a case look at what the
// reader left in the list after failing.
QString ReadError(const QByteArray &bytes, LanguageFile *into = nullptr)
{
    LanguageFile local;
    LanguageFile &f = into ? *into : local;
    QString error;
    EXPECT_FALSE(f.ReadLanguageBytes(bytes, "comps.txt", &error));
    return error;
}

} // namespace

TEST(PhrasePadRead, ReadsRecordsOfEveryKind)
{
    // The form's third field and the button's field after the hint are dropped, while the combo
    // box keeps everything after its class as its text, tabs included; the blank line and the
    // comment add no records.
    const LanguageFile f = ReadOk(Lines({"@FileVersion\t3.00", "%Deutsch\t0\t0", "# a comment",
                                         "=Form1\tHaupt\tignored", "&Button1\tTButton\tSpeichern\tHinweis\tignored",
                                         "&Combo\tTFlatComboBox\tA\tB\t", "&Radio\ttradiogroup\tWahl\tEins\tZwei",
                                         "", "$Text\tafter tab"}));
    ASSERT_EQ(f.Languages.size(), 1u);
    const PadLanguage &k = f.Languages[0];
    EXPECT_EQ(k.Name, "Deutsch");
    // The "3.00" version line selects generation 3.
    EXPECT_EQ(f.Generation, TModuleGeneration::LMT3);
    ASSERT_EQ(k.FormCount(), 1u);
    EXPECT_EQ(k.Form(0).Caption, "Haupt");
    ASSERT_EQ(k.ComponentCount(0), 3u);
    EXPECT_EQ(k.Component(0, 0).Text, "Speichern");
    EXPECT_EQ(k.Component(0, 0).Hint, "Hinweis");
    EXPECT_EQ(k.Component(0, 1).Text, "A\tB\t");
    EXPECT_EQ(k.Component(0, 2).Text, "Wahl");
    EXPECT_EQ(k.Component(0, 2).Hint, "Eins\tZwei"); // any letter case of the radio group class
    ASSERT_EQ(k.MessageCount(), 1u);
    EXPECT_EQ(k.Message(0), "Text");
}

TEST(PhrasePadRead, LinesEndAtCrLfLfOrCr)
{
    // A lone CR, a lone LF and CRLF each end a line, and the last line needs no terminator, which
    // gives three messages.
    const LanguageFile f = ReadOk("%A\t0\t0\r$one\n$two\r\n$three");
    ASSERT_EQ(f.Languages.size(), 1u);
    EXPECT_EQ(f.Languages[0].MessageCount(), 3u);
}

TEST(PhrasePadRead, NamesAreCutCaptionsAndMessagesKeptWhole)
{
    const QByteArray longName(40, 'n'), longText(250, 't');
    const LanguageFile f = ReadOk(Lines({"%" + longName + "\t0\t0", "=" + longName + "\t" + longText,
                                         "&" + longName + "\t" + longName + "\tx", "$" + longText}));
    const PadLanguage &k = f.Languages[0];
    // 40-byte names come back as 30 bytes without an error, while the 250-byte caption and message
    // are kept whole.
    EXPECT_EQ(k.Name.size(), 30);
    EXPECT_EQ(k.Form(0).Name.size(), 30);
    EXPECT_EQ(k.Form(0).Caption.size(), 250);
    EXPECT_EQ(k.Component(0, 0).ClassName.size(), 30);
    EXPECT_EQ(k.Message(0).size(), 250);
}

TEST(PhrasePadRead, HeaderDeviceCodePage)
{
    // The device code page comes from the third field and falls back to 0, without an error, when
    // that field is missing, empty or not a number.
    struct Case { const char *line; int charset, deviceCodePage; } cases[] = {
        {"%Russian\t204\t7", 204, 7},
        {"%Russian\t204", 204, 0},         // no third field
        {"%Russian\t204\tseven", 204, 0},  // not a number: 0, no error
        {"%Russian\t204\t", 204, 0},
    };
    for (const auto &c : cases) {
        const LanguageFile f = ReadOk(Lines({c.line}));
        ASSERT_EQ(f.Languages.size(), 1u) << c.line;
        EXPECT_EQ(f.Languages[0].Charset, c.charset) << c.line;
        EXPECT_EQ(f.Languages[0].DeviceCodePage, c.deviceCodePage) << c.line;
        // Charset 204 selects the CodePage1251 table in every case, whatever the third field
        // holds.
        EXPECT_EQ(f.Languages[0].CodePageRow, &CodePage1251) << c.line;
    }
}

TEST(PhrasePadRead, BadLinesNameFileAndLine)
{
    // Each file fails at the given 1-based line; languagesLeft is what the list holds afterwards:
    // a bad header empties it, while the other errors keep the languages read before the bad line.
    struct Case { QByteArray file; int line; size_t languagesLeft; } cases[] = {
        {Lines({"%A\t0\t0", "%B\tx\t0"}), 2, 0},             // bad charset empties the list
        {Lines({"%A\t0\t0", "%B"}), 2, 0},                    // missing charset
        {Lines({"%A\t0\t0", "@FileVersion\t1.00"}), 2, 1},   // names neither generation
        {Lines({"@FileVersion"}), 1, 0},                      // no version at all
        {Lines({"=Form1\tCaption"}), 1, 0},                   // no language yet
        {Lines({"%A\t0\t0", "&B\tTButton\tx"}), 2, 1},        // no form yet
        {Lines({"%A\t0\t0", "=\tCaption"}), 2, 1},            // empty form name
        {Lines({"%A\t0\t0", "=F\tC", "&B\t\tx"}), 3, 1},      // empty class name
        {Lines({"$orphan"}), 1, 0},
    };
    for (const auto &c : cases) {
        LanguageFile f;
        // The message names the file name passed to the reader, not a path, followed by the line
        // number.
        EXPECT_EQ(ReadError(c.file, &f), "comps.txt: error in line " + QString::number(c.line)) << c.file.constData();
        EXPECT_EQ(f.Languages.size(), c.languagesLeft) << c.file.constData();
    }
}

TEST(PhrasePadRead, VersionLineSetsGeneration)
{
    // The key after @ is not checked; "v2.3" counts as 2 and "23" as 3.
    struct Case { const char *line; TModuleGeneration want; } cases[] = {
        {"@FileVersion\t3.00", TModuleGeneration::LMT3},
        {"@FileVersion\t2.00", TModuleGeneration::LMT2},
        {"@Anything\tv2.3", TModuleGeneration::LMT2}, // only up to the first full stop counts
        {"@FileVersion\t23", TModuleGeneration::LMT3},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ReadOk(Lines({c.line})).Generation, c.want) << c.line;
    // With no version line, the file is treated as generation 2.
    EXPECT_EQ(ReadOk(Lines({"%A\t0\t0"})).Generation, TModuleGeneration::LMT2);
}

TEST(PhrasePadRead, MissingFileIsNotFound)
{
    LanguageFile f;
    QString error;
    // A path inside a directory that does not exist fails with "Not found" and the bare file name.
    EXPECT_FALSE(f.ReadLanguageFile(QDir::temp().filePath("no/such/comps.txt"), &error));
    EXPECT_EQ(error, "Not found comps.txt");
}

TEST(PhrasePadWrite, WritesRecordsAndVersionLine)
{
    LanguageFile f = ReadOk(Lines({"%A\t0\t3", "# dropped", "=F\tCap", "&C\tTComboBox\tx\t\ty",
                                   "&R\tTRadioGroup\tWahl\tEins\tZwei", "&B\tTButton\tText", "$M1"}));
    // Writing starts with the version line for the file's generation and a #Languages line naming
    // each language, then the records in read order; the button gains a trailing tab for its empty
    // hint, while the combo box and radio group lines come back as read.
    EXPECT_EQ(f.Serialize(), Lines({"@FileVersion\t2.00", "#Languages\tA", "%A\t0\t3", "=F\tCap", "&C\tTComboBox\tx\t\ty",
                                    "&R\tTRadioGroup\tWahl\tEins\tZwei", "&B\tTButton\tText\t", "$M1"}));
    // Changing Generation alone changes the version line that is written.
    f.Generation = TModuleGeneration::LMT3;
    EXPECT_TRUE(f.Serialize().startsWith("@FileVersion\t3.00\r\n"));
}

TEST(PhrasePadWrite, SecondWriteIsByteIdentical)
{
    TempLanguageFile file(TwoLanguageFile(true, 100));
    LanguageFile f;
    QString error;
    ASSERT_TRUE(f.ReadLanguageFile(file.path, &error));
    // The first read, pad and write may normalise the file; the second cycle must find nothing to
    // pad, so Changed stays false and the bytes stay the same.
    f.PadToReference();
    ASSERT_TRUE(f.WriteLanguageFile(file.path, &error));
    const QByteArray first = file.Read();
    LanguageFile again;
    ASSERT_TRUE(again.ReadLanguageFile(file.path, &error));
    again.PadToReference();
    EXPECT_FALSE(again.FileState.Changed);
    ASSERT_TRUE(again.WriteLanguageFile(file.path, &error));
    EXPECT_EQ(file.Read(), first);
}

TEST(PhrasePadWrite, FailureKeepsOldFileAndChanged)
{
    TempLanguageFile file(Lines({"%A\t0\t0", "$old"}));
    LanguageFile f;
    QString error;
    ASSERT_TRUE(f.ReadLanguageFile(file.path, &error));
    // Changed is set by hand so the test can see that a failed write leaves it set.
    f.FileState.Changed = true;
    // The target directory does not exist, so the write fails and the file at file.path keeps its
    // old contents.
    EXPECT_FALSE(f.WriteLanguageFile(file.dir.filePath("missing/comps.txt"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(f.FileState.Changed);
    EXPECT_EQ(file.Read(), Lines({"%A\t0\t0", "$old"}));
}

TEST(PhrasePadCompletion, CompletesLaterLanguagesByPosition)
{
    LanguageFile f = ReadOk(Lines({"%En\t0\t0", "=F1\tOne", "&A\tTButton\ta", "&B\tTButton\tb", "=F2\tTwo",
                                   "&C\tTButton\tc", "$m1", "$m2", "%Ru\t204\t0", "=F1\tOdin", "&A\tTButton\tA",
                                   "$M1", "$M2", "$M3"}));
    // One component of F1, the caption and component of F2; the extra message is no gap.
    EXPECT_EQ(f.PadToReference(), std::vector<int>({0, 3}));
    EXPECT_FALSE(f.FileState.Changed); // nothing the translator did yet
    const PadLanguage &ru = f.Languages[1];
    ASSERT_EQ(ru.FormCount(), 2u);
    // The language's own entries stay, so the caption is still "Odin", while the gaps take the
    // first language's text, such as "b" for component B.
    EXPECT_EQ(ru.Form(0).Caption, "Odin");
    ASSERT_EQ(ru.ComponentCount(0), 2u);
    EXPECT_EQ(ru.Component(0, 1).Text, "b");
    EXPECT_EQ(ru.Component(1, 0).Text, "c");
    EXPECT_EQ(ru.MessageCount(), 3u); // extra messages stay

    // Copies are independent of the first language.
    f.Languages[1].SetComponent(1, 0, {"C", "TButton", "changed", ""});
    f.Languages[1].SetCaption(1, "Dva");
    f.Languages[1].SetMessage(1, "M2 changed");
    EXPECT_EQ(f.Languages[0].Component(1, 0).Text, "c");
    EXPECT_EQ(f.Languages[0].Form(1).Caption, "Two");
    EXPECT_EQ(f.Languages[0].Message(1), "m2");
    EXPECT_EQ(f.Languages[1].Component(1, 0).Text, "changed");
}

// Languages read from two files into one list: each keeps reading its own bytes, and the
// completion copies the first file's entries into the second's language.
TEST(PhrasePadCompletion, CompletesAcrossFilesReadIntoOneList)
{
    LanguageFile f = ReadOk(Lines({"%En\t0\t0", "=F1\tOne", "&A\tTButton\ta\thint", "$m1", "$m2"}));
    QString error;
    // The second read appends to the same list; the comment line before its header gives that file
    // different line offsets than the first.
    ASSERT_TRUE(f.ReadLanguageBytes(Lines({"# other file, other offsets", "%Ru\t204\t0", "=F1\tOdin"}), "ru.txt", &error));
    EXPECT_EQ(f.PadToReference(), std::vector<int>({0, 3}));
    // Ru receives En's component A with its hint and both messages after its own F1 line: one
    // component and two messages make the count of 3.
    EXPECT_EQ(f.Serialize(), Lines({"@FileVersion\t2.00", "#Languages\tEn\tRu", "%En\t0\t0", "=F1\tOne",
                                    "&A\tTButton\ta\thint", "$m1", "$m2", "%Ru\t204\t0", "=F1\tOdin",
                                    "&A\tTButton\ta\thint", "$m1", "$m2"}));
}

TEST(PhrasePadCompletion, CompleteFileStaysUnchanged)
{
    LanguageFile f = ReadOk(Lines({"%En\t0\t0", "$m1", "%Ru\t204\t0", "$M1", "$M2"}));
    // Ru has more messages than En; extra entries are not gaps, so both counts are 0.
    EXPECT_EQ(f.PadToReference(), std::vector<int>({0, 0}));
}

// Keep marks live in a comment line after their language's header, which the loader skips.
TEST(PhrasePadWrite, KeepMarksStayWithTheirLanguage)
{
    LanguageFile f = ReadOk(Lines({"@FileVersion\t2.00", "#Keep\t$9", "%English\t0\t0", "#Keep\t$1\t&F.Unit", "=F\tCap",
                                   "&Unit\tTLabel\tkm/h\t", "$RZ4M", "%Russian\t204\t0", "$x"}));
    ASSERT_EQ(f.Languages.size(), 2u);
    EXPECT_EQ(f.Languages[0].Keep, (std::set<QByteArray>{"$1", "&F.Unit"})); // the one before any language is dropped
    EXPECT_TRUE(f.Languages[1].Keep.empty());
    f.Languages[1].Keep.insert("=F");
    // An empty optional means the section was added; the new language Lt is a copy of the first
    // language, its Keep marks included.
    ASSERT_FALSE(f.AddLanguageSection("Lt", 186, std::nullopt));
    EXPECT_EQ(f.Languages[2].Keep, f.Languages[0].Keep); // a copy of the first language keeps what it keeps
    const QByteArray written = f.Serialize();
    // Keep marks are written as one tab-separated #Keep line right after their language's header;
    // a language with no marks gets no such line.
    EXPECT_TRUE(written.contains("%English\t0\t0\r\n#Keep\t$1\t&F.Unit\r\n=F\tCap\r\n")) << written.toStdString();
    EXPECT_TRUE(written.contains("%Russian\t204\t0\r\n#Keep\t=F\r\n$x\r\n")) << written.toStdString();
    // Reading the written bytes must give the same bytes back and the same marks.
    LanguageFile again = ReadOk(written);
    EXPECT_EQ(again.Serialize(), written);
    EXPECT_EQ(again.Languages[1].Keep, std::set<QByteArray>{"=F"});
}

TEST(PhrasePadNewSection, RefusesInOrder)
{
    LanguageFile f = ReadOk(Lines({"%English\t0\t0", "=F\tCap", "$m"}));
    // The checks run in order: an empty name is refused first even when a charset is given, then a
    // duplicate name, then a missing charset; value_or turns an unexpected acceptance into
    // "accepted" so that it shows up as a mismatch.
    struct Case { QString name; std::optional<int> charset; const char *want; } cases[] = {
        {"", std::nullopt, "Enter language name"},
        {"", 204, "Enter language name"},
        {"English", std::nullopt, "Language already exists"},
        {"Russian", std::nullopt, "Select the letters of the language"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(f.AddLanguageSection(c.name, c.charset, std::nullopt).value_or("accepted"), c.want)
            << c.name.toStdString();
    // No refused attempt adds a section.
    EXPECT_EQ(f.Languages.size(), 1u);
}

TEST(PhrasePadNewSection, CopiesFirstLanguageUnderNewName)
{
    LanguageFile f = ReadOk(Lines({"%English\t0\t0", "=F\tCap", "&B\tTButton\tSave\tHint", "$m", "%Lt\t186\t3"}));
    EXPECT_FALSE(f.AddLanguageSection("english", 204, std::nullopt)); // letter case differs: a new language
    // The new name is converted into the code page of charset 204 before it is stored, which is
    // what the Name check below compares against.
    EXPECT_FALSE(f.AddLanguageSection(u"Русский"_qs, 204, std::nullopt));
    ASSERT_EQ(f.Languages.size(), 4u);
    const PadLanguage &ru = f.Languages[3];
    EXPECT_EQ(ru.Name, *WideToAnsi(u"Русский"_qs, CodePage1251));
    EXPECT_EQ(ru.Charset, 204);
    // The device code page starts at 0 instead of taking Lt's 3, and the contents, hint and single
    // message included, come from English, the first language.
    EXPECT_EQ(ru.DeviceCodePage, 0);
    EXPECT_EQ(ru.CodePageRow, &CodePage1251);
    EXPECT_EQ(ru.Component(0, 0).Hint, "Hint");
    EXPECT_EQ(ru.MessageCount(), 1u);
}

TEST(PhrasePadNewSection, RefusesWithoutFirstLanguageOrUnmappableName)
{
    LanguageFile empty;
    // With no languages there is nothing to copy, so the section is refused.
    EXPECT_TRUE(empty.AddLanguageSection("Russian", 204, std::nullopt));
    EXPECT_TRUE(empty.Languages.empty());
    LanguageFile f = ReadOk(Lines({"%English\t0\t0"}));
    EXPECT_TRUE(f.AddLanguageSection(u"Ελληνικά"_qs, 204, std::nullopt)); // Greek in the Cyrillic code page
    EXPECT_EQ(f.Languages.size(), 1u);
}

TEST(PhrasePadCharsetList, PositionsStandForCharsets)
{
    // Each item names the letters a translator knows, the charset last; none in jargon or misspelt.
    const struct { int charset; const char *words; } want[] = {
        {255, "Central European"}, {238, "Polish"}, {186, "Lithuanian"}, {204, "Cyrillic: Russian"},
        {0, "English"}, {161, "Greek"}, {162, "Turkish"}, {163, "Vietnamese"},
    };
    const QStringList items = CharsetListItems();
    ASSERT_EQ(items.size(), 8);
    for (int i = 0; i < 8; ++i) {
        // Each list position maps to one charset; for example, position 3 gives 204, and that item
        // ends with "(204)".
        EXPECT_EQ(CharsetListToCharset(i), want[i].charset);
        EXPECT_TRUE(items[i].contains(want[i].words)) << items[i].toStdString();
        EXPECT_TRUE(items[i].endsWith(QStringLiteral("(%1)").arg(want[i].charset))) << items[i].toStdString();
        for (const char *jargon : {"Ansi", "Cyrilic", "Easteurope", "CharSet"})
            EXPECT_FALSE(items[i].contains(jargon, Qt::CaseInsensitive)) << items[i].toStdString();
    }
    // Positions outside 0 to 7 map to no charset.
    EXPECT_EQ(CharsetListToCharset(-1), std::nullopt);
    EXPECT_EQ(CharsetListToCharset(8), std::nullopt);
}

TEST(PhrasePadRead, EmptyLanguageNameReadsAsTheLoaderReadsIt)
{
    // A header with nothing before its first tab still opens a language, and that language
    // collects the message that follows.
    const LanguageFile f = ReadOk(Lines({"%\t0\t0", "$m", "%Russian\t204\t1"}));
    ASSERT_EQ(f.Languages.size(), 2u);
    EXPECT_EQ(f.Languages[0].Name, "");
    EXPECT_EQ(f.Languages[0].MessageCount(), 1u);
}

TEST(PhrasePadRead, ReadingOnPastBadLinesListsThem)
{
    using Bad = std::tuple<int, int, std::string>;
    struct Case {
        QByteArray file;
        std::vector<Bad> bad;
        std::vector<size_t> messages; // per language read
    } cases[] = {
        // The records of a bad header have no language: skipped up to the next header.
        {Lines({"%A\t0\t0", "$a", "%B\tx", "$b1", "=F\tC", "%C\t0\t0", "$c"}),
         {{3, 3, "a language header without a charset number"}, {4, 5, "records of the bad language header above, skipped"}},
         {1, 1}},
        {Lines({"$orphan", "%A\t0\t0", "=\tC", "&B\t\tx", "$a", "@FileVersion\t1.00"}),
         {{1, 1, "a message before any language"}, {3, 3, "a form without a name"},
          {4, 4, "a component before any form"}, {6, 6, "a version line that names neither generation 2 nor 3"}},
         {1}},
        {Lines({"%A\t0\t0", "%B"}), {{2, 2, "a language header without a charset number"}}, {0}},
    };
    for (const auto &c : cases) {
        LanguageFile f;
        TFileDamage damage;
        QString error;
        ASSERT_TRUE(f.ReadLanguageBytes(c.file, "comps.txt", &error, &damage)) << c.file.constData();
        std::vector<Bad> bad;
        for (const auto &b : damage.BadLines)
            bad.emplace_back(b.First, b.Last, b.What.toStdString());
        EXPECT_EQ(bad, c.bad) << c.file.constData();
        std::vector<size_t> messages;
        for (const PadLanguage &k : f.Languages)
            messages.push_back(k.MessageCount());
        EXPECT_EQ(messages, c.messages) << c.file.constData();
        // None of these files is cut short, so CutLine stays 0.
        EXPECT_EQ(damage.CutLine, 0);
    }
}

TEST(PhrasePadRead, LanguageListAndCutOffLastLine)
{
    LanguageFile f;
    TFileDamage damage;
    QString error;
    // The #Languages line names Lt, but no Lt header follows, so Lt is listed as missing; the
    // fifth line, "$Pri", ends the bytes without a line ending and is reported as cut.
    ASSERT_TRUE(f.ReadLanguageBytes("@FileVersion\t3.00\r\n#Languages\tEn\tRu\tLt\r\n%En\t0\t0\r\n%Ru\t204\t0\r\n$Pri",
                                    "comps.txt", &error, &damage));
    EXPECT_EQ(damage.MissingLanguages, QList<QByteArray>({"Lt"}));
    EXPECT_EQ(damage.CutLine, 5);
    EXPECT_TRUE(damage.Any());
    // A fresh TFileDamage reports nothing.
    EXPECT_FALSE(TFileDamage().Any());
}

TEST(PhrasePadWrite, ChangedOnDiskComparesContents)
{
    TempLanguageFile file(Lines({"%A\t0\t0", "$old"}));
    LanguageFile f;
    QString error;
    ASSERT_TRUE(f.ReadLanguageFile(file.path, &error));
    // Right after reading, the disk holds what was read.
    EXPECT_FALSE(f.ChangedOnDisk(file.path));
    {
        QFile other(file.path);
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write(Lines({"%A\t0\t0", "$theirs"}));
    }
    // The comparison is by contents: another writer's different bytes count as a change.
    EXPECT_TRUE(f.ChangedOnDisk(file.path));
    ASSERT_TRUE(f.WriteLanguageFile(file.path, &error));
    // After this object's own write, the disk matches again.
    EXPECT_FALSE(f.ChangedOnDisk(file.path));
    ASSERT_TRUE(QFile::remove(file.path));
    EXPECT_FALSE(f.ChangedOnDisk(file.path)); // nothing there to lose
}

TEST(PhrasePadNewSection, NameRefusesWhatBreaksTheHeaderLine)
{
    LanguageFile f = ReadOk(Lines({"%English\t0\t0", "=F\tCap", "$m"}));
    // Each case gives the 0-based index of the offending character and a phrase of the refusal;
    // for example, the tab in "Pol\tski" is at index 3, and the Ω at index 7 has no place in code
    // page 1250, which charset 238 uses.
    struct Case { QString name; qsizetype position; const char *reason; } cases[] = {
        {"Pol\tski", 3, "cannot hold a TAB"},
        {"Polski\n", 6, "cannot hold a line break"},
        {"Pol\rski", 3, "cannot hold a line break"},
        {u"Pol\u2028ski"_qs, 3, "cannot hold a line break"},
        {u"P\u0001olski"_qs, 1, "control character U+0001"},
        {u"Polski Ω"_qs, 7, "code page 1250"},
    };
    for (const auto &c : cases) {
        const auto refused = f.AddLanguageSection(c.name, 238, std::nullopt);
        ASSERT_TRUE(refused) << c.name.toStdString();
        EXPECT_TRUE(refused->contains(c.reason)) << refused->toStdString();
        // CheckLanguageName gives the same message as AddLanguageSection and adds the position.
        const auto where = CheckLanguageName(c.name, CodePage1250);
        ASSERT_TRUE(where);
        EXPECT_EQ(where->Position, c.position) << c.name.toStdString();
        EXPECT_EQ(where->Message, *refused);
    }
    EXPECT_EQ(f.Languages.size(), 1u);
    EXPECT_FALSE(f.AddLanguageSection("Polski", 238, std::nullopt));
    // A clean name is accepted and written as a header with device code page 0.
    EXPECT_TRUE(f.Serialize().contains("\r\n%Polski\t238\t0\r\n"));
}

TEST(PhrasePadWrite, ShippedFileIsWholeAndWritesBackUnchanged)
{
    // The data file in the source tree must read without damage, need no padding in any language
    // and write back byte for byte, so any change the writer makes to line ends, fields or order
    // fails this test.
    QFile shipped(RZ4M_SOURCE_DIR "/data/comps.txt");
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QByteArray bytes = shipped.readAll();
    LanguageFile f;
    TFileDamage damage;
    QString error;
    ASSERT_TRUE(f.ReadLanguageBytes(bytes, "comps.txt", &error, &damage));
    EXPECT_EQ(f.PadToReference(), std::vector<int>(f.Languages.size(), 0)); // every language complete
    EXPECT_FALSE(damage.Any()) << damage.Describe("comps.txt", "English").toStdString();
    EXPECT_TRUE(f.Serialize() == bytes);
}
