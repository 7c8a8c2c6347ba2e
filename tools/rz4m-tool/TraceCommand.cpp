// trace: modem trace lines from standard input, cleaned and decoded by the loader's own trace
// decoder, printed as the trace log holds them without the date and time.
#include "RzTool.h"
#include "ModemTrace.h"

#include <QIODevice>
#include <cctype>

namespace {

// "\xHH" stands for the byte HH, so that lines holding line breaks or other raw bytes can be given.
QByteArray Unescape(const QByteArray &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
            bool ok = false;
            const int v = text.mid(i + 2, 2).toInt(&ok, 16);
            if (ok && std::isxdigit(uchar(text[i + 2])) && std::isxdigit(uchar(text[i + 3]))) {
                out.append(char(v));
                i += 3;
                continue;
            }
        }
        out.append(text[i]);
    }
    return out;
}

QString ForTerminal(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace

int TraceCommand(const ToolArgs &, ToolIo &io)
{
    // The loader decodes trace text through the current language's code page: English here.
    LoadToolMessages();
    ModemTrace trace;
    int lineNumber = 0;
    while (io.in && !io.in->atEnd()) {
        QByteArray line = io.in->readLine();
        ++lineNumber;
        if (line.endsWith('\n'))
            line.chop(1);
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const char direction = line[0];
        if (direction != '>' && direction != '<') {
            io.printError(QStringLiteral("Line %1: a trace line starts with \">\" (outgoing) or \"<\" (incoming)\n")
                              .arg(lineNumber));
            return ExitRefused;
        }
        const ModemTrace::ShownLine shown = trace.Show(Unescape(line.mid(1)));
        io.print((direction == '>' ? QStringLiteral(" >> ") : QStringLiteral(" << ")) + ForTerminal(shown.text) + '\n');
        if (!shown.decoded.isEmpty())
            io.print(ForTerminal(shown.decoded) + '\n');
    }
    return ExitOk;
}
