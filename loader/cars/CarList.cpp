#include "CarList.h"
#include "CarListBuilder.h"
#include "Logging.h"

#include <QFile>

#include <vector>

bool SameCarName(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    return true;
}

namespace {

// Index of the element named name, appended when missing. Searches from the back: the filtered
// list is built make by make and model by model, so the match is almost always the last one.
template <class T>
qsizetype findOrAppendNamed(QList<T> &items, const QByteArray &name)
{
    for (qsizetype i = items.size() - 1; i >= 0; --i)
        if (SameCarName(items[i].Name, name))
            return i;
    items.append(T{name, {}});
    return items.size() - 1;
}

} // namespace

TCanParamData &FindOrAddCarRow(TCanDataArr &list, const QByteArray &make, const QByteArray &model)
{
    auto &models = list[findOrAppendNamed(list, make)].Models;
    auto &rows = models[findOrAppendNamed(models, model)].Params;
    rows.append(TCanParamData{});
    return rows.last();
}

TCanDataArr CompactCarList::Nested() const
{
    TCanDataArr out;
    out.reserve(size());
    for (qsizetype make = 0; make < size(); ++make) {
        TCanData &outMake = out.emplace_back(TCanData{MakeName(make), {}});
        const Range models = Models(make);
        outMake.Models.reserve(models.end - models.first);
        for (uint32_t model = models.first; model < models.end; ++model) {
            TCanModelData &outModel = outMake.Models.emplace_back(TCanModelData{ModelName(model), {}});
            const RowRange rows = Rows(model);
            outModel.Params.reserve(qsizetype(rows.size()));
            for (const Row &row : rows) {
                const Pairs pairs = row.GrPgr();
                const auto values = row.FN57Values();
                outModel.Params.append(TCanParamData{row.Year(), TRZ4GrPgrArr(pairs.begin(), pairs.end()),
                                                     QList<uint8_t>(values.begin(), values.end())});
            }
        }
    }
    return out;
}

bool ParseCarList(const QByteArray &text, CompactCarList &list, CarListLoadStats *stats)
{
    CarListBuilder builder(list);
    for (int pass = 0; pass < 2; ++pass) {
        LineFeeder lines(builder);
        lines.feed(text.constData(), size_t(text.size()));
        lines.finish();
    }
    if (stats)
        *stats = builder.stats();
    return builder.stats().rowsLoaded > 0;
}

bool ParseCarList(const QByteArray &text, TCanDataArr &list, CarListLoadStats *stats)
{
    CompactCarList compact;
    const bool loaded = ParseCarList(text, compact, stats);
    list = compact.Nested();
    return loaded;
}

bool LoadCarList(const QString &path, CompactCarList &list, CarListLoadStats *stats)
{
    QFile f(path);
    if (!f.exists() || !f.open(QIODevice::ReadOnly)) {
        if (stats)
            *stats = {};
        return false;
    }
    CarListBuilder builder(list);
    // Piece by piece, twice (see CarListBuilder): the whole file is never in memory beside the
    // list it becomes. The second pass reads the same open file; what cannot be read twice (a
    // pipe) is read once into memory.
    QByteArray whole;
    if (f.isSequential())
        whole = f.readAll();
    std::vector<char> chunk(whole.isNull() ? size_t(1) << 16 : 0);
    for (int pass = 0; pass < 2; ++pass) {
        LineFeeder lines(builder);
        if (!whole.isNull()) {
            lines.feed(whole.constData(), size_t(whole.size()));
        } else if (pass == 0 || f.seek(0)) {
            for (;;) {
                const qint64 n = f.read(chunk.data(), qint64(chunk.size()));
                if (n <= 0)
                    break;
                lines.feed(chunk.data(), size_t(n));
            }
        }
        lines.finish();
    }
    const CarListLoadStats &s = builder.stats();
    if (s.itemsDropped > 0)
        qCInfo(lcCars, "%s: %d program or FN57 item(s) dropped as not a byte in decimal",
               qUtf8Printable(path), s.itemsDropped);
    if (stats)
        *stats = s;
    return s.rowsLoaded > 0;
}

bool LoadCarList(const QString &path, TCanDataArr &list, CarListLoadStats *stats)
{
    // A file that cannot be read leaves the list as it was, as for the compact list.
    if (QFile f(path); !f.exists() || !f.open(QIODevice::ReadOnly)) {
        if (stats)
            *stats = {};
        return false;
    }
    CompactCarList compact;
    const bool loaded = LoadCarList(path, compact, stats);
    list = compact.Nested();
    return loaded;
}
