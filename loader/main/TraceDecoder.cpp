/*
 * Turns single cleaned trace lines into readable tab-indented text for SMS read answers, outgoing
 * SMS PDUs and server frames sent or received. TraceDecode picks a decoder by the line's content
 * and by the four flags, and then UpdateFlags reads the same line. This way a send command and its
 * '>' prompt arm the decoding of the line after them. Binary fields are read through At and
 * LittleEndian, which treat bytes past the end as zero, so short lines give zeros rather than
 * errors.
 */
#include "TraceDecoder.h"

#include "ByteHelpers.h"
#include "LanguageEngine.h"

namespace {
const QString Tab = QStringLiteral("\t");
const QString CrLf = QStringLiteral("\r\n");

// Byte i of the line; bytes beyond its end count as 0.
uint8_t At(const QByteArray &b, int i)
{
    return i >= 0 && i < b.size() ? uint8_t(b[i]) : 0;
}

// Little-endian field of n bytes from i.
uint32_t LittleEndian(const QByteArray &b, int i, int n)
{
    uint32_t v = 0;
    // Built from the highest byte down: bytes 34 12 at i give 0x1234.
    for (int k = n - 1; k >= 0; --k)
        v = (v << 8) | At(b, i + k);
    return v;
}

QString Hex(uint32_t v, int digits)
{
    // Pads with zeros to at least the given number of digits and never cuts a longer value:
    // Hex(0x1A, 4) is 001A.
    return QString::number(v, 16).toUpper().rightJustified(digits, u'0');
}

// Characters from 1-based position pos, as many as there are up to count.
QByteArray Copy(const QByteArray &s, int pos, int count)
{
    return s.mid(pos - 1, count);
}

// The 8-bit rest of the line from 1-based character 26 on, zero characters shown as ".".
QString FramePayload(const QByteArray &line)
{
    // Index 25 is 1-based character 26, the first byte after a frame header that ends with CMD at
    // bytes 23 and 24.
    QByteArray rest = line.mid(25);
    rest.replace('\0', '.');
    return AnsiToWide(rest, LanguageEngine::CurrentCodePage());
}

QString FrameHeaderTail(const QByteArray &b)
{
    return QStringLiteral(" SQID=0x") + Hex(LittleEndian(b, 20, 2), 4) + QStringLiteral(" LEN=0x")
           + Hex(LittleEndian(b, 12, 4), 8) + CrLf + Tab + QStringLiteral("CS=0x") + Hex(At(b, 22), 2)
           + QStringLiteral(" CMD=0x") + Hex(LittleEndian(b, 23, 2), 4) + CrLf + Tab + QStringLiteral("D=")
           + FramePayload(b);
}

// GSM 7-bit packing (3GPP TS 23.038): septet i starts at bit 7i, low bits first.
QString UnpackSeptets(const QByteArray &b, int from, int available, int septets, int skip)
{
    QString out;
    for (int i = skip; i < septets; ++i) {
        const int bit = i * 7;
        const int byte = bit / 8;
        const int shift = bit % 8;
        auto get = [&](int k) { return k < available ? At(b, from + k) : uint8_t(0); };
        // Septet 1 starts at bit 7: byte 0 shifted right by 7 gives one bit, and byte 1 shifted
        // left by 1 gives the other six. A shift of 0 or 1 leaves at least seven bits in the first
        // byte, so no second byte is read.
        unsigned v = get(byte) >> shift;
        if (shift > 1)
            v |= unsigned(get(byte + 1)) << (8 - shift);
        out.append(QChar(char16_t(v & 0x7F)));
    }
    return out;
}
} // namespace

QString TraceDecoder::TraceDecode(const QByteArray &line)
{
    QString result;
    try {
        if (line.contains("+CMGR:"))
            result = DecodeSmsRead(line);
        // These flags are checked before UpdateFlags runs, so the command line and the prompt line
        // themselves are never decoded as a PDU. The flags are cleared first so that each armed
        // send decodes one line only.
        if (CmgsSeen && CmgsPrompt) {
            CmgsSeen = CmgsPrompt = false;
            result = DecodeSmsSubmit(line);
        }
        if (TcpSendSeen && TcpPrompt) {
            TcpSendSeen = TcpPrompt = false;
            result = DecodeServerFrameSent(line);
        }
        if (line.contains("^SISR:") || line.contains("#SRECV:"))
            result = DecodeServerFrameReceived(line);
    } catch (const HexError &) {
        // A HexError from the hex helpers drops the whole result, but the flags below still
        // update.
        result.clear();
    }
    UpdateFlags(line);
    return result;
}

// "+CMGR: stat,,len PDU" (the PDU follows the header once CR LF became a blank).
QString TraceDecoder::DecodeSmsRead(QByteArray s)
{
    QByteArray head;
    SplitFirst(s, ':', head);
    SplitFirst(s, ' ', head);
    SplitFirst(s, ' ', head);
    const QByteArray &pdu = s;
    // The first byte gives the service-centre field length in octets. With 07, n is 8, so the
    // first octet sits at characters 17 and 18, the digit count at 19, the type at 21 and the
    // number from 23.
    const int n = int(HexToInt(Copy(pdu, 1, 2))) + 1;
    const QByteArray firstOctet = Copy(pdu, 2 * n + 1, 2);
    const int digits = int(HexToInt(Copy(pdu, 2 * n + 3, 2)));
    const uint32_t type = HexToInt(Copy(pdu, 2 * n + 5, 2));
    QByteArray number = Copy(pdu, 2 * n + 7, digits + digits % 2);
    // Digits come in swapped nibble pairs: 2143F5 becomes 12345F, and an odd digit count of 5
    // chops the trailing F.
    for (int i = 0; i + 1 < number.size(); i += 2)
        std::swap(number[i], number[i + 1]);
    if (digits % 2 == 1 && !number.isEmpty())
        number.chop(1);
    if (type == 0x91)
        number.prepend('+');
    return Tab + QStringLiteral("S.NR=") + QString::fromLatin1(number) + QStringLiteral("  F.OC=")
           + QString::fromLatin1(firstOctet);
}

