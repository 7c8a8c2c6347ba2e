/*
 * Reads a car list text the plain way, into makes holding models holding rows. Quotes are dropped,
 * ';' and tab both split fields, and a line whose second field is "nr." starts a header that fixes
 * the column positions. Each later line with a positive number in the NR. column becomes one row.
 * Its make and model come from the Model column, and its Group/Subgroup and FN57 items are parsed
 * one by one, with bad items counted in itemsDropped. DumpCarList flattens a list to text so that
 * two readings can be compared.
 */
#include "ReferenceCarList.h"
#include "ByteHelpers.h"

namespace {

// Only ASCII letters are lowered, so bytes above 127 stay unchanged whatever the locale.
char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

QByteArray asciiLower(const QByteArray &s)
{
    QByteArray r = s;
    for (char &c : r)
        c = asciiLower(c);
    return r;
}

// A decimal byte: digits only, leading zeros allowed, 0..255.
bool parseByte(QByteArray s, uint8_t *out)
{
    if (s.isEmpty())
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    // One digit is kept, so "000" becomes "0" and "0255" becomes "255". The length check before
    // toInt keeps long digit runs such as "99999999999" from reaching the conversion.
    while (s.size() > 1 && s.startsWith('0'))
        s.remove(0, 1);
    if (s.size() > 3 || s.toInt() > 255)
        return false;
    *out = uint8_t(s.toInt());
    return true;
}

// The NR. test: a decimal integer above zero (blanks around it are tolerated).
bool isRowNumber(const QByteArray &field)
{
    const QByteArray s = field.trimmed();
    // A single leading '+' is allowed: "+" alone, "0", "00" and "-1" all fail, while " +07 "
    // passes.
    int i = (s.startsWith('+')) ? 1 : 0;
    if (i >= s.size())
        return false;
    bool nonZero = false;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        nonZero |= s[i] != '0';
    }
    return nonZero;
}

struct Columns {
    int nr = 0, model = 0, year = 0, grPgr = 0, fn57 = 0; // 1-based; 0 = not in the header
};

QByteArray fieldAt(const QList<QByteArray> &fields, int pos)
{
    // Positions outside the row, or 0 for a missing column, give an empty field.
    return (pos >= 1 && pos <= fields.size()) ? fields[pos - 1] : QByteArray();
}

void splitMakeModel(QByteArray field, QByteArray *make, QByteArray *model)
{
    // Matching is case-insensitive but the make keeps the field's own case. For "Alfa Romeo
    // Giulia" the make is "Alfa Romeo" and the model is "Giulia".
    const QByteArray lower = asciiLower(field);
    QByteArray first;
    SplitFirst(field, ' ', first);
    if (lower.contains("alfa romeo") || lower.contains("byd denza")) {
        QByteArray second;
        SplitFirst(field, ' ', second);
        *make = first + ' ' + second;
    } else {
        *make = first;
    }
    *model = field;
}

void readGrPgr(QByteArray rest, TRZ4GrPgrArr &out, int &dropped)
{
    while (!rest.isEmpty()) {
        QByteArray item, group;
        SplitFirst(rest, ' ', item);
        SplitFirst(item, '/', group);
        TRZ4GrPgr pair;
        // An item passes only if both halves are decimal bytes: "3/12 x/1" gives one pair and one
        // dropped item.
        if (parseByte(group, &pair.Group) && parseByte(item, &pair.Subgroup))
            out.append(pair);
        else
            ++dropped;
    }
}

void readFN57(QByteArray rest, QList<uint8_t> &out, int &dropped)
{
    while (!rest.isEmpty()) {
        QByteArray item;
        SplitFirst(rest, ' ', item);
        // Question marks are stripped, so "1?2" reads as 12. An empty item or "-" is skipped
        // without being counted as dropped.
        item.replace("?", "");
        if (item.isEmpty() || item == "-")
            continue;
        uint8_t v;
        if (parseByte(item, &v))
            out.append(v);
        else
            ++dropped;
    }
}

// Makes, then models, searched from the front, one by one.
template <class T>
qsizetype findOrAppendNamed(QList<T> &items, const QByteArray &name)
{
    // The first case-insensitive match wins, so "BMW" and "bmw" share one entry named as first
    // seen.
    for (qsizetype i = 0; i < items.size(); ++i)
        if (asciiLower(items[i].Name) == asciiLower(name))
            return i;
    items.append(T{name, {}});
    return items.size() - 1;
}

TCanParamData &referenceRow(TCanDataArr &list, const QByteArray &make, const QByteArray &model)
{
    auto &models = list[findOrAppendNamed(list, make)].Models;
    auto &rows = models[findOrAppendNamed(models, model)].Params;
    rows.append(TCanParamData{});
    return rows.last();
}

} // namespace

bool ReferenceParseCarList(const QByteArray &text, TCanDataArr &list, CarListLoadStats *stats)
{
    list.clear();
    CarListLoadStats s;
    bool haveHeader = false;
    Columns col;
    for (QByteArray line : SplitTextLines(text)) {
        // Quotes are removed anywhere in the line, and ';' becomes a tab so that both separators
        // split fields.
        line.removeIf([](char c) { return c == '\'' || c == '"'; });
        line.replace(';', '\t');
        const QList<QByteArray> fields = line.split('\t');
        // A later header resets every column. Column names must match exactly and with case,
        // otherwise they stay 0.
        if (fields.size() >= 2 && asciiLower(fields[1]) == "nr.") {
            haveHeader = true;
            col = Columns{};
            const auto find = [&](const char *name) {
                const qsizetype i = fields.indexOf(QByteArray(name));
                return i < 0 ? 0 : int(i) + 1;
            };
            col.nr = find("NR.");
            col.model = find("Model");
            col.year = find("Year");
            col.grPgr = find("Group/Subgroup");
            col.fn57 = find("FN57");
            continue;
        }
        // Rows before the first header are ignored.
        if (!haveHeader || !isRowNumber(fieldAt(fields, col.nr)))
            continue;
        QByteArray make, model;
        splitMakeModel(fieldAt(fields, col.model), &make, &model);
        TCanParamData &row = referenceRow(list, make, model);
        row.Year = fieldAt(fields, col.year);
        readGrPgr(fieldAt(fields, col.grPgr), row.GrPgr, s.itemsDropped);
        readFN57(fieldAt(fields, col.fn57), row.FN57Values, s.itemsDropped);
        ++s.rowsLoaded;
    }
    if (stats)
        *stats = s;
    // The list counts as loaded only if at least one row was read.
    return s.rowsLoaded > 0;
}

QString DumpCarList(const TCanDataArr &list)
{
    QStringList out;
    for (const auto &make : list)
        for (const auto &model : make.Models)
            for (const auto &row : model.Params) {
                QStringList pairs, values;
                for (const auto &p : row.GrPgr)
                    pairs << QString("%1/%2").arg(p.Group).arg(p.Subgroup);
                for (uint8_t v : row.FN57Values)
                    values << QString::number(v);
                out << QString("%1|%2|%3|%4|%5")
                           .arg(QString::fromLatin1(make.Name), QString::fromLatin1(model.Name),
                                QString::fromLatin1(row.Year), pairs.join(' '), values.join(' '));
            }
    return out.join('\n');
}
