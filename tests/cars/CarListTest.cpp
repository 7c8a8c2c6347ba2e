/*
 * Checks the car list reader: ParseCarList on text and LoadCarList on files fill a nested list
 * that DumpCarList prints as one "Make|Model|Year|groups|FN57" line per row, with rows grouped
 * under the first spelling of each make and model, in the order those first appear. A
 * parameterised table pins one row rule per case. Two larger inputs are compared with
 * ReferenceParseCarList, the plain reading, down to the rows loaded and items dropped in
 * CarListLoadStats. Further tests cover a builder fed twice, missing and unusable files, adding
 * rows by name, name comparison and the shipped list.
 */
#include "CarList.h"
#include "CarListBuilder.h"
#include "ReferenceCarList.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One parse case: loaded is the expected return of ParseCarList, expected the dump it leaves, and
// dropped the count of single program or FN57 items thrown away while their row stays (0 unless
// set).
struct ParseCase {
    const char *name;
    const char *text;
    bool loaded;
    const char *expected;
    int dropped = 0;
};

// Gives gtest the case's name in failure output instead of a byte dump of the struct.
void PrintTo(const ParseCase &c, std::ostream *os) { *os << c.name; }

const char *const kHeader = "x;NR.;Model;Year;Group/Subgroup;FN57\n";

class CarListParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CarListParse, GivesRows)
{
    const ParseCase &c = GetParam();
    TCanDataArr list;
    list.append(TCanData{"Stale", {}});
    CarListLoadStats stats;
    EXPECT_EQ(ParseCarList(c.text, list, &stats), c.loaded);
    EXPECT_EQ(DumpCarList(list), QString::fromLatin1(c.expected));
    EXPECT_EQ(stats.itemsDropped, c.dropped);
}

