// cars FILE: the car list as LoadCarList builds it. Its texts are in the system's code page;
// Windows 1252 stands for it here.
#include "CarList.h"
#include "RzTool.h"
#include "CodePages.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

namespace {

QString Shown(const QByteArray &text)
{
    // Every car text (year, model name, make name) is decoded through this one fixed table, never
    // through the table of the machine that runs the tool.
    return AnsiToWide(text, CodePage1252);
}

// Straight from the compact list: the nested copy would cost more than the load itself.
QJsonArray CarsJson(const CompactCarList &list)
{
    QJsonArray makes;
    // Makes are indexed 0 to size()-1. Each make's models form a half-open index range [first,
    // end): first 4 and end 7 gives models 4, 5 and 6. When first equals end, the make gets an
    // empty models array.
    for (qsizetype make = 0; make < list.size(); ++make) {
        QJsonArray models;
        const CompactCarList::Range range = list.Models(make);
        for (uint32_t model = range.first; model < range.end; ++model) {
            QJsonArray params;
            for (const CompactCarList::Row &row : list.Rows(model)) {
                QJsonArray pairs, fn57;
                // Each group/subgroup pair becomes a two-element array, so group 3 subgroup 1 is
                // written as [3,1].
                for (const TRZ4GrPgr p : row.GrPgr())
                    pairs.append(QJsonArray{int(p.Group), int(p.Subgroup)});
                for (const uint8_t v : row.FN57Values())
                    fn57.append(int(v));
                params.append(QJsonObject{{"year", Shown(row.Year())}, {"grPgr", pairs}, {"fn57Values", fn57}});
            }
            models.append(QJsonObject{{"name", Shown(list.ModelName(model))}, {"params", params}});
        }
        makes.append(QJsonObject{{"name", Shown(list.MakeName(make))}, {"models", models}});
    }
    return makes;
}

} // namespace

int CarsCommand(const ToolArgs &args, ToolIo &io)
{
    const QString file = args.positional[0];
    // A missing path or a directory is refused before the loader runs, so the message names the
    // file rather than a failed load.
    if (!QFileInfo(file).isFile()) {
        io.printError("Not found " + file + '\n');
        return ExitRefused;
    }
    CompactCarList list;
    CarListLoadStats stats;
    // LoadCarList reports false when no row loaded at all, so the message spells out the header
    // and numbering the loader expects.
    if (!LoadCarList(file, list, &stats)) {
        io.printError("No car rows loaded from " + file +
                      ": the file needs a header row (second column \"NR.\") and rows numbered from 1\n");
        return ExitRefused;
    }
    if (args.json) {
        io.printJson(QJsonDocument(CarsJson(list)));
        return ExitOk;
    }
    // The model count is the width of each make's range, summed: a range 4..7 adds 3.
    qsizetype models = 0;
    for (qsizetype make = 0; make < list.size(); ++make)
        models += list.Models(make).end - list.Models(make).first;
    // Skipped rows is data rows minus loaded rows, floored at zero so the count is never negative:
    // 10 data rows with 8 loaded prints 2.
    io.print(QStringLiteral("Makes: %1\nModels: %2\nRows: %3\nSkipped rows: %4\nSkipped items: %5\n")
                 .arg(list.size())
                 .arg(models)
                 .arg(stats.rowsLoaded)
                 .arg(qMax(0, stats.dataRows - stats.rowsLoaded))
                 .arg(stats.itemsDropped));
    return ExitOk;
}
