#include "PhraseEditor.h"
#include "PhraseRows.h"
#include "PadTestSupport.h"
#include <gtest/gtest.h>

TEST(PhrasePadListItems, ReplaceTable)
{
    struct Case { QByteArray list; int index; QByteArray item, want; } cases[] = {
        {"a\tb\tc", 1, "X", "a\tX\tc"},
        {"a\t\tc", 2, "X", "a\t\tX"},        // the empty item is kept
        {"a\t\tc", 1, "X", "a\tX\tc"},
        {"a\tb\t", 1, "X", "a\tX"},          // a trailing TAB is not kept
        {"a\tb\t\t", 2, "X", "a\tb\tX"},     // two trailing TABs: one empty last item
        {"a", 3, "X", "a\t\t\tX"},           // positions past the list become empty items
        {"", 0, "X", "X"},
        {"a\tb", 0, "", "\tb"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ReplaceListItem(c.list, c.index, c.item), c.want) << c.list.constData() << " @" << c.index;
}

TEST(PhrasePadListItems, SplitTrailingTabs)
{
    EXPECT_EQ(SplitItems("a\tb"), QByteArrayList({"a", "b"}));
    EXPECT_EQ(SplitItems("a\t"), QByteArrayList({"a"}));
    EXPECT_EQ(SplitItems("a\t\t"), QByteArrayList({"a", ""}));
    EXPECT_TRUE(SplitItems("").isEmpty());
}

namespace {

PadLanguage Parse(const QByteArray &bytes)
{
    LanguageFile f;
    QString error;
    EXPECT_TRUE(f.ReadLanguageBytes(bytes, "comps.txt", &error)) << error.toStdString();
    return f.Languages.at(0);
}

std::vector<char> Chars(const RowBits &bits)
{
    std::vector<char> out;
    for (size_t row = 0; row < bits.Size(); ++row)
        out.push_back(char(bits.Test(row)));
    return out;
}

} // namespace

// Finding a shown row by its place among the shown ones and back, across word boundaries, in
// rows of every kind: none set, all set, a few, and a row count that ends inside a word.
TEST(PhrasePadRowBits, PlaceAndRowFindEachOther)
{
    const struct { size_t rows; std::vector<size_t> set; } cases[] = {
        {0, {}}, {1, {0}}, {64, {63}}, {65, {0, 64}}, {130, {1, 63, 64, 65, 127, 128, 129}}, {200, {}},
    };
    for (const auto &c : cases) {
        RowBits bits(c.rows);
        for (size_t row : c.set)
            bits.Set(row, true);
        ASSERT_EQ(bits.Ones(), c.set.size()) << c.rows;
        for (size_t k = 0; k < c.set.size(); ++k) {
            EXPECT_EQ(bits.Select(k), ptrdiff_t(c.set[k])) << c.rows << " place " << k;
            EXPECT_EQ(bits.Rank(c.set[k]), k) << c.rows << " row " << c.set[k];
        }
        EXPECT_EQ(bits.Select(c.set.size()), -1) << c.rows;
        EXPECT_EQ(bits.Rank(c.rows), c.set.size()) << c.rows;
    }
    // Every row set, then one cleared: the counts follow the change.
    RowBits all(130, true);
    EXPECT_EQ(all.Ones(), 130u);
    EXPECT_EQ(all.Select(129), 129);
    all.Set(64, false);
    EXPECT_EQ(all.Ones(), 129u);
    EXPECT_EQ(all.Select(64), 65);
    EXPECT_EQ(all.Rank(65), 64u);
}

TEST(PhrasePadRows, SkipsEmptyTextsAndCountsEmptyItems)
{
    const PadLanguage k = Parse(Lines({"%En\t0\t0", "=F0\t", "&Empty\tTButton\t", "&Combo\tttntcombobox\tone\t\tthree\t",
                                  "&Tab\tTTntTabSheet\tPage", "&Lbl\tTLabel\tLabel\thint", "=F1\tSecond",
                                  "&R\tTRadioGroup\tChoice\tA\tB", "$", "$first"}));
    const std::vector<RowData> rows = BuildRows(k);
    struct Want { int kind, form, item, list; bool hint; } want[] = {
        {RowData::ListItem, 0, 1, 0, false},  {RowData::ListItem, 0, 1, 2, false},
        {RowData::ComponentText, 0, 2, 0, false}, // tab sheets take no hint
        {RowData::ComponentText, 0, 3, 0, true},  {RowData::FormCaption, 1, 0, 0, false},
        {RowData::ComponentText, 1, 0, 0, true},  {RowData::Message, 0, 1, 0, false},
    };
    ASSERT_EQ(rows.size(), std::size(want));
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].Kind, want[i].kind) << i;
        EXPECT_EQ(rows[i].FormIndex, want[i].form) << i;
        EXPECT_EQ(rows[i].ItemIndex, want[i].item) << i;
        EXPECT_EQ(rows[i].ListIndex, want[i].list) << i;
        EXPECT_EQ(rows[i].HasHint, want[i].hint) << i;
    }
}

