#pragma once
// Large comps.txt files for the benchmarks. Kept apart so that the shared big-data generator can
// take their place.
#include "CodePages.h"
#include <QByteArray>

namespace {

// 12 languages of 2 500 rows each: 20 forms of a caption and 75 components, and 980 messages.
QByteArray LargeCompsFile()
{
    const struct { const char *name; int charset; const char16_t *word; } langs[] = {
        {"English", 0, u"Setting"},    {"Russian", 204, u"Настройка"}, {"Lietuviu", 186, u"Nustatymas"},
        {"Polski", 238, u"Ustawienie"}, {"Greek", 161, u"Ρύθμιση"},     {"Turkce", 162, u"Ayar"},
        {"Viet", 163, u"Cài đặt"},      {"Latviesu", 186, u"Iestatījums"}, {"Cesky", 238, u"Nastavení"},
        {"Bulgarian", 204, u"Настройка"}, {"Eesti", 186, u"Seade"},   {"Deutsch", 0, u"Einstellung"},
    };
    QByteArray out = "@FileVersion\t3.00\r\n";
    for (const auto &l : langs) {
        const CodePageTable &table = CodePageForCharset(l.charset);
        const QByteArray word = WideToAnsi(QString::fromUtf16(l.word), table).value_or("x");
        out += "%" + QByteArray(l.name) + "\t" + QByteArray::number(l.charset) + "\t0\r\n";
        for (int f = 0; f < 20; ++f) {
            out += "=Form" + QByteArray::number(f) + "\t" + word + " form " + QByteArray::number(f) + "\r\n";
            for (int c = 0; c < 75; ++c)
                out += "&Label" + QByteArray::number(c) + "\tTTntLabel\t" + word + " " + QByteArray::number(f * 100 + c) +
                       " of the module\tHint " + QByteArray::number(c) + "\r\n";
        }
        for (int m = 0; m < 980; ++m)
            out += "$" + word + " message " + QByteArray::number(m) + "\r\n";
    }
    return out;
}

// English and Russian with `rows` rows each (rows a multiple of 100): forms of a caption and 89
// labels, then one message for every tenth row, as the shipped file mixes them.
QByteArray MillionRowCompsFile(int rows = 1000000)
{
    const struct { const char *name; int charset; const char16_t *word; } langs[] = {
        {"English", 0, u"Setting"}, {"Russian", 204, u"Настройка"}};
    const int forms = rows / 100, messages = rows / 10;
    QByteArray out = "@FileVersion\t3.00\r\n";
    out.reserve(qsizetype(rows) * 2 * 48);
    for (const auto &l : langs) {
        const QByteArray word = WideToAnsi(QString::fromUtf16(l.word), CodePageForCharset(l.charset)).value_or("x");
        out += "%" + QByteArray(l.name) + "\t" + QByteArray::number(l.charset) + "\t0\r\n";
        for (int f = 0; f < forms; ++f) {
            out += "=Form" + QByteArray::number(f) + "\t" + word + " form " + QByteArray::number(f) + "\r\n";
            for (int c = 0; c < 89; ++c)
                out += "&Label" + QByteArray::number(c) + "\tTTntLabel\t" + word + " " +
                       QByteArray::number(f * 100 + c) + " of the module\tHint " + QByteArray::number(c) + "\r\n";
        }
        for (int m = 0; m < messages; ++m)
            out += "$" + word + " message " + QByteArray::number(m) + "\r\n";
    }
    return out;
}

} // namespace
