// Arbitrary trace lines through the line cleaning and the decoder, with the send commands and
// prompts in front that arm its rules: nothing crashes, and a line that arrives with a command
// and its prompt seen is decoded once and disarms them.
#include "TraceDecoder.h"

#include <QList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const char *const Prefixes[] = {"", "AT+CMGS=20\n> \n", "AT^SISW=0,30\n^SISW: 0,30\n",
                                           "AT#SSENDEXT=1,9\n>\n", "+CMGR: 0,,24 ", "^SISR: 0,28 ", "#SRECV: 1,40 "};
    const int scenario = size > 0 ? data[0] % 7 : 0;
    QByteArray input(Prefixes[scenario]);
    if (size > 1)
        input.append(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    TraceDecoder decoder;
    for (const QByteArray &raw : input.split('\n')) {
        const QByteArray line = TraceDecoder::CleanLine(raw);
        const bool smsArmed = decoder.CmgsSeen && decoder.CmgsPrompt;
        const bool tcpArmed = decoder.TcpSendSeen && decoder.TcpPrompt;
        const QString decoded = decoder.TraceDecode(line);
        if (smsArmed && !decoded.isEmpty() && !line.contains("^SISR:") && !line.contains("#SRECV:") && !tcpArmed
            && !decoded.startsWith(QStringLiteral("\tP.NR=")))
            std::abort();
        // Decoding clears the flags; only this same line can have set them again. A bad "+CMGR:"
        // answer ends the decoding before the later rules, which then keep their flags.
        const bool readAnswer = line.contains("+CMGR:");
        if (smsArmed && !readAnswer && decoder.CmgsPrompt && !line.contains('>'))
            std::abort();
        if (tcpArmed && !readAnswer && decoder.TcpPrompt && !line.contains('>') && !line.contains("^SISW"))
            std::abort();
    }
    return 0;
}