// Equal texts in different places are told apart by where they are used, and the keep marks
// follow the same names.
TEST(PhrasePadRows, ContextAndKeyNameWhereTheTextIsUsed)
{
    const PadLanguage k = Parse(Lines({"%En\t0\t0", "=Form1\tMain", "&Button1\tTButton\tSave", "&ComboBox6\tTComboBox\tA\t\tSave",
                                  "&Panel\tTPanel\t\tPanel hint", "=Form2\tSave", "&Button1\tTButton\tSave", "$Save", "$Save"}));
    const std::vector<RowData> rows = BuildRows(k);
    const struct { const char16_t *context; const char *key; } want[] = {
        {u"Form1, window title", "=Form1"},      {u"Form1 \u203A Button1", "&Form1.Button1"},
        {u"Form1 \u203A ComboBox6, list item 1", "&Form1.ComboBox6.1"},
        {u"Form1 \u203A ComboBox6, list item 3", "&Form1.ComboBox6.3"},
        {u"Form1 \u203A Panel, hint", "&Form1.Panel"}, {u"Form2, window title", "=Form2"},
        {u"Form2 \u203A Button1", "&Form2.Button1"}, {u"Message 1", "$1"}, {u"Message 2", "$2"},
    };
    ASSERT_EQ(rows.size(), std::size(want));
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(RowContext(k, rows[i]), QString::fromUtf16(want[i].context)) << i;
        EXPECT_EQ(RowKey(k, rows[i]), QByteArray(want[i].key)) << i;
    }
}

TEST(PhrasePadRows, MessageHintsAt110To139)
{
    QByteArray file = "%En\t0\t0\r\n";
    for (int i = 1; i <= 150; ++i)
        file += "$m" + QByteArray::number(i) + "\r\n";
    const std::vector<RowData> rows = BuildRows(Parse(file));
    ASSERT_EQ(rows.size(), 150u);
    for (int i = 0; i < 150; ++i)
        EXPECT_EQ(rows[i].HasHint, i >= 109 && i <= 138) << "message " << i + 1;
}

TEST(PhrasePadRows, ComponentWithOnlyAHintGetsItsOwnRow)
{
    const PadLanguage k = Parse(Lines({"%En\t0\t0", "=F\tCap", "&Text\tTButton\tSave", "&Panel\tTPanel\t\tPanel hint",
                                  "&Tab\tTTabSheet\t\tnot a hint row"}));
    const std::vector<RowData> rows = BuildRows(k);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_FALSE(rows[1].HintOnly);
    EXPECT_EQ(rows[1].ItemIndex, 0);
    EXPECT_TRUE(rows[2].HintOnly);
    EXPECT_TRUE(rows[2].HasHint);
    EXPECT_EQ(rows[2].ItemIndex, 1);
    EXPECT_EQ(RowBytes(k, rows[2]), QByteArray("Panel hint"));
}

TEST(PhrasePadRows, MissingEntryGivesNothing)
{
    const PadLanguage k = Parse(Lines({"%En\t0\t0", "=F\tCap", "$m"}));
    RowData message{RowData::Message, 0, 5, 0, false, false};
    RowData component{RowData::ComponentText, 0, 0, 0, true, false};
    EXPECT_FALSE(RowBytes(k, message));
    EXPECT_FALSE(RowBytes(k, component));
    PadLanguage copy = k;
    EXPECT_FALSE(StoreRowBytes(copy, message, "x"));
}

