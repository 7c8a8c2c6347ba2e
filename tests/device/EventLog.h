/*
 * Records each TRZ4M signal whose name starts with "On" as one line of text, so tests can compare
 * the events a report raised with a plain string list. The constructor walks the component's
 * meta-object and connects every such signal, by its index, to a receiving slot number that only
 * qt_metacall handles. qt_metacall maps that number back to the signal, formats each argument with
 * FormatArg and appends the text to Events. Take returns what has gathered and clears it. The
 * connections are direct, so OnEvent runs inside the emission.
 */
#pragma once
// Records every event of a TRZ4M as text "Name(arg,arg)", in the order they are raised.
// Connecting it assigns a handler to every event.
#include "TRZ4M.h"
#include <QMetaMethod>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <ostream>

// Readable failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << '{';
    for (const QString &s : list)
        *os << '"' << s.toStdString() << "\" ";
    *os << '}';
}

// Byte arrays print in single quotes with non-printable bytes as \xNN, so a zero byte shows as
// \x00. Strings print in double quotes, ByteVector as bracketed hex, and bools as words. Anything
// else prints as an unsigned number.
inline QString FormatArg(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<QByteArray>()) {
        QString out = QStringLiteral("'");
        for (char c : v.toByteArray())
            out += (c >= 0x20 && c < 0x7F) ? QString(QLatin1Char(c))
                                           : QStringLiteral("\\x%1").arg(quint8(c), 2, 16, QLatin1Char('0'));
        return out + QLatin1Char('\'');
    }
    if (v.metaType() == QMetaType::fromType<QString>())
        return QLatin1Char('"') + v.toString() + QLatin1Char('"');
    if (v.metaType() == QMetaType::fromType<ByteVector>())
        return QLatin1Char('[') + QString::fromLatin1(BytesToHex(v.value<ByteVector>()).trimmed()) + QLatin1Char(']');
    if (v.metaType() == QMetaType::fromType<bool>())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QString::number(v.toULongLong());
}

inline QString HexArg(const ByteVector &bytes)
{
    return FormatArg(QVariant::fromValue(bytes));
}

class EventLog : public QObject {
public:
    explicit EventLog(TRZ4M &rz) : m_meta(rz.metaObject())
    {
        // EventLog has no meta-object of its own, so slot numbers at and past QObject's method
        // count exist nowhere else and can only be resolved by the qt_metacall override.
        const int offset = QObject::staticMetaObject.methodCount();
        for (int i = offset; i < m_meta->methodCount(); ++i) {
            // The module's events, not the change signals of its state.
            const QMetaMethod method = m_meta->method(i);
            if (method.methodType() != QMetaMethod::Signal || !method.name().startsWith("On"))
                continue;
            // One receiving slot number per event; qt_metacall tells them apart.
            QMetaObject::connect(&rz, i, this, offset + int(m_signals.size()), Qt::DirectConnection, nullptr);
            m_signals.push_back(i);
        }
    }

    QStringList Events;
    std::function<void(const QString &)> OnEvent;   // runs inside the handler, e.g. to throw

    QStringList Take()
    {
        QStringList out = Events;
        Events.clear();
        return out;
    }

    int qt_metacall(QMetaObject::Call call, int id, void **args) override
    {
        // QObject handles its own ids first and returns the rest lowered by its count, so id now
        // counts from zero into m_signals.
        id = QObject::qt_metacall(call, id, args);
        if (id < 0 || call != QMetaObject::InvokeMetaMethod || id >= int(m_signals.size()))
            return id;
        const QMetaMethod method = m_meta->method(m_signals[id]);
        QStringList parts;
        for (int p = 0; p < method.parameterCount(); ++p)
            parts << FormatArg(QVariant(method.parameterMetaType(p), args[p + 1]));
        const QString text = QString::fromLatin1(method.name()) + QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')');
        Events << text;
        if (OnEvent)
            OnEvent(text);
        // Returning -1 marks the call as handled.
        return -1;
    }

private:
    const QMetaObject *m_meta;
    std::vector<int> m_signals;
};
