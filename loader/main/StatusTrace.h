#pragma once
// The module's live state on the Log page's lamps, and the modem trace: every line that
// passes between the module and its modem, cleaned, stamped, decoded where it can be, kept in
// TraceLog and shown in the log memo.
#include "TraceDecoder.h"

#include <QObject>
#include <QStringList>
#include <cstdint>
#include <functional>

class LogPage;

class StatusTrace : public QObject {
    Q_OBJECT
public:
    // memoAccepts tells whether the window lets trace lines into the memo right now
    // (service access and the right page); Lock is checked here.
    StatusTrace(LogPage *page, std::function<bool()> memoAccepts, QObject *parent = nullptr);

    uint8_t LastMC55iFlags = 0;
    uint8_t LastMC55iCR = 0;
    uint8_t LastMC55iSR = 0;
    uint16_t LastTCPSR = 0;
    QStringList TraceLog;
    TraceDecoder Decoder;

    // Empties the memo and the log behind it.
    void Clear();

    // Builds the one or two log strings for a line (exposed for tests).
    QStringList TraceLines(const QByteArray &Output, bool OutGoing);

public slots:
    void OnState(uint8_t MC55iFlags, uint8_t MC55iCR, uint8_t MC55iSR, uint16_t TCPSR, uint8_t OutBufMessCount,
                 uint8_t SentCounter);
    void OnUsart(const QByteArray &Output, bool OutGoing);

private:
    LogPage *page;
    std::function<bool()> memoAccepts;
};
