/*
 * Turns version texts into numbers and picks update offers from the lines of the version file.
 * Each line is split into a key before ':', a version before a tab and a link from what is left.
 * "rz4ml" lines are tested against the loader's version, and "rz4mf" lines against the connected
 * module's firmware.
 */
#include "VersionCheck.h"
#include "ByteHelpers.h"
#include "CodePages.h"

#include <climits>

namespace {

// n / 100 rounded to the nearest integer, a half to the even neighbour.
long long hundredsRounded(long long n)
{
    // Division truncates, so for n >= 0 the remainder r decides the rounding: 249 gives 2, 251
    // gives 3, 250 stays 2 (q even) and 350 becomes 4 (q odd).
    long long q = n / 100;
    const long long r = n % 100;
    if (r > 50 || (r == 50 && (q & 1)))
        ++q;
    return q;
}

} // namespace

int VersionNumber(const QByteArray &text)
{
    // Digits after the leading zeros are counted, so "0001.2" counts 2. Nine digits reach at most
    // 999999999, which still fits an int, so any longer text is treated as the largest version.
    int significant = 0;
    for (char c : text)
        if (c >= '0' && c <= '9' && (significant > 0 || c != '0'))
            ++significant;
    if (significant > 9)
        return INT_MAX;
    return DigitsToInt(QString::fromLatin1(text));
}

TUpdateOffers CompareUpdateVersions(const QList<QByteArray> &lines, int loaderVersion,
                                    std::optional<int> firmwareVersion)
{
    TUpdateOffers offers;
    // rest is a per-line copy; after the two splits, what remains of it is the link.
    for (QByteArray rest : lines) {
        QByteArray key, version;
        SplitFirst(rest, ':', key);
        SplitFirst(rest, '\t', version);
        const QString link = QString::fromUtf8(rest);
        // Keys are matched without regard to case.
        key = key.toLower();
        if (key == "rz4ml") {
            if (VersionNumber(version) > loaderVersion) {
                offers.loaderOffered = true;
                offers.loaderLink = link;
            }
        } else if (key == "rz4mf" && firmwareVersion) {
            const long long f = VersionNumber(version);
            const long long m = *firmwareVersion;
            // Firmware is offered only within the module's own hundred. Module 1203 against a file
            // version of 1249: both round to 12 and 1203 < 1249, so it is offered. Against 1251
            // the file rounds to 13, so nothing is offered. A later passing line replaces an
            // earlier link.
            if (hundredsRounded(f) == hundredsRounded(m) && m < f) {
                offers.firmwareOffered = true;
                offers.firmwareLink = link;
            }
        }
    }
    return offers;
}
