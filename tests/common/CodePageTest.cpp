/*
 * Tests for single-byte code page tables: picking a table from a charset number, decoding bytes to
 * UTF-16, encoding back with a report of the first character that cannot be encoded, and small
 * digit filters on text. The round-trip test drives all 256 bytes of seven tables through
 * AnsiToWide and then WideToAnsi. Each table must therefore decode every byte to a distinct
 * character that encodes back to that byte.
 */
#include "CodePages.h"
#include <gtest/gtest.h>
#include <limits>

TEST(CodePages, CharsetChoosesTable)
{
    // Charsets not listed, such as 0, 1, 238 and 255, fall back to the 1250 table.
    struct Case { int charset, codePage; } cases[] = {
        {186, 1257}, {204, 1251}, {161, 1253}, {162, 1254}, {163, 1258}, {0, 1250}, {238, 1250}, {255, 1250}, {1, 1250},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CodePageForCharset(c.charset).codePage, c.codePage) << c.charset;
}

TEST(CodePages, DecodesKnownBytes)
{
    // Bytes below 0x80 decode to the same value under every charset tried. Under charset 0, byte
    // 0x81 decodes to U+0081, its own value.
    struct Case { int charset; uint8_t byte; char16_t want; } cases[] = {
        {204, 0xC0, 0x0410}, {186, 0xC0, 0x0104}, {0, 0xC0, 0x0154},
        {0, 0x80, 0x20AC}, {0, 0x8C, 0x015A}, {0, 0x81, 0x0081},
        {204, 0x41, 0x41}, {186, 0x41, 0x41}, {0, 0x41, 0x41}, {161, 0x41, 0x41}, {162, 0x41, 0x41}, {163, 0x41, 0x41},
        {0, 0xC4, 0x00C4},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AnsiToWide(QByteArray(1, char(c.byte)), CodePageForCharset(c.charset)), QString(QChar(c.want)))
            << c.charset << " " << int(c.byte);
}

TEST(CodePages, EveryByteRoundTripsThroughEveryTable)
{
    for (int cp : {1257, 1250, 1251, 1253, 1254, 1258, 1252}) {
        const CodePageTable *t = CodePageById(cp);
        ASSERT_NE(t, nullptr);
        for (int b = 0; b < 256; ++b) {
            const QByteArray one(1, char(b));
            const auto back = WideToAnsi(AnsiToWide(one, *t), *t);
            ASSERT_TRUE(back.has_value()) << cp << " " << b;
            EXPECT_EQ(*back, one) << cp << " " << b;
        }
    }
}

TEST(CodePages, EncodingNamesTheFirstCharacterTheTableCannotHold)
{
    QChar bad;
    EXPECT_EQ(WideToAnsi(QString::fromUtf16(u"Привет"), CodePage1251, &bad), std::optional<QByteArray>(QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2")));
    EXPECT_FALSE(WideToAnsi(QString::fromUtf16(u"Ab\u0410c"), CodePage1257, &bad).has_value());
    // U+0410 is the third character of the input; the ASCII characters before it encode, so the
    // one reported is the first that fails.
    EXPECT_EQ(bad, QChar(0x0410));
    // U+00C0 is not in 1251: its byte 0xC0 means U+0410 there.
    EXPECT_FALSE(WideToAnsi(QString::fromUtf16(u"\u00C0"), CodePage1251, &bad).has_value());
    // The out-parameter is optional: this call passes none and must still return no value.
    EXPECT_FALSE(WideToAnsi(QString::fromUtf16(u"\u4E2D"), CodePage1250).has_value());
}

TEST(TextHelpers, DigitFilters)
{
    EXPECT_EQ(DigitsOnly("a1b2-3"), "123");
    EXPECT_EQ(HexDigitsOnly("0x1f:zz,Ag"), "01FA");
    // Non-digits are dropped before parsing, so "v1.21" gives 121 and the dot is not taken as a
    // decimal point.
    EXPECT_EQ(DigitsToInt("v1.21"), 121);
    EXPECT_EQ(DigitsToInt("none"), 0);
    // Fourteen digits overflow int, and the result is clamped to the maximum rather than wrapping
    // as HexToInt does.
    EXPECT_EQ(DigitsToInt("99999999999999"), std::numeric_limits<int>::max());
}
