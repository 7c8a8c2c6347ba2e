#pragma once
// A large comps.txt for the benchmarks: 12 languages of 2 500 rows each. Kept apart so that the
// shared big-data generator can take its place.
#include "asciiTOunicode.h"
#include <QByteArray>

namespace {

// 20 forms of a caption and 75 components, and 980 messages: 2 500 rows per language.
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

} // namespace
