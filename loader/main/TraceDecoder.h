#pragma once
// Readable decoding of the modem trace: SMS read answers, SMS being sent, server frames
// sent and received. The decoder remembers which send command and prompt it has seen, so the
// PDU or frame that follows them is decoded once.
#include <QByteArray>
#include <QString>

class TraceDecoder {
public:
    bool CmgsSeen = false;
    bool CmgsPrompt = false;
    bool TcpSendSeen = false;
    bool TcpPrompt = false;

    // Decodes one cleaned trace line and then updates the flags from it.
    // Empty when the line is nothing it knows or does not decode.
    QString TraceDecode(const QByteArray &line);
    // A raw trace line as the trace shows it: each CR LF inside becomes a blank, a CR at the end goes.
    static QByteArray CleanLine(QByteArray line);

private:
    static QString DecodeSmsRead(QByteArray line);
    static QString DecodeSmsSubmit(const QByteArray &line);
    static QString DecodeServerFrameSent(const QByteArray &line);
    static QString DecodeServerFrameReceived(QByteArray line);
    void UpdateFlags(const QByteArray &line);
};
