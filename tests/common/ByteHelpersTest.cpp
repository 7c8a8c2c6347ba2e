/*
 * Tests for the byte and text helpers: hex parsing, splitting at a separator, conversions between
 * byte vectors and narrow or wide strings, bounded copies and line splitting. Each test walks a
 * table of inputs and expected outputs and tags a failure with its input, so the broken case is
 * named in the output.
 */
#include "ByteHelpers.h"
#include <gtest/gtest.h>

TEST(HexToInt, ReadsDigitsAndWraps)
{
    // Nine hex digits do not fit in 32 bits, and "100000000" gives 0, so the value wraps modulo
    // 2^32 instead of being clamped or rejected. An empty string gives 0, not an error.
    struct Case { const char *in; uint32_t out; } cases[] = {
        {"1a", 26}, {"", 0}, {"FF", 255}, {"fFfFfFfF", 0xFFFFFFFFu}, {"100000000", 0}, {"0041", 0x41},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HexToInt(c.in), c.out) << c.in;
}

TEST(HexToInt, RejectsOtherCharactersWithTheWholeInput)
{
    // Each input holds a character outside 0-9, a-f and A-F (a G, a space, the x of a 0x prefix, a
    // minus sign), so the call must throw. Reaching ADD_FAILURE means it returned.
    for (const char *bad : {"1G", " 1", "0x1", "-1"}) {
        try {
            HexToInt(bad);
            ADD_FAILURE() << bad;
        } catch (const HexError &e) {
            // The message must end with the entire input, not only the offending character, so
            // "1G" yields the fixed prefix followed by "1G".
            EXPECT_EQ(std::string(e.what()), std::string("Ne HEX ") + bad);
        }
    }
}

TEST(SplitFirst, CutsAtTheFirstSeparator)
{
    // SplitFirst moves everything before the first separator into head and leaves the rest in the
    // original string. With no separator, the whole string becomes head and the string is emptied.
    struct Case { const char *s, *head, *rest; } cases[] = {
        {"A:B:C", "A", "B:C"}, {"ABC", "ABC", ""}, {":X", "", "X"}, {"X:", "X", ""}, {"", "", ""},
    };
    for (const auto &c : cases) {
        QByteArray s = c.s, head;
        SplitFirst(s, ':', head);
        EXPECT_EQ(head, QByteArray(c.head)) << c.s;
        EXPECT_EQ(s, QByteArray(c.rest)) << c.s;
        // The same table runs again through the QString overload, so both overloads must keep the
        // same cut rules.
        QString w = QString::fromLatin1(c.s), whead;
        SplitFirst(w, u':', whead);
        EXPECT_EQ(whead, QString::fromLatin1(c.head)) << c.s;
        EXPECT_EQ(w, QString::fromLatin1(c.rest)) << c.s;
    }
}

TEST(BytesConversion, StringWideAndHex)
{
    // BytesToWide reads big-endian pairs: 00 41 is U+0041 and 04 10 is U+0410.
    const ByteVector four{0x00, 0x41, 0x04, 0x10};
    EXPECT_EQ(BytesToWide(four, 0, 4), QString::fromUtf16(u"\u0041\u0410"));
    EXPECT_EQ(BytesToWide({0x00, 0x41, 0x04}, 0, 3), QString::fromUtf16(u"A")); // odd count drops the last byte
    // The third argument is a count. A range running past the end (2 + 4 > 4, or 2 + 3 > 4) gives
    // an empty result rather than a truncated one, and a count of 0 gives empty too.
    EXPECT_EQ(BytesToWide(four, 2, 4), QString());
    EXPECT_EQ(BytesToString(four, 2, 3), QByteArray());
    EXPECT_EQ(BytesToString(four, 1, 0), QByteArray());
    EXPECT_EQ(BytesToString(four, 0, 4), QByteArray("\0A\x04\x10", 4));
    // Each byte becomes two uppercase digits and a trailing space, so two bytes give six
    // characters and no bytes give an empty array.
    EXPECT_EQ(BytesToHex({0x0A, 0xFF}), QByteArray("0A FF "));
    EXPECT_EQ(BytesToHex({}), QByteArray());
    EXPECT_EQ(StringToBytes(QByteArray("\0z", 2)), (ByteVector{0, 'z'}));
    EXPECT_EQ(StripNulChars(QString::fromUtf16(u"a\0b\0", 4)), QString("ab"));
}

TEST(BytesCopy, StopsAtEitherEndAndKeepsLength)
{
    // The fields are destination, source, destination start, count and source start. The copy
    // stops at whichever vector ends first and never resizes dst: in the third case srcPos 2
    // leaves one source byte, so only dst[0] becomes 3.
    struct Case { ByteVector dst, src; int dstPos, count, srcPos; ByteVector want; } cases[] = {
        {{0, 0, 0, 0}, {1, 2}, 1, 2, 0, {0, 1, 2, 0}},
        {{0, 0, 0}, {1, 2, 3, 4}, 1, 4, 0, {0, 1, 2}},       // dst too short
        {{9, 9, 9, 9}, {1, 2, 3}, 0, 4, 2, {3, 9, 9, 9}},    // src runs out
        {{5}, {1}, 3, 1, 0, {5}},                            // start past the end
        {{}, {1}, 0, 1, 0, {}},
    };
    for (auto &c : cases) {
        CopyBytes(c.dst, c.src, c.dstPos, c.count, c.srcPos);
        EXPECT_EQ(c.dst, c.want);
    }
    ByteVector a(3, 0);
    // Starting at position 1 of a three-byte vector, only two of the four bytes fit; the rest are
    // dropped and the size stays 3.
    PutBytes(a, {7, 8, 9, 10}, 1);
    EXPECT_EQ(a, (ByteVector{0, 7, 8}));
    FillBytes(a, 0xEE);
    EXPECT_EQ(a, (ByteVector{0xEE, 0xEE, 0xEE}));
    ByteVector empty;
    FillBytes(empty, 1);
    EXPECT_TRUE(empty.empty());
}

TEST(SplitTextLines, EveryLineEndCountsOnce)
{
    // Each of \r\n, \n and a lone \r ends one line, and a trailing terminator adds no empty last
    // line. "\r\r\n" is a lone \r followed by \r\n, so it yields one empty line between a and b.
    struct Case { QByteArray text; QList<QByteArray> lines; } cases[] = {
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"a\r\n", {"a"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"", {}},
        {"\n", {""}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SplitTextLines(c.text), c.lines) << c.text.toStdString();
}
