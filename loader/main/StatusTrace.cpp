#include "StatusTrace.h"

#include "Kalbos.h"
#include "LedWidget.h"
#include "LogPage.h"

#include <QCheckBox>
#include <QDateTime>
#include <QLabel>
#include <QLocale>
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

QString Hex(unsigned v, int digits)
{
    return QString::number(v, 16).toUpper().rightJustified(digits, u'0');
}

QString Stamp()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale;
    return locale.toString(now.date(), QLocale::ShortFormat) + u' ' + now.time().toString(QStringLiteral("HH:mm:ss"));
}
} // namespace

StatusTrace::StatusTrace(LogPage *page, std::function<bool()> memoAccepts, QObject *parent)
    : QObject(parent), page(page), memoAccepts(std::move(memoAccepts))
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
    for (const Bit &b : ControlLamps) {
        set(b.lamp, (MC55iCR >> b.bit) & 1);
        set(b.lamp + 1, (MC55iSR >> b.bit) & 1);
    }
    for (const Bit &b : TcpLamps)
        set(b.lamp, (TCPSR >> b.bit) & 1);
    page->Label31->setText(QString::number(OutBufMessCount));
    page->Label33->setText(QString::number(SentCounter));
    page->VrLevelBar1->setPosition(TCPSR >> 12);
    LastMC55iFlags = MC55iFlags;
    LastMC55iCR = MC55iCR;
    LastMC55iSR = MC55iSR;
    LastTCPSR = TCPSR;
}

QStringList StatusTrace::TraceLines(const QByteArray &Output, bool OutGoing)
{
    QByteArray line = TraceDecoder::CleanLine(Output);
    // Kept as Unicode: a UCS2 message must not lose its letters on the way into the log.
    const QString decoded = Decoder.TraceDecode(line);
    line.replace('\0', '.');
    const QString text = AnsiToWide(line, Kalbos::CurrentCodePage());
    QString entry;
    if (OutGoing && page->CheckBox12->isChecked())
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

void StatusTrace::OnUsart(const QByteArray &Output, bool OutGoing)
{
    const QStringList lines = TraceLines(Output, OutGoing);
    TraceLog.append(lines);
    if (page->CheckBox1->isChecked() || (memoAccepts && !memoAccepts()))
        return;
    for (QString l : lines)
        page->Memo1->appendPlainText(l.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void StatusTrace::Clear()
{
    page->Memo1->clear();
    TraceLog.clear();
}