// Worked example for separatorInsideQuotesStillSeparates: the quoted "Audi;A4" still splits at its
// semicolon. Model reads Audi, the Year column gets A4, and the Group/Subgroup column gets 2008,
// which is no pair and is the one dropped item. In leadingZerosFitTheByte a number is judged after
// its leading zeros, so 0004/0255 is kept as 4/255 while 0256/1 and 0256 exceed a byte and are the
// two dropped. The last lambda names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Format, CarListParse,
    ::testing::Values(
        ParseCase{"plain", "x;NR.;Model;Year;Group/Subgroup;FN57\n;1;Audi A4;2008;12/3 12/4;3 5\n", true,
                  "Audi|A4|2008|12/3 12/4|3 5"},
        ParseCase{"quotedFieldsLikeUnquoted",
                  "\"x\";\"NR.\";\"Model\";\"Year\";\"Group/Subgroup\";\"FN57\"\n\"\";\"1\";\"Audi A4\";'2008';\"12/3\";\"3\"\n",
                  true, "Audi|A4|2008|12/3|3"},
        ParseCase{"separatorInsideQuotesStillSeparates",
                  "x;NR.;Model;Year;Group/Subgroup\n;1;\"Audi;A4\";2008;1/1\n", true, "Audi||A4||", 1},
        ParseCase{"tabsAndSemicolonsMixed", "x\tNR.;Model\tYear;Group/Subgroup\tFN57\n\t2;VW Golf\t2015;7/1\t9\n",
                  true, "VW|Golf|2015|7/1|9"},
        ParseCase{"headerNrMixedCaseFindsNoNumberColumn", "x;Nr.;Model;Year;Group/Subgroup;FN57\n;1;Audi A4;2008;1/1;1\n",
                  false, ""},
        ParseCase{"makesAndModelsIgnoreAsciiCase",
                  "x;NR.;Model;Year;Group/Subgroup;FN57\n;1;Audi A4;2008;1/1;\n;2;AUDI A6;2010;1/2;\n;3;audi a4;2012;1/3;\n",
                  true, "Audi|A4|2008|1/1|\nAudi|A4|2012|1/3|\nAudi|A6|2010|1/2|"},
        ParseCase{"twoWordMakes",
                  "x;NR.;Model;Year;Group/Subgroup;FN57\n;1;Alfa Romeo Giulia 2.0;2016;;\n;2;Alfa Romeo;2017;;\n"
                  ";3;BYD Denza D9 EV;2022;;\n;4;alfa romeo 159;2008;;\n",
                  true, "Alfa Romeo|Giulia 2.0|2016||\nAlfa Romeo||2017||\nAlfa Romeo|159|2008||\nBYD Denza|D9 EV|2022||"},
        ParseCase{"modelWithoutBlankAndDoubleBlank", "x;NR.;Model;Year;Group/Subgroup;FN57\n;1;Tesla;2020;;\n;2;VW  Golf;2015;;\n",
                  true, "Tesla||2020||\nVW| Golf|2015||"},
        ParseCase{"sameYearTwice", "x;NR.;Model;Year;Group/Subgroup;FN57\n;1;Kia Rio;2012;3/1;\n;2;Kia Rio;2012;3/2;\n",
                  true, "Kia|Rio|2012|3/1|\nKia|Rio|2012|3/2|"},
        ParseCase{"fn57CleanUp", "x;NR.;Model;Year;Group/Subgroup;FN57\n;1;Kia Rio; 2012 ;;3? - 5  7\n", true,
                  "Kia|Rio| 2012 ||3 5 7"},
        ParseCase{"rowNumbersThatSkip",
                  "x;NR.;Model;Year;Group/Subgroup;FN57\n;0;Kia Rio;1;1/1;1\n;n/a;Kia Rio;2;1/1;1\n;;Kia Rio;3;1/1;1\n"
                  ";-4;Kia Rio;4;1/1;1\n;7;Kia Ceed;5;1/1;1\n",
                  true, "Kia|Ceed|5|1/1|1"},
        ParseCase{"linesBeforeHeaderIgnored", ";1;Kia Rio;2012;1/1;1\nfree text\n" "x;NR.;Model;Year;Group/Subgroup;FN57\n;2;Kia Ceed;2013;1/2;\n",
                  true, "Kia|Ceed|2013|1/2|"},
        ParseCase{"laterHeaderSetsColumnsAnew",
                  "x;NR.;Model;Year;Group/Subgroup;FN57\n;1;Kia Rio;2012;1/1;1\nx;nr.;FN57;Model;NR.;Year\n;;4;Ford Focus;2;2019\n",
                  true, "Kia|Rio|2012|1/1|1\nFord|Focus|2019||4"},
        ParseCase{"shortRowGivesEmptyColumns", "x;NR.;Model;Year;Group/Subgroup;FN57\n;1;Opel Astra\n", true, "Opel|Astra|||"},
        ParseCase{"missingColumnNamesReadEmpty", "x;NR.;Model;Extra\n;1;Opel Astra;zz\n", true, "Opel|Astra|||"},
        ParseCase{"badItemsDroppedRowStays",
                  "x;NR.;Model;Year;Group/Subgroup;FN57\n;1;Kia Rio;2012;12/x 300/1 12/3  4 -1/2 1/256;256 a 7 +3\n",
                  true, "Kia|Rio|2012|12/3|7", 9},
        ParseCase{"leadingZerosFitTheByte",
                  "x;NR.;Model;Year;Group/Subgroup;FN57\n;1;Kia Rio;2012;0012/3 0004/0255 0256/1 000000000000007/01;0004 007? 0256 00\n",
                  true, "Kia|Rio|2012|12/3 4/255 7/1|4 7 0", 2},
        ParseCase{"crOnlyLineEnds", "x;NR.;Model;Year;Group/Subgroup;FN57\r;1;Kia Rio;2012;1/1;\r", true,
                  "Kia|Rio|2012|1/1|"},
        ParseCase{"noHeader", ";1;Kia Rio;2012;1/1;1\n", false, ""},
        ParseCase{"empty", "", false, ""}),
    [](const auto &info) { return std::string(info.param.name); });

