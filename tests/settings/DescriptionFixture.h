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

// A module's function map: (function, value) pairs in list order.
inline TFnMap MapOf(std::initializer_list<std::pair<int, int>> entries)
{
    TFnMap map;
    int i = 0;
    for (auto [fn, v] : entries)
        map[i++] = {uint8_t(fn), uint8_t(v)};
    return map;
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

// VT: chapter "Main" with
//   FN20 three options; FN21 options Off / "after delay" (FN22, step 1, 10..120) /
//   "with warning" (FN22 and FN23, step 0.5, 2..20); FN26 value parameter step 0.5, 2..20
// chapter "Zones" (first child a flag): flags FN30/01, FN30/04, FN31/06, FN25/04 (live test),
//   FN32/02 fixed-on
// VST2: chapter with FN82 two options.
inline QStringList SmallDescription()
{
    return {Line("#CHAPTER", {{"NAME1", "Main"}}),
            Line("#FUNCTION", {{"NUMBER", "FN=20"}, {"NAME1", "Mode"}}),
            Line("#PARAMETER", {{"NAME1", "A"}}), Line("#PARAMETER", {{"NAME1", "B"}}),
            Line("#PARAMETER", {{"NAME1", "C"}}),
            Line("#FUNCTION", {{"NUMBER", "FN=21"}, {"NAME1", "Rearm"}}),
            Line("#PARAMETER", {{"NAME1", "Off"}}),
            Line("#PARAMETER_WITH_ATTRIBUTES", {{"NAME1", "Delay"}, {"STEP1", "1"}, {"MIN1", "10"},
                                                {"MAX1", "120"}, {"ASSIGNED_FN1", "22"},
                                                {"ASSIGNED_FN1_CAPTION1", "s"}}),
            Line("#PARAMETER_WITH_ATTRIBUTES",
                 {{"NAME1", "Warn"}, {"STEP1", "1"}, {"MIN1", "10"}, {"MAX1", "120"}, {"ASSIGNED_FN1", "22"},
                  {"ASSIGNED_FN1_CAPTION1", "s"}, {"STEP2", "0.5"}, {"MIN2", "2"}, {"MAX2", "20"},
                  {"ASSIGNED_FN2", "23"}, {"ASSIGNED_FN2_CAPTION1", "w"}}),
            Line("#FUNCTION", {{"NUMBER", "FN=26"}, {"NAME1", "Siren"}}),
            Line("#PARAMETER_WITH_ATTRIBUTES",
                 {{"NAME1", "Time"}, {"STEP1", "0.5"}, {"MIN1", "2"}, {"MAX1", "20"}, {"ASSIGNED_FN1_CAPTION1", "s"}}),
            Line("#CHAPTER", {{"NAME1", "Zones"}}),
            Line("#FLAG", {{"NUMBER", "30"}, {"ASSIGNED_FN1", "01"}, {"NAME1", "Doors"}}),
            Line("#FLAG", {{"NUMBER", "30"}, {"ASSIGNED_FN1", "04"}, {"NAME1", "Trunk"}}),
            Line("#FLAG", {{"NUMBER", "31"}, {"ASSIGNED_FN1", "06"}, {"NAME1", "Two bits"}}),
            Line("#FLAG", {{"NUMBER", "FN=25"}, {"ASSIGNED_FN1", "04"}, {"NAME1", "Live"}}),
            Line("#FLAG", {{"NUMBER", "32"}, {"ASSIGNED_FN1", "02"}, {"STEP1", "1"}, {"NAME1", "Fixed"}}),
            Line("#CHAPTER", {{"NAME1", "Car"}, {"TABLE2", "3"}}),
            Line("#FUNCTION", {{"NUMBER", "FN=82"}, {"TABLE2", "3"}}),
            Line("#PARAMETER", {{"TABLE2", "1"}}), Line("#PARAMETER", {{"TABLE2", "2"}})};
}
