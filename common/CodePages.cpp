/*
 * Converts between 8-bit text and UTF-16 through sparse tables that list only the high bytes whose
 * code point differs from the byte, and offers small digit filters. A font's charset or a code
 * page number picks a table. AnsiToWide maps each byte through AnsiCharToWide, and WideToAnsi runs
 * the reverse lookup per character, stopping at the first one no byte can hold.
 */
#include "CodePages.h"

#include <algorithm>
#include <limits>

const CodePageTable &CodePageForCharset(int charset)
{
    // Any charset not listed, zero and negatives included, falls to 1250, so callers always get a
    // table.
    switch (charset) {
    case 186: return CodePage1257;
    case 204: return CodePage1251;
    case 161: return CodePage1253;
    case 162: return CodePage1254;
    case 163: return CodePage1258;
    default: return CodePage1250;
    }
}

const CodePageTable *CodePageById(int codePage)
{
    // A linear search in which the first match wins; 1252 can be reached only through this lookup.
    for (const CodePageTable *t : {&CodePage1257, &CodePage1250, &CodePage1251, &CodePage1253,
                                   &CodePage1254, &CodePage1258, &CodePage1252})
        if (t->codePage == codePage)
            return t;
    return nullptr;
}

char16_t AnsiCharToWide(uint8_t byte, const CodePageTable &table)
{
    // Bytes below 0x80 mean the same in every table, so they skip the search.
    if (byte < 0x80)
        return byte;
    for (int i = 0; i < table.count; ++i)
        if (table.pairs[i].byte == byte)
            return table.pairs[i].codePoint;
    // A byte the table does not list keeps its own value, e.g. 0xA0 becomes U+00A0.
    return byte;
}

QString AnsiToWide(const QByteArray &text, const CodePageTable &table)
{
    QString out;
    // Sizing first gives one UTF-16 unit per byte, so index i of the text and of the result match.
    out.resize(text.size());
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = QChar(AnsiCharToWide(uint8_t(text[i]), table));
    return out;
}

static std::optional<uint8_t> WideCharToAnsi(char16_t ch, const CodePageTable &table)
{
    if (ch < 0x80)
        return uint8_t(ch);
    for (int i = 0; i < table.count; ++i)
        if (table.pairs[i].codePoint == ch)
            return table.pairs[i].byte;
    // A code point 0x80-0xFF stands for its own byte unless the table gives that byte another meaning.
    if (ch <= 0xFF && AnsiCharToWide(uint8_t(ch), table) == ch)
        return uint8_t(ch);
    return std::nullopt;
}

std::optional<QByteArray> WideToAnsi(const QString &text, const CodePageTable &table, QChar *unmappable)
{
    QByteArray out;
    out.reserve(text.size());
    // Iterates UTF-16 units, so a character beyond U+FFFF arrives as two surrogate units, each
    // looked up on its own.
    for (QChar c : text) {
        const auto b = WideCharToAnsi(c.unicode(), table);
        if (!b) {
            // Only the first failing unit is reported; the bytes gathered so far are dropped.
            if (unmappable)
                *unmappable = c;
            return std::nullopt;
        }
        out.append(char(*b));
    }
    return out;
}

QString DigitsOnly(const QString &text)
{
    QString out;
    for (QChar c : text)
        if (c >= u'0' && c <= u'9')
            out += c;
    return out;
}

QString HexDigitsOnly(const QString &text)
{
    QString out;
    // Upper-casing first lets a-f pass as A-F: "0x1f" gives "01F", the x being dropped.
    for (QChar c : text.toUpper())
        if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'))
            out += c;
    return out;
}

int DigitsToInt(const QString &text)
{
    // Saturates instead of overflowing: version texts come from a server.
    qint64 value = 0;
    for (QChar c : text)
        if (c >= u'0' && c <= u'9')
            value = std::min<qint64>(value * 10 + (c.unicode() - u'0'), std::numeric_limits<int>::max());
    return int(value);
}