// Every row rule at once: lines before the header, a later header that reorders the columns,
// makes and models in other letter cases (only A-Z fold), two-word makes, blanks everywhere,
// quotes, mixed separators and line ends, row numbers that skip, and bad items.
const char kEveryRule[] =
    "Car list\r\n"
    ";1;Before Header;2000;1/1;1\r\n"
    "x;NR.;Model;Year;Group/Subgroup;FN57;Notes\r\n"
    ";1;Audi A4;2008;12/3 12/4;1 2? - 3\r\n"
    ";2;BMW X5;2010;7/1;;\n"
    ";3;AUDI a4;2009;12/5;4\n"
    "\t4\tAudi A6\t2011\t13/1 \t 5\r"
    "; 5 ;audi A4;2012;12/3;\r\n"
    ";+6;\xC0udi S1;2013;1/1;\r\n"      // A grave: a make of its own
    ";7;\xE0udi S1;2013;1/2;\r\n"       // a grave: another one
    ";8;\x8Akoda Fabia;2014;2/1;\r\n"   // S caron (Windows-1252) does not fold to s caron
    ";9;\x9Akoda Fabia;2014;2/2;\r\n"
    ";10;ALFA ROMEO Giulia 2.0;2016;3/1;\r\n"
    ";11;Alfa Romeo giulia 2.0;2017;3/2;\r\n"
    ";12;Alfa Romeo;2018;;\r\n"
    ";13;byd denza D9;2022;4/1;\r\n"
    ";14;VW  Golf;2015;5/1;\r\n"
    ";15;VW Golf;2015;5/2;\r\n"
    ";16;Tesla;2020;;\r\n"
    ";0;Kia Rio;2012;1/1;1\r\n"
    ";n/a;Kia Rio;2012;1/1;1\r\n"
    ";;Kia Rio;2012;1/1;1\r\n"
    ";-4;Kia Rio;2012;1/1;1\r\n"
    "\"\";\"17\";\"Kia Rio\";'2012';\"9/1\";\"1\"\r\n"
    ";18;Kia;Rio\";2012;9/2\r\n"
    ";19;Kia Ceed;2013;12/x 300/1 12/3  4 -1/2 1/256 1/2/3 0012/3 / ;256 a 7 +3 0004 ?? -- 1?2\r\n"
    ";20;Opel Astra\r\n"
    "\r\n"
    "free text between rows\r\n"
    "y\tnr.\tFN57\tModel\tNR.\tYear\tGroup/Subgroup\r\n"
    "\t\t9\tFord Focus\t21\t2019\t6/1 6/2\r\n"
    "\t\t8\tford focus\t22\t2020\t6/3\r\n"
    "\t\t\tAudi A4\t23\t2021\t12/9\r\n"
    "z;NR.;Model;Extra\r\n"
    ";24;Opel Corsa;zz\r\n"
    ";25;Opel Astra;zz";

TEST(CarListLoad, GivesWhatThePlainReadingGivesOnEveryRowRule)
{
    TCanDataArr fast, reference;
    CarListLoadStats fastStats, referenceStats;
    // The fast reading must accept the fixture; the reference must too, or the comparisons below
    // would compare nothing.
    EXPECT_TRUE(ParseCarList(kEveryRule, fast, &fastStats));
    ASSERT_TRUE(ReferenceParseCarList(kEveryRule, reference, &referenceStats));
    EXPECT_EQ(DumpCarList(fast), DumpCarList(reference));
    EXPECT_EQ(fastStats.rowsLoaded, referenceStats.rowsLoaded);
    EXPECT_EQ(fastStats.itemsDropped, referenceStats.itemsDropped);
    // The fixture holds what it claims to: makes told apart as the rules say, rows kept and dropped.
    QStringList makes;
    // Makes in first-seen order and first spelling: AUDI a4 joins Audi, while the Latin-1 A grave
    // and a grave and the two Windows-1252 S caron bytes each open a make of their own, since only
    // A-Z fold.
    for (const TCanData &make : fast)
        makes << QString::fromLatin1(make.Name);
    EXPECT_EQ(makes.join(','), QString::fromLatin1("Audi,BMW,\xC0udi,\xE0udi,\x8Akoda,\x9Akoda,ALFA ROMEO,byd denza,VW,Tesla,"
                                                   "Kia,Opel,Ford"));
    // Rows 1 to 16 and 17 to 20 (with " 5 " and "+6" accepted as numbers), 21 to 23 after the
    // reordering header and 24 and 25 under the Extra header make 25. The row before the first
    // header and those numbered 0, n/a, empty and -4 are not counted.
    EXPECT_EQ(fastStats.rowsLoaded, 25);
}

