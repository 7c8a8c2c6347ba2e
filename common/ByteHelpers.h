#pragma once
// Byte arrays and the small string helpers the device link and the file readers share.
#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// Dynamic byte array, indexed from 0, passed by value.
using ByteVector = std::vector<uint8_t>;

// Raised by HexToInt; what() is "Ne HEX " followed by the whole input.
class HexError : public std::runtime_error {
public:
    explicit HexError(const QByteArray &input)
        : std::runtime_error(std::string("Ne HEX ") + input.toStdString()) {}
    QString message() const { return QString::fromLatin1(what()); }
};

QString StripNulChars(const QString &w);
// Hexadecimal digits to a 32-bit value (wraps); "" gives 0; anything else throws HexError.
uint32_t HexToInt(const QByteArray &s);
// Cuts s at the first sep: head gets what stands before it, s what follows; no sep: head = s, s = "".
void SplitFirst(QByteArray &s, char sep, QByteArray &head);
void SplitFirst(QString &w, QChar sep, QString &head);
void FillBytes(ByteVector &a, uint8_t value);
QByteArray BytesToString(const ByteVector &a, int pos, int count);
QString BytesToWide(const ByteVector &a, int pos, int count);
QByteArray BytesToHex(const ByteVector &a);
ByteVector StringToBytes(const QByteArray &s);
// Copies while both arrays have room; never changes dst's length.
void CopyBytes(ByteVector &dst, const ByteVector &src, int dstPos, int count, int srcPos);
void PutBytes(ByteVector &dst, const ByteVector &src, int pos);
// Lines of a text file as stored: CR LF, LF and CR each end a line; a last line needs no end.
QList<QByteArray> SplitTextLines(const QByteArray &text);
