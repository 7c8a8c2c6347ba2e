#pragma once
// Code page tables and 8-bit <-> Unicode conversion shared by the loader and PhrasePad.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <iterator>
#include <optional>

struct CodePagePair {
    uint8_t byte;
    char16_t codePoint;
};

// The bytes 0x80-0xFF whose code point differs from the byte itself, sorted by byte.
struct CodePageTable {
    int codePage;
    const CodePagePair *pairs;
    int count;
};

extern const CodePageTable CodePage1257;
extern const CodePageTable CodePage1250;
extern const CodePageTable CodePage1251;
extern const CodePageTable CodePage1253;
extern const CodePageTable CodePage1254;
extern const CodePageTable CodePage1258;
// Not reachable from a charset: stands for a Western system's ANSI code page in tools.
extern const CodePageTable CodePage1252;

// Charset number of a font (186, 204, 161, 162, 163) to its table; anything else is 1250.
const CodePageTable &CodePageForCharset(int charset);
// The table of a Windows code page number, or nullptr when we carry none for it.
const CodePageTable *CodePageById(int codePage);

// Each byte through the table; unlisted bytes become the code point of the same value.
QString AnsiToWide(const QByteArray &text, const CodePageTable &table);
char16_t AnsiCharToWide(uint8_t byte, const CodePageTable &table);

// Unicode to 8-bit through the table. Returns nothing when a character cannot be held,
// and reports the first such character in *unmappable.
std::optional<QByteArray> WideToAnsi(const QString &text, const CodePageTable &table,
                                     QChar *unmappable = nullptr);

QString DigitsOnly(const QString &text);
QString HexDigitsOnly(const QString &text);
// Decimal value of the digits read in order, everything else skipped: "v1.21" gives 121.
int DigitsToInt(const QString &text);
