/*
 * Plain helpers over ByteVector, QByteArray and QString: hex parsing, cutting at the first
 * separator, copying and converting byte ranges, and splitting stored text into lines. Each
 * function stands alone; the range-taking ones return an empty result or copy nothing rather than
 * read past the array.
 */
#include "ByteHelpers.h"

QString StripNulChars(const QString &w)
{
    QString out;
    out.reserve(w.size());
    for (QChar c : w)
        if (c.unicode() != 0)
            out += c;
    return out;
}

uint32_t HexToInt(const QByteArray &s)
{
    uint32_t value = 0;
    for (char c : s) {
        uint32_t digit;
        if (c >= '0' && c <= '9')
            digit = uint32_t(c - '0');
        else if (c >= 'A' && c <= 'F')
            digit = uint32_t(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f')
            digit = uint32_t(c - 'a' + 10);
        else
            throw HexError(s);
        // value * 16 wraps past 32 bits: the nine digits "100000000" give 0.
        value = value * 16u + digit;
    }
    return value;
}

template <typename Text, typename Sep>
static void SplitFirstImpl(Text &s, Sep sep, Text &head)
{
    const auto p = s.indexOf(sep);
    if (p < 0) {
        head = s;
        s.clear();
        return;
    }
    head = s.left(p);
    // mid(p + 1) skips the one-character separator: s = "a,b,c" with ',' gives head = "a" and s =
    // "b,c".
    s = s.mid(p + 1);
}

void SplitFirst(QByteArray &s, char sep, QByteArray &head) { SplitFirstImpl(s, sep, head); }
void SplitFirst(QString &w, QChar sep, QString &head) { SplitFirstImpl(w, sep, head); }

void FillBytes(ByteVector &a, uint8_t value)
{
    for (auto &b : a)
        b = value;
}

QByteArray BytesToString(const ByteVector &a, int pos, int count)
{
    // The sum is taken in size_t, so a large pos plus count cannot overflow int before the bound
    // test.
    if (count < 1 || pos < 0 || size_t(pos) + size_t(count) > a.size())
        return {};
    return QByteArray(reinterpret_cast<const char *>(a.data()) + pos, count);
}

QString BytesToWide(const ByteVector &a, int pos, int count)
{
    if (count < 1 || pos < 0 || size_t(pos) + size_t(count) > a.size())
        return {};
    QString out;
    // Two bytes per character, high byte first; an odd count drops its last byte, so count 5 reads
    // two characters.
    for (int i = 0; i < count / 2; ++i)
        out += QChar(char16_t(a[pos + 2 * i] * 256 + a[pos + 2 * i + 1]));
    return out;
}

QByteArray BytesToHex(const ByteVector &a)
{
    static const char digits[] = "0123456789ABCDEF";
    QByteArray out;
    // Three characters per byte, so "0A FF " ends in a space.
    out.reserve(int(a.size()) * 3);
    for (uint8_t b : a) {
        out += digits[b >> 4];
        out += digits[b & 15];
        out += ' ';
    }
    return out;
}

ByteVector StringToBytes(const QByteArray &s)
{
    return ByteVector(s.begin(), s.end());
}

void CopyBytes(ByteVector &dst, const ByteVector &src, int dstPos, int count, int srcPos)
{
    if (dstPos < 0 || srcPos < 0)
        return;
    // Stops at whichever comes first: count, dst's end or src's end; a count below 1 copies
    // nothing.
    for (int i = 0; i < count && size_t(dstPos + i) < dst.size() && size_t(srcPos + i) < src.size(); ++i)
        dst[dstPos + i] = src[srcPos + i];
}

void PutBytes(ByteVector &dst, const ByteVector &src, int pos)
{
    CopyBytes(dst, src, pos, int(src.size()), 0);
}

QList<QByteArray> SplitTextLines(const QByteArray &text)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        lines.append(text.mid(start, i - start));
        // CR followed by LF is one line end: "a\r\n\nb" gives "a", "" and "b".
        if (text[i] == '\r' && i + 1 < n && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // A line end at the very end adds no empty last line.
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}
