/*
 * Puts the module's state report on the Log page's lamps and counters, and feeds modem serial
 * traffic through a ModemTrace into the log memo. Each lamp table pairs a lamp number with the bit
 * of a status register that drives it. Lamps the page does not return are skipped.
 */
#include "StatusTrace.h"

#include "LedWidget.h"
#include "LogPage.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>

namespace {
struct Bit {
    int lamp;
    int bit;
};
constexpr Bit FlagLamps[] = {{1, 6}, {2, 0}, {3, 2}, {4, 1}, {5, 4}, {6, 3}, {7, 5}};
// Request lamp of each modem operation; its process lamp is the next number.
constexpr Bit ControlLamps[] = {{8, 6}, {10, 0}, {12, 1}, {14, 5}, {16, 2}, {18, 4}, {20, 7}, {22, 3}};
constexpr Bit TcpLamps[] = {{24, 0}, {25, 1}, {26, 9}, {27, 5}};
} // namespace

StatusTrace::StatusTrace(LogPage *page, const TraceMemoWindow &window, QObject *parent)
    : QObject(parent), page(page), window(window)
{
    setObjectName(QStringLiteral("StatusTrace"));
}

void StatusTrace::OnState(uint8_t MC55iFlags, uint8_t MC55iCR, uint8_t MC55iSR, uint16_t TCPSR,
                          uint8_t OutBufMessCount, uint8_t SentCounter)
{
    auto set = [this](int lamp, bool on) {
        if (LedWidget *led = page->Lamp(lamp))
            led->setActive(on);
    };
    for (const Bit &b : FlagLamps)
        set(b.lamp, (MC55iFlags >> b.bit) & 1);
    // Each control entry drives two lamps from the same bit. For example, bit 0 of MC55iCR sets
    // lamp 10 and bit 0 of MC55iSR sets lamp 11.
    for (const Bit &b : ControlLamps) {
        set(b.lamp, (MC55iCR >> b.bit) & 1);
        set(b.lamp + 1, (MC55iSR >> b.bit) & 1);
    }
    for (const Bit &b : TcpLamps)
        set(b.lamp, (TCPSR >> b.bit) & 1);
    page->messagesWaitingLabel->setText(QString::number(OutBufMessCount));
    page->messagesSentLabel->setText(QString::number(SentCounter));
    // The top four bits of TCPSR, a value from 0 to 15, set the signal bar.
    page->signalLevelBar->setPosition(TCPSR >> 12);
    Trace.NoteState(MC55iFlags, MC55iCR, MC55iSR, TCPSR);
}

void StatusTrace::OnUsart(const QByteArray &Output, bool OutGoing)
{
    // Lines are always added to the trace, even while Lock is on or the window forbids the memo.
    // Only their display in the memo is held back.
    const QStringList lines = Trace.Append(Output, OutGoing, page->registersToLogCheck->isChecked());
    if (page->lockCheck->isChecked() || !window.TraceToMemoAllowed())
        return;
    for (QString l : lines)
        page->traceMemo->appendPlainText(l.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void StatusTrace::Clear()
{
    page->traceMemo->clear();
    Trace.Clear();
}
