#include "CarList.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One line per row: make|model|year|g/s g/s|v v
QString dump(const TCanDataArr &list)
{
    QStringList out;
    for (const auto &make : list)
        for (const auto &model : make.Models)
            for (const auto &row : model.Params) {
                QStringList pairs, values;
                for (const auto &p : row.GrPgr)
                    pairs << QString("%1/%2").arg(p.Group).arg(p.Subgroup);
                for (uint8_t v : row.FN57Values)
                    values << QString::number(v);
                out << QString("%1|%2|%3|%4|%5")
                           .arg(QString::fromLatin1(make.Name), QString::fromLatin1(model.Name),
                                QString::fromLatin1(row.Year), pairs.join(' '), values.join(' '));
            }
    return out.join('\n');
}

struct ParseCase {
    const char *name;
    const char *text;
    bool loaded;
    const char *expected;
    int dropped = 0;
};

void PrintTo(const ParseCase &c, std::ostream *os) { *os << c.name; }

const char *const kHeader = "x;NR.;Model;Year;Group/Subgroup;FN57\n";

class CarListParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CarListParse, GivesRows)
{
    const ParseCase &c = GetParam();
    TCanDataArr list;
    list.append(TCanData{"Stale", {}});
    CarListLoadStats stats;
    EXPECT_EQ(ParseCarList(SplitTextLines(c.text), list, &stats), c.loaded);
    EXPECT_EQ(dump(list), QString::fromLatin1(c.expected));
    EXPECT_EQ(stats.itemsDropped, c.dropped);
}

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
        ParseCase{"crOnlyLineEnds", "x;NR.;Model;Year;Group/Subgroup;FN57\r;1;Kia Rio;2012;1/1;\r", true,
                  "Kia|Rio|2012|1/1|"},
        ParseCase{"noHeader", ";1;Kia Rio;2012;1/1;1\n", false, ""},
        ParseCase{"empty", "", false, ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CarListLoad, MissingFileLeavesListAndEmptyFileEmptiesIt)
{
    QTemporaryDir dir;
    TCanDataArr list;
    list.append(TCanData{"Kept", {}});
    EXPECT_FALSE(LoadCarList(dir.filePath("none.csv"), list));
    ASSERT_EQ(list.size(), 1);

    QFile f(dir.filePath("page.csv"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<html><body>404 Not Found</body></html>\r\n");
    f.close();
    EXPECT_FALSE(LoadCarList(f.fileName(), list));
    EXPECT_TRUE(list.isEmpty());

    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(kHeader) + ";1;Kia Rio;2012;1/1;1\r\n");
    f.close();
    EXPECT_TRUE(LoadCarList(f.fileName(), list));
    EXPECT_EQ(dump(list), "Kia|Rio|2012|1/1|1");
}

TEST(CarListLoad, FindOrAddCarRowAppendsToExistingMakeAndModel)
{
    TCanDataArr list;
    FindOrAddCarRow(list, "Audi", "A4").Year = "1";
    FindOrAddCarRow(list, "BMW", "X5").Year = "2";
    FindOrAddCarRow(list, "AUDI", "a4").Year = "3";
    FindOrAddCarRow(list, "audi", "A6").Year = "4";
    EXPECT_EQ(dump(list), "Audi|A4|1||\nAudi|A4|3||\nAudi|A6|4||\nBMW|X5|2||");
}

TEST(CarListLoad, OnlyAsciiLettersFoldCase)
{
    EXPECT_TRUE(SameCarName("Škoda", "Škoda"));
    EXPECT_TRUE(SameCarName("CITROEN", "citroen"));
    EXPECT_FALSE(SameCarName("\xC0", "\xE0")); // Latin-1 A grave vs a grave: compared exactly
    EXPECT_FALSE(SameCarName("Kia", "Kia "));
}

TEST(CarListLoad, ShippedListLoads)
{
    TCanDataArr list;
    CarListLoadStats stats;
    ASSERT_TRUE(LoadCarList(RZ4M_SOURCE_DIR "/data/CANDATA_FULL.csv", list, &stats));
    EXPECT_GE(stats.rowsLoaded, 40);
    EXPECT_EQ(stats.itemsDropped, 0);
    EXPECT_GE(list.size(), 5);
}

} // namespace
