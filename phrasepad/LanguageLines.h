#pragma once
// The lines of a language file: finding them, their fields, and forming them anew.
#include "LanguageFile.h"
#include <QByteArrayView>
#include <cstring>
#include <limits>

namespace LanguageLines {

// A decimal integer with an optional sign that fits 32 bits; nothing else.
inline std::optional<int> ParseDecimal(const QByteArray &s)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    if (i == s.size())
        return std::nullopt;
    long long v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9')
            return std::nullopt;
        v = v * 10 + (s[i] - '0');
        if (v > (long long)std::numeric_limits<int>::max() + 1)
            return std::nullopt;
    }
    v = negative ? -v : v;
    if (v > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(v);
}

// Where the line from begin ends: at its CR or LF. Two scans for one character each beat one
// scan for either, byte by byte.
inline qsizetype LineEnd(const char *data, qsizetype begin, qsizetype size)
{
    const void *lf = memchr(data + begin, '\n', size_t(size - begin));
    const qsizetype end = lf ? static_cast<const char *>(lf) - data : size;
    const void *cr = memchr(data + begin, '\r', size_t(end - begin));
    return cr ? static_cast<const char *>(cr) - data : end;
}

// The fields of one line after its first character, TAB-separated, as SplitFirst gives them.
struct LineFields {
    QByteArrayView line;
    qsizetype pos = 1;

    QByteArrayView Next(qsizetype limit = -1)
    {
        const qsizetype stop = pos < line.size() ? line.indexOf('\t', pos) : -1;
        const qsizetype end = stop < 0 ? line.size() : stop;
        QByteArrayView field = pos < end ? line.sliced(pos, end - pos) : QByteArrayView();
        if (limit >= 0 && field.size() > limit)
            field = field.first(limit);
        pos = stop < 0 ? line.size() : stop + 1;
        return field;
    }
    QByteArrayView Rest()
    {
        QByteArrayView rest = pos < line.size() ? line.sliced(pos) : QByteArrayView();
        pos = line.size();
        return rest;
    }
};

using ComponentParts = PadLanguage::ComponentView;

inline ComponentParts ParseComponent(QByteArrayView line)
{
    LineFields rest{line};
    ComponentParts c;
    c.Name = rest.Next(MaxNameLength);
    c.ClassName = rest.Next(MaxNameLength);
    if (IsComboBoxClass(c.ClassName)) {
        c.Text = rest.Rest();
    } else if (IsRadioGroupClass(c.ClassName)) {
        c.Text = rest.Next();
        c.Hint = rest.Rest();
    } else {
        c.Text = rest.Next();
        c.Hint = rest.Next();
    }
    return c;
}

inline QByteArray FormLine(QByteArrayView name, QByteArrayView caption)
{
    QByteArray line;
    line.reserve(name.size() + caption.size() + 2);
    line.append('=').append(name).append('\t').append(caption);
    return line;
}

// As the file has it: a combo box's items are the rest of its line, so it has no hint field.
inline QByteArray ComponentLine(QByteArrayView name, QByteArrayView className, QByteArrayView text, QByteArrayView hint)
{
    QByteArray line;
    line.reserve(name.size() + className.size() + text.size() + hint.size() + 4);
    line.append('&').append(name).append('\t').append(className).append('\t').append(text);
    if (!IsComboBoxClass(className))
        line.append('\t').append(hint);
    return line;
}

inline QByteArray MessageLine(QByteArrayView text)
{
    QByteArray line;
    line.reserve(text.size() + 1);
    line.append('$').append(text);
    return line;
}

} // namespace LanguageLines