// Raw SMS-SUBMIT with an empty service-centre field and a one-byte validity period.
QString TraceDecoder::DecodeSmsSubmit(const QByteArray &b)
{
    const uint8_t firstOctet = At(b, 1);
    const int digits = At(b, 3);
    const uint8_t type = At(b, 4);
    QString number = type == 0x91 ? QStringLiteral("+") : QString();
    for (int i = 0; i < digits; ++i) {
        const uint8_t octet = At(b, 5 + i / 2);
        number += QString::number(i % 2 == 0 ? (octet & 0x0F) : (octet >> 4));
    }
    // This is the index of the protocol identifier after the address octets. With 11 digits it is
    // 5 + 5 + 1 = 11, so the coding scheme is at 12, the length at 14 and the data at 15. The byte
    // at pid + 2 is the skipped one-byte validity period.
    const int pid = 5 + digits / 2 + digits % 2;
    const int dcs = At(b, pid + 1);
    const int length = At(b, pid + 3);
    QString out = Tab + QStringLiteral("P.NR=") + number + QStringLiteral("  DCS=") + QString::number(dcs)
                  + QStringLiteral("  DLEN=") + QString::number(length) + CrLf;
    const bool hasHeader = firstOctet & 0x40;
    int data = pid + 4;
    if (hasHeader) {
        // The header is read as six bytes, with the reference, part count and part number at pid +
        // 7 to pid + 9.
        out += Tab + QStringLiteral("SID=") + QString::number(At(b, pid + 7)) + QStringLiteral(" PARTCNT=")
               + QString::number(At(b, pid + 8)) + QStringLiteral(" CURRPART=")
               + QString::number(At(b, pid + 9)) + CrLf;
        data = pid + 10;
    }
    const int available = std::max(0, std::min<int>(length, b.size() - data));
    QString text;
    switch (dcs) {
    case 0:
        if (hasHeader) {
            // The user data length counts septets from the header on; the text starts at the
            // septet boundary after the header and its fill bits.
            const int udh = pid + 4;
            // A header length byte of 5 means 6 header bytes, or 48 bits, rounded up to 7 septets
            // that the unpacking skips.
            const int headerSeptets = ((At(b, udh) + 1) * 8 + 6) / 7;
            text = UnpackSeptets(b, udh, std::max(0, int(b.size()) - udh), length, headerSeptets);
        } else {
            text = UnpackSeptets(b, data, available, length, 0);
        }
        break;
    case 4:
        text = AnsiToWide(b.mid(data, available), LanguageEngine::CurrentCodePage());
        break;
    case 8: {
        const ByteVector bytes = StringToBytes(b.mid(data, available));
        text = BytesToWide(bytes, 0, int(bytes.size()));
        break;
    }
    default:
        break;
    }
    return out + Tab + QStringLiteral("D=") + StripNulChars(text);
}

QString TraceDecoder::DecodeServerFrameSent(const QByteArray &b)
{
    return Tab + QStringLiteral("PROT=") + QChar(char16_t(At(b, 0))) + QStringLiteral(" VER=")
           + QString::number(At(b, 1)) + QStringLiteral(" SN=0x") + Hex(LittleEndian(b, 6, 4), 8)
           + QStringLiteral(" (") + QString::number(LittleEndian(b, 6, 3)) + QStringLiteral(")") + CrLf + Tab
           + QStringLiteral("BI=0x") + Hex(LittleEndian(b, 2, 4), 8) + FrameHeaderTail(b);
}

QString TraceDecoder::DecodeServerFrameReceived(QByteArray s)
{
    QByteArray head;
    SplitFirst(s, ':', head);
    SplitFirst(s, ' ', head);
    SplitFirst(s, ' ', head);
    // A line this short holds no complete frame header, so it decodes to nothing.
    if (s.size() <= 24)
        return {};
    return Tab + QStringLiteral("PROT=") + QChar(char16_t(At(s, 0))) + QStringLiteral(" VER=")
           + QString::number(At(s, 1)) + FrameHeaderTail(s);
}

void TraceDecoder::UpdateFlags(const QByteArray &line)
{
    // The prompt test comes before the command test, so a '>' on the command's own line does not
    // count as its prompt.
    if (CmgsSeen && line.contains('>'))
        CmgsPrompt = true;
    if (line.contains("AT+CMGS"))
        CmgsSeen = true;
    if (TcpSendSeen && (line.contains('>') || line.contains("^SISW")))
        TcpPrompt = true;
    if (line.contains("AT#SSENDEXT") || line.contains("AT^SISW"))
        TcpSendSeen = true;
}

QByteArray TraceDecoder::CleanLine(QByteArray line)
{
    // Each pass removes the first CR and blanks the first LF, so "+CMGR: 0,,22\r\n0791" becomes
    // "+CMGR: 0,,22 0791".
    while (line.contains("\r\n")) {
        line.remove(line.indexOf('\r'), 1);
        line[line.indexOf('\n')] = ' ';
    }
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}
