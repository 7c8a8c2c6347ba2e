#pragma once
// The modem trace as text: every line that passes between the module and its modem, cleaned,
// stamped, decoded where it can be, and kept in TraceLog.
#include "TraceDecoder.h"

#include <QStringList>
#include <cstdint>

class ModemTrace {
public:
    // The registers of the latest state block: outgoing lines can show them instead of a stamp.
    uint8_t LastMC55iFlags = 0;
    uint8_t LastMC55iCR = 0;
    uint8_t LastMC55iSR = 0;
    uint16_t LastTCPSR = 0;
    QStringList TraceLog;
    TraceDecoder Decoder;

    // A raw line as the trace shows it (line breaks cleaned, zero bytes as dots), and its
    // decoding, empty when there is none.
    struct ShownLine {
        QString text, decoded;
    };
    ShownLine Show(const QByteArray &Output);

    void NoteState(uint8_t MC55iFlags, uint8_t MC55iCR, uint8_t MC55iSR, uint16_t TCPSR);
    // The one or two log strings for a line: the line itself, then its decoding when there is
    // one. registerHeader: an outgoing line is headed by the registers instead of date and time.
    QStringList TraceLines(const QByteArray &Output, bool OutGoing, bool registerHeader);
    // The same, kept in TraceLog as well.
    QStringList Append(const QByteArray &Output, bool OutGoing, bool registerHeader);
    void Clear() { TraceLog.clear(); }
};
