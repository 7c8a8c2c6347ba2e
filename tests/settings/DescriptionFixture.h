#pragma once
// Builds small Functions.csv files for the tests.
#include "ParameterTrees.h"
#include "ScriptedDialogs.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <map>

inline const QStringList &TestColumns()
{
    static const QStringList c{"#NUMBER", "#NAME1", "#HINT1", "#ASSIGNED_FN1_CAPTION1", "#ASSIGNED_FN2_CAPTION1",
                               "#STEP1",  "#MIN1",  "#MAX1",  "#STEP2",                 "#MIN2",
                               "#MAX2",   "#ASSIGNED_FN1",    "#ASSIGNED_FN2",          "#TABLE2"};
    return c;
}

inline QString TopLine()
{
    return "#TOPLINE\t" + TestColumns().join('\t');
}

// A data line: fields by column name without '#', e.g. {{"NUMBER", "FN=1A"}, {"NAME1", "x"}}.
inline QString Line(const QString &directive, const std::map<QString, QString> &fields = {})
{
    QStringList out{directive};
    for (const QString &c : TestColumns()) {
        const auto it = fields.find(c.mid(1));
        out << (it == fields.end() ? QString() : it->second);
    }
    return out.join('\t');
}

class DescriptionFile {
public:
    QTemporaryDir dir;
    QString path() const { return dir.filePath("Functions.csv"); }
    QString write(const QByteArray &bytes) const
    {
        QFile f(path());
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path();
    }
    QString write(const QStringList &lines, const char *eol = "\r\n") const
    {
        return write(lines.join(QString::fromLatin1(eol)).toUtf8());
    }
};

// Loads lines into trees, with the standard top line and one language in front.
inline void LoadLines(TParameterTrees &trees, ScriptedDialogs &dialogs, const QStringList &body)
{
    DescriptionFile f;
    QStringList lines{TopLine(), Line("#LANGUAGE", {{"NAME1", "English"}})};
    lines += body;
    trees.LoadFunctionsDescription(f.write(lines), dialogs);
}

inline QString DataFile(const char *name)
{
    return QString(RZ4M_SOURCE_DIR) + "/data/" + name;
}
