/*
 * Turns raw lines between the module and its modem into log text. Show cleans a line, decodes it,
 * turns zero bytes into dots, and converts it with the current language's code page. TraceLines
 * heads it either with the register values from the latest NoteState or with a date, time and
 * direction arrow, and adds the decoding as a second string. Append also keeps those strings in
 * TraceLog. The registers read 0 until NoteState is first called.
 */
#include "ModemTrace.h"

#include "LanguageEngine.h"

#include <QDateTime>
#include <QLocale>

namespace {
QString Hex(unsigned v, int digits)
{
    // Upper-case hex padded with zeros: Hex(10, 2) gives "0A". Longer values are not cut, so
    // Hex(0x1234, 2) gives "1234".
    return QString::number(v, 16).toUpper().rightJustified(digits, u'0');
}

QString Stamp()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale;
    return locale.toString(now.date(), QLocale::ShortFormat) + u' ' + now.time().toString(QStringLiteral("HH:mm:ss"));
}
} // namespace

void ModemTrace::NoteState(uint8_t MC55iFlags, uint8_t MC55iCR, uint8_t MC55iSR, uint16_t TCPSR)
{
    LastMC55iFlags = MC55iFlags;
    LastMC55iCR = MC55iCR;
    LastMC55iSR = MC55iSR;
    LastTCPSR = TCPSR;
}

ModemTrace::ShownLine ModemTrace::Show(const QByteArray &Output)
{
    QByteArray line = TraceDecoder::CleanLine(Output);
    // Kept as Unicode: a UCS2 message must not lose its letters on the way into the log.
    ShownLine shown;
    // Decoding runs on the cleaned line before zero bytes become dots, so the decoder still sees
    // the original bytes.
    shown.decoded = Decoder.TraceDecode(line);
    line.replace('\0', '.');
    shown.text = AnsiToWide(line, LanguageEngine::CurrentCodePage());
    return shown;
}

QStringList ModemTrace::TraceLines(const QByteArray &Output, bool OutGoing, bool registerHeader)
{
    const auto [text, decoded] = Show(Output);
    QString entry;
    // For example, with CR 0x1A, SR 0x03, Flags 0x80 and TCPSR 0x0102 the header reads "MC55iCR:1A
    // MC55iSR03 MC55iFlags80 TCPSR0102", followed by a line break and ">>" before the text.
    if (OutGoing && registerHeader)
        entry = QStringLiteral("MC55iCR:") + Hex(LastMC55iCR, 2) + QStringLiteral(" MC55iSR") + Hex(LastMC55iSR, 2)
                + QStringLiteral(" MC55iFlags") + Hex(LastMC55iFlags, 2) + QStringLiteral(" TCPSR")
                + Hex(LastTCPSR, 4) + QStringLiteral("\r\n>>") + text;
    else
        entry = Stamp() + (OutGoing ? QStringLiteral(" >> ") : QStringLiteral(" << ")) + text;
    QStringList lines{entry};
    if (!decoded.isEmpty())
        lines.append(decoded);
    return lines;
}

QStringList ModemTrace::Append(const QByteArray &Output, bool OutGoing, bool registerHeader)
{
    const QStringList lines = TraceLines(Output, OutGoing, registerHeader);
    TraceLog.append(lines);
    return lines;
}