TEST(PhrasePadRows, GrownHeightRoundsHalvesToEven)
{
    struct Case { int h, want; } cases[] = {
        {0, 18}, {7, 18}, {8, 36}, {14, 36}, {21, 54}, {35, 54}, {42, 72}, {49, 90},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PhraseEditor::GrownRowHeight(c.h), c.want) << c.h;
}

// The filter's folded texts: one search through all rows finds each row whose text holds the
// filter, never a match that runs from one row into the next; an edited row is found by its new text.
TEST(PhrasePadFolded, MatchesRowByRowAndFollowsEdits)
{
    const PadLanguage ru = Parse("%Ru\t204\t0\r\n$" + *WideToAnsi(u"Сообщение"_qs, CodePage1251) + "\r\n$abc\r\n$cde\r\n");
    FoldedTexts folded = FoldedTexts::Build(ru, BuildRows(ru));
    const struct { const char16_t *filter; std::vector<char> want; } cases[] = {
        {u"", {1, 1, 1}}, {u"ЩЕНИЕ", {1, 0, 0}}, {u"C", {0, 1, 1}}, {u"ABCCDE", {0, 0, 0}}, {u"Z", {0, 0, 0}},
    };
    RowBits matches;
    for (const auto &c : cases) {
        folded.Match(QString::fromUtf16(c.filter), matches);
        EXPECT_EQ(Chars(matches), c.want) << QString::fromUtf16(c.filter).toStdString();
    }
    folded.Update(1, "xyz");
    folded.Match("C", matches);
    EXPECT_EQ(Chars(matches), std::vector<char>({0, 0, 1}));
    folded.Match("XY", matches);
    EXPECT_EQ(Chars(matches), std::vector<char>({0, 1, 0}));
}

// Long texts are searched many letters at a time: a filter found across those steps, at a text's
// very end or start, in more than one word of rows and narrowed there, is found as upper-casing
// the texts and searching them one by one finds it, and never in the next row or record.
TEST(PhrasePadFolded, LongTextsMatchAsSearchingEachText)
{
    QByteArrayList lines = {"%En\t0\t0"};
    QStringList texts;
    for (int row = 0; row < 150; ++row) {
        QByteArray text = QByteArray(row % 37, 'x') + (row % 3 ? "Needle" : "nEEDLe") + QByteArray(row % 23, 'y');
        if (row % 5 == 0)
            text = QByteArray(row % 40, 'z') + "needl";
        lines << "$" + text;
        texts << QString::fromLatin1(text).toUpper();
    }
    QByteArray bytes = lines.join("\r\n") + "\r\n";
    bytes.chop(2); // the last text ends where the bytes end
    const PadLanguage en = Parse(bytes);
    const FoldedTexts folded = FoldedTexts::Build(en, BuildRows(en));
    ASSERT_EQ(folded.RowCount(), 150u);
    RowBits matches;
    for (const char *filter : {"N", "NEEDLE", "DLEY", "XN", "ZN", "LEYY", "NEEDLZ", "ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZNEEDL", "LN", "D"}) {
        std::vector<char> want;
        for (const QString &text : texts)
            want.push_back(char(text.contains(QLatin1String(filter))));
        folded.Match(filter, matches);
        EXPECT_EQ(Chars(matches), want) << filter;
        RowBits narrowed(150, false);
        for (size_t row = 0; row < 150; row += 2)
            narrowed.Set(row, true);
        folded.Match(filter, matches, &narrowed);
        for (size_t row = 1; row < 150; row += 2)
            want[row] = 0;
        EXPECT_EQ(Chars(matches), want) << filter << " narrowed";
    }
}

