/*
 * Table-driven tests for CompareUpdateVersions, given update-list lines, the running loader's
 * version number and the module's firmware number or none, and for VersionNumber. Lines take the
 * form key:version, optionally followed by a tab and the link, with rz4ml for the loader and rz4mf
 * for the firmware.
 */
#include "VersionCheck.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

// firmware is nullopt when no module is connected; the expected links are empty whenever the
// matching offer is not made.
struct VersionCase {
    const char *name;
    QList<QByteArray> lines;
    std::optional<int> firmware;
    bool loader;
    const char *loaderLink;
    bool firmwareOffer;
    const char *firmwareLink;
};
// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const VersionCase &c, std::ostream *os) { *os << c.name; }

class VersionTable : public ::testing::TestWithParam<VersionCase> {};

TEST_P(VersionTable, Offers)
{
    const VersionCase &c = GetParam();
    const TUpdateOffers o = CompareUpdateVersions(c.lines, LoaderVersionNumber, c.firmware);
    EXPECT_EQ(o.loaderOffered, c.loader);
    EXPECT_EQ(o.loaderLink, QString::fromUtf8(c.loaderLink));
    EXPECT_EQ(o.firmwareOffered, c.firmwareOffer);
    EXPECT_EQ(o.firmwareLink, QString::fromUtf8(c.firmwareLink));
    // any() must agree with the two flags: true exactly when either offer is made.
    EXPECT_EQ(o.any(), c.loader || c.firmwareOffer);
}

// The name generator returns each case's name, so names must stay unique and made only of letters,
// digits and underscores for gtest to accept them.
INSTANTIATE_TEST_SUITE_P(
    UpdatesTxt, VersionTable,
    ::testing::Values(
        VersionCase{"olderLoaderNumber", {"rz4ml:v1.3\thttp://h/l.exe"}, 605, false, "", false, ""},
        VersionCase{"newerLoader", {"rz4ml:v1.22\thttp://h/l.exe"}, std::nullopt, true, "http://h/l.exe", false, ""},
        VersionCase{"keyIgnoresCase", {"RZ4ML:v2.00\thttp://h/l"}, std::nullopt, true, "http://h/l", false, ""},
        VersionCase{"firmwareSameMajorNewer", {"rz4mf:6.20\thttp://h/f"}, 605, false, "", true, "http://h/f"},
        VersionCase{"firmwareNextMajor", {"rz4mf:7.01\thttp://h/f"}, 605, false, "", false, ""},
        VersionCase{"firmwareEqual", {"rz4mf:6.05\thttp://h/f"}, 605, false, "", false, ""},
        VersionCase{"firmwareWithoutModule", {"rz4mf:6.20\thttp://h/f"}, std::nullopt, false, "", false, ""},
        VersionCase{"halfGoesToEvenNeighbour", {"rz4mf:6.50\thttp://h/f"}, 649, false, "", true, "http://h/f"},
        VersionCase{"halfRoundsUpToEven", {"rz4mf:7.50\thttp://h/f"}, 749, false, "", false, ""},
        VersionCase{"lineWithoutTabHasEmptyLink", {"rz4ml:v9.99"}, std::nullopt, true, "", false, ""},
        VersionCase{"laterPassReplacesLaterFailKeeps",
                    {"rz4ml:1.30\thttp://a", "rz4ml:1.40\thttp://b", "rz4ml:1.00\thttp://c"}, std::nullopt, true,
                    "http://b", false, ""},
        VersionCase{"linkKeepsEverythingAfterFirstTab", {"rz4mf:6.10\thttp://h/f\tx"}, 605, false, "", true,
                    "http://h/f\tx"},
        VersionCase{"otherLinesIgnored", {"", "# versions", "rz4m:9.99\thttp://x", "rz4ml", "rz4mlx:9.99\thttp://y"},
                    605, false, "", false, ""},
        VersionCase{"hugeNumberNoOverflow", {"rz4ml:999999999999999999999\thttp://h/l"}, 605, true, "http://h/l",
                    false, ""}),
    [](const auto &info) { return std::string(info.param.name); });

// VersionNumber reads the digits in order and ignores everything else, so v1.3 becomes 13 rather
// than 130 and a string with no digits becomes 0.
TEST(VersionNumber, DigitsInOrderSaturating)
{
    EXPECT_EQ(VersionNumber(" v1.21"), 121);
    EXPECT_EQ(VersionNumber("v1.3"), 13);
    EXPECT_EQ(VersionNumber("6.05"), 605);
    EXPECT_EQ(VersionNumber("000000000000007"), 7);
    EXPECT_EQ(VersionNumber("x"), 0);
}

} // namespace
