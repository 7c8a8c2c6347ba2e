// cars FILE: the car list as LoadCarList builds it. Its texts are in the system's code page;
// Windows 1252 stands for it here.
#include "CarList.h"
#include "RzTool.h"
#include "asciiTOunicode.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

namespace {

QString Shown(const QByteArray &text)
{
    return AnsiToWide(text, CodePage1252);
}

// Data rows the loader looked at: every non-blank line after the first header row that is not a
// header itself. Those it did not keep were skipped.
int DataRowCount(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    int rows = 0;
    bool afterHeader = false;
    for (QByteArray line : SplitTextLines(f.readAll())) {
        line.replace("'", "").replace("\"", "").replace(';', '\t');
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() >= 2 && fields[1].toLower() == "nr.") {
            afterHeader = true;
            continue;
        }
        if (afterHeader && !line.trimmed().isEmpty())
            ++rows;
    }
    return rows;
}

QJsonArray CarsJson(const TCanDataArr &list)
{
    QJsonArray makes;
    for (const TCanData &make : list) {
        QJsonArray models;
        for (const TCanModelData &model : make.Models) {
            QJsonArray params;
            for (const TCanParamData &row : model.Params) {
                QJsonArray pairs, fn57;
                for (const TRZ4GrPgr &p : row.GrPgr)
                    pairs.append(QJsonArray{int(p.Group), int(p.Subgroup)});
                for (uint8_t v : row.FN57Values)
                    fn57.append(int(v));
                params.append(QJsonObject{{"year", Shown(row.Year)}, {"grPgr", pairs}, {"fn57Values", fn57}});
            }
            models.append(QJsonObject{{"name", Shown(model.Name)}, {"params", params}});
        }
        makes.append(QJsonObject{{"name", Shown(make.Name)}, {"models", models}});
    }
    return makes;
}

} // namespace

int CarsCommand(const ToolArgs &args, ToolIo &io)
{
    const QString file = args.positional[0];
    if (!QFileInfo(file).isFile()) {
        io.printError("Not found " + file + '\n');
        return ExitRefused;
    }
    TCanDataArr list;
    CarListLoadStats stats;
    if (!LoadCarList(file, list, &stats)) {
        io.printError("No car rows loaded from " + file +
                      ": the file needs a header row (second column \"NR.\") and rows numbered from 1\n");
        return ExitRefused;
    }
    if (args.json) {
        io.printJson(QJsonDocument(CarsJson(list)));
        return ExitOk;
    }
    int models = 0;
    for (const TCanData &make : list)
        models += int(make.Models.size());
    io.print(QStringLiteral("Makes: %1\nModels: %2\nRows: %3\nSkipped rows: %4\nSkipped items: %5\n")
                 .arg(list.size())
                 .arg(models)
                 .arg(stats.rowsLoaded)
                 .arg(qMax(0, DataRowCount(file) - stats.rowsLoaded))
                 .arg(stats.itemsDropped));
    return ExitOk;
}