// A file far larger than one read, with every kind of line end falling on the edges of the reads;
// its rows fill several of the list's blocks, and one row alone is larger than a block. Rows of a
// model lie far apart, years run into the thousands, and rows hold from none to many programs and
// FN57 values, small and large.
TEST(CarListLoad, LargeFileGivesWhatThePlainReadingGives)
{
    // Worked row, i = 7: two pairs "7/0 8/7", seven values (7+v)%16 each followed by "? ", year
    // 1990 + 7 = 1997, name "Make0 Model 7", line end ends[2], a lone CR.
    QByteArray text = "x;NR.;Model;Year;Group/Subgroup;FN57\r\n";
    const char *const ends[] = {"\r\n", "\n", "\r"};
    for (int i = 1; text.size() < 1024 * 1024; ++i) {
        // This inserted twin of row 3000 holds 40000 copies of "7/1 " in one field, 160000 bytes.
        if (i == 3000)
            text += ";3000;Make1 Model 1;2001;" + QByteArray("7/1 ").repeated(40000) + ";1\n";
        QByteArray pairs, values;
        // Groups run up to 259, so some pairs exceed a byte and are counted in itemsDropped by
        // both readings.
        for (int p = 0; p < i % 5; ++p)
            pairs += QByteArray::number((i + p) % 260) + "/" + QByteArray::number((i * p) % 9) + " ";
        // Every third row takes (i * v) % 256, reaching large values; the others stay below 16.
        for (int v = 0; v < i % 11; ++v)
            values += QByteArray::number(i % 3 ? (i + v) % 16 : (i * v) % 256) + "? ";
        // Every fourth row uses its own number as the year, so years reach the thousands. A make
        // and model pair recurs only every 7 × 331 = 2317 rows. chopped removes the trailing blank
        // of a non-empty pairs string.
        text += ";" + QByteArray::number(i) + ";Make" + QByteArray::number(i % 7) + " Model " + QByteArray::number(i % 331)
                + ";" + QByteArray::number(i % 4 ? 1990 + i % 30 : i) + ";" + pairs.chopped(qMin<qsizetype>(1, pairs.size()))
                + ";" + values + ends[(i / 3) % 3];
    }
    QTemporaryDir dir;
    QFile f(dir.filePath("CANDATA_FULL.csv"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();
    TCanDataArr fast, reference;
    CarListLoadStats fastStats, referenceStats;
    // The file goes through LoadCarList while the reference parses the whole text in memory; the
    // reference's return value is not checked.
    ASSERT_TRUE(LoadCarList(f.fileName(), fast, &fastStats));
    ReferenceParseCarList(text, reference, &referenceStats);
    EXPECT_EQ(DumpCarList(fast), DumpCarList(reference));
    EXPECT_EQ(fastStats.rowsLoaded, referenceStats.rowsLoaded);
    EXPECT_EQ(fastStats.itemsDropped, referenceStats.itemsDropped);
}

// The file is read twice; when it changes in between, rows the first reading did not make room
// for (a longer row, a new model, a new year) are left out and the list stays whole.
TEST(CarListLoad, TextChangedBetweenReadingsKeepsOnlyWhatHasRoom)
{
    CompactCarList list;
    CarListBuilder builder(list);
    // Each reading runs the whole text through a fresh LineFeeder onto the same builder, then
    // calls finish.
    const auto read = [&builder](const QByteArray &text) {
        LineFeeder lines(builder);
        lines.feed(text.constData(), size_t(text.size()));
        lines.finish();
    };
    // The first reading has two rows: Audi A4 2008 with one pair and one value, and Kia Rio 2010
    // with one pair.
    read("x;NR.;Model;Year;Group/Subgroup;FN57\n;1;Audi A4;2008;12/3;3\n;2;Kia Rio;2010;1/1;\n");
    // The second reading grows the Audi row to three pairs and three values and adds Opel Astra
    // and Kia Rio 1999. Only the unchanged Kia Rio 2010 row still has room.
    read("x;NR.;Model;Year;Group/Subgroup;FN57\n;1;Audi A4;2008;12/3 12/4 12/5;3 4 5\n;2;Kia Rio;2010;1/1;\n"
         ";3;Opel Astra;2011;1/2;\n;4;Kia Rio;1999;1/1;\n");
    EXPECT_EQ(list.RowCount(), 1);
    EXPECT_EQ(builder.stats().rowsLoaded, 1);
    EXPECT_EQ(DumpCarList(list.Nested()), "Kia|Rio|2010|1/1|");
}

TEST(CarListLoad, MissingFileLeavesListAndEmptyFileEmptiesIt)
{
    QTemporaryDir dir;
    TCanDataArr list;
    list.append(TCanData{"Kept", {}});
    // A file that cannot be opened returns false and leaves the list untouched.
    EXPECT_FALSE(LoadCarList(dir.filePath("none.csv"), list));
    ASSERT_EQ(list.size(), 1);

    QFile f(dir.filePath("page.csv"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A file with no header line is refused as well, but this time the list is emptied.
    f.write("<html><body>404 Not Found</body></html>\r\n");
    f.close();
    EXPECT_FALSE(LoadCarList(f.fileName(), list));
    EXPECT_TRUE(list.isEmpty());

    // QFile's WriteOnly truncates, so the file now holds only the header and one row.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(kHeader) + ";1;Kia Rio;2012;1/1;1\r\n");
    f.close();
    EXPECT_TRUE(LoadCarList(f.fileName(), list));
    EXPECT_EQ(DumpCarList(list), "Kia|Rio|2012|1/1|1");
}

TEST(CarListLoad, FindOrAddCarRowAppendsToExistingMakeAndModel)
{
    TCanDataArr list;
    // Names match ignoring ASCII case. AUDI a4 becomes A4's second row, audi A6 opens a new model
    // under Audi, and the stored names keep their first spelling. BMW, seen second, dumps after
    // all of Audi's rows.
    FindOrAddCarRow(list, "Audi", "A4").Year = "1";
    FindOrAddCarRow(list, "BMW", "X5").Year = "2";
    FindOrAddCarRow(list, "AUDI", "a4").Year = "3";
    FindOrAddCarRow(list, "audi", "A6").Year = "4";
    EXPECT_EQ(DumpCarList(list), "Audi|A4|1||\nAudi|A4|3||\nAudi|A6|4||\nBMW|X5|2||");
}

TEST(CarListLoad, OnlyAsciiLettersFoldCase)
{
    // The same UTF-8 bytes compare equal. The last case shows that a trailing blank is not
    // trimmed.
    EXPECT_TRUE(SameCarName("Škoda", "Škoda"));
    EXPECT_TRUE(SameCarName("CITROEN", "citroen"));
    EXPECT_FALSE(SameCarName("\xC0", "\xE0")); // Latin-1 A grave vs a grave: compared exactly
    EXPECT_FALSE(SameCarName("Kia", "Kia "));
}

TEST(CarListLoad, ShippedListLoads)
{
    TCanDataArr list;
    CarListLoadStats stats;
    // The shipped file must parse without dropping an item; rows and makes get only lower bounds.
    ASSERT_TRUE(LoadCarList(RZ4M_SOURCE_DIR "/data/CANDATA_FULL.csv", list, &stats));
    EXPECT_GE(stats.rowsLoaded, 40);
    EXPECT_EQ(stats.itemsDropped, 0);
    EXPECT_GE(list.size(), 5);
}

} // namespace
