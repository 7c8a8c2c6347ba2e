#pragma once
// The module's live state on the Log page's lamps, and the modem trace in the log memo.
#include "ModemTrace.h"

#include <QObject>
#include <cstdint>

class LogPage;

// What the trace asks of the window.
class TraceMemoWindow {
public:
    // Whether trace lines may enter the Log memo now (service access and the right page).
    virtual bool TraceToMemoAllowed() const = 0;

protected:
    ~TraceMemoWindow() = default;
};

class StatusTrace : public QObject {
    Q_OBJECT
public:
    // The window decides whether lines reach the memo; the page's Lock is checked here.
    StatusTrace(LogPage *page, const TraceMemoWindow &window, QObject *parent = nullptr);

    ModemTrace Trace;

    // Empties the memo and the log behind it.
    void Clear();

public slots:
    void OnState(uint8_t MC55iFlags, uint8_t MC55iCR, uint8_t MC55iSR, uint16_t TCPSR, uint8_t OutBufMessCount,
                 uint8_t SentCounter);
    void OnUsart(const QByteArray &Output, bool OutGoing);

private:
    LogPage *page;
    const TraceMemoWindow &window;
};