// The letters the texts use most have a bit each; the rest share one: a filter of a letter that
// shares it finds only the rows that hold that letter, not those holding another rare one.
TEST(PhrasePadFolded, LettersSharingABitAreStillCompared)
{
    QByteArrayList lines = {"%En\t0\t0"};
    for (int row = 0; row < 40; ++row)
        lines << "$abcdefghijklmnopqrstuvwxyz0123456789";
    lines << "$x#y" << "$x%y" << "$x&y" << "$#%";
    const PadLanguage en = Parse(lines.join("\r\n") + "\r\n");
    const FoldedTexts folded = FoldedTexts::Build(en, BuildRows(en));
    ASSERT_EQ(folded.RowCount(), 44u);
    const struct { const char *filter; std::vector<int> rows; } cases[] = {
        {"#", {40, 43}}, {"%", {41, 43}}, {"#%", {43}}, {"X&", {42}}, {"Y&", {}}, {"Q", {}}, {"Z", {}}, {"Z0", {}},
    };
    RowBits matches;
    for (const auto &c : cases) {
        std::vector<char> want(44, 0);
        for (int row : c.rows)
            want[size_t(row)] = 1;
        if (c.filter[0] == 'Q' || c.filter[0] == 'Z')
            std::fill(want.begin(), want.begin() + 40, char(1));
        folded.Match(c.filter, matches);
        EXPECT_EQ(Chars(matches), want) << c.filter;
    }
}

// Each row's text is read where it lies among its record's fields: names, class names and hints
// are not searched, a filter ends at the text's last letter, and a row changed before the texts
// were taken is found by its new text.
TEST(PhrasePadFolded, ReadsOnlyEachRowsOwnText)
{
    PadLanguage en = Parse(Lines({"%En\t0\t0", "=Form1\tMain form", "&Button1\tTTntButton\tStart\tPress it",
                                  "$stats", "$old text"}));
    en.SetMessage(1, "new text");
    const FoldedTexts folded = FoldedTexts::Build(en, BuildRows(en));
    ASSERT_EQ(folded.RowCount(), 4u);
    const struct { const char *filter; std::vector<char> want; } cases[] = {
        {"FORM", {1, 0, 0, 0}}, {"BUTTON", {0, 0, 0, 0}}, {"PRESS", {0, 0, 0, 0}}, {"ST", {0, 1, 1, 0}},
        {"TS", {0, 0, 1, 0}},   {"STATS", {0, 0, 1, 0}},  {"OLD", {0, 0, 0, 0}},   {"NEW TEXT", {0, 0, 0, 1}},
    };
    RowBits matches;
    for (const auto &c : cases) {
        folded.Match(c.filter, matches);
        EXPECT_EQ(Chars(matches), c.want) << c.filter;
    }
}

// Letters whose upper case the code page cannot hold as one letter (ß is SS, µ is Greek Μ) are
// found as upper-casing the Unicode text finds them; a filter of letters the code page lacks
// finds nothing; a longer filter given the rows of a shorter one finds what it finds alone.
TEST(PhrasePadFolded, UpperCaseOutsideTheCodePage)
{
    const PadLanguage pl = Parse("%Pl\t238\t0\r\n$" + *WideToAnsi(u"Straße 5 µm"_qs, CodePage1250) + "\r\n$strasse\r\n$abc\r\n");
    const FoldedTexts folded = FoldedTexts::Build(pl, BuildRows(pl));
    const struct { const char16_t *filter; std::vector<char> want; } cases[] = {
        {u"STRASSE", {1, 1, 0}}, {u"SS", {1, 1, 0}}, {u"5 \u039CM", {1, 0, 0}}, {u"\u0416", {0, 0, 0}}, {u"ABC", {0, 0, 1}},
    };
    RowBits matches;
    for (const auto &c : cases) {
        const QString filter = QString::fromUtf16(c.filter);
        folded.Match(filter, matches);
        EXPECT_EQ(Chars(matches), c.want) << filter.toStdString();
        const RowBits shorter(3, true);
        folded.Match(filter, matches, &shorter);
        EXPECT_EQ(Chars(matches), c.want) << filter.toStdString() << " narrowed";
        matches = shorter;
        folded.Match(filter, matches, &matches);
        EXPECT_EQ(Chars(matches), c.want) << filter.toStdString() << " narrowed in place";
    }
}
