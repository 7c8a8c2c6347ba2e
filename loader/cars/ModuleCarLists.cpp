/*
 * Derives the car page's data from what a module reads out. Program pages and FN57 chunks are
 * appended to caller-owned lists as the read-out signals them. FilterCarList cuts the full car
 * list down to the rows and programs the module has. Set_vst2_node_visibility shows or hides the
 * page's tree nodes by mode and by the module's function map.
 */
#include "ModuleCarLists.h"
#include "FnMap.h"
#include "ParamTree.h"
#include "ReadOut.h"

#include <algorithm>
#include <vector>

void Set_vst2_node_visibility(ParamTree &tree, const TFnMap &map, int modeBits)
{
    ParamNode *chapter = nullptr;
    bool functionShown = false;
    // The walk counts on each chapter coming before its functions and each function before its
    // values. A chapter is hidden first and shown again by any function of it that is shown.
    // Deeper nodes follow the last level-1 node.
    tree.forEach([&](ParamNode *node) {
        // For example, mode bits 4 and a mask of 6 share bit 4, so the node is in the mode.
        const bool inMode = (node->Data.TableMask & modeBits) != 0;
        switch (node->level()) {
        case 0:
            chapter = node;
            functionShown = false;
            tree.setVisible(node, false);
            break;
        case 1:
            functionShown = inMode && map.has(node->Data.Number);
            tree.setVisible(node, functionShown);
            if (functionShown && chapter)
                tree.setVisible(chapter, true);
            break;
        default:
            tree.setVisible(node, inMode && functionShown);
            break;
        }
    });
}

TCanDataArr FilterCarList(const CompactCarList &full, const TRZ4GrPgrArr &modulePrograms)
{
    // One flag per group and subgroup pair, indexed as group times 256 plus subgroup: group 3,
    // subgroup 7 sets flag 775.
    std::vector<bool> has(65536, false);
    for (const TRZ4GrPgr &pair : modulePrograms)
        has[size_t(pair.Group) << 8 | pair.Subgroup] = true;
    TCanDataArr out;
    for (qsizetype make = 0; make < full.size(); ++make) {
        QByteArray makeName;
        const CompactCarList::Range models = full.Models(make);
        for (uint32_t model = models.first; model < models.end; ++model) {
            QByteArray modelName; // taken from the list once a row of the model matches
            for (const CompactCarList::Row &row : full.Rows(model)) {
                TCanParamData *target = nullptr;
                for (const TRZ4GrPgr pair : row.GrPgr()) {
                    if (!has[size_t(pair.Group) << 8 | pair.Subgroup])
                        continue;
                    // A row's first matching pair creates its output row and takes year and FN57
                    // values from it. Later pairs only append. Make and model names are read once,
                    // on the first match.
                    if (!target) {
                        if (makeName.isNull())
                            makeName = full.MakeName(make);
                        if (modelName.isNull())
                            modelName = full.ModelName(model);
                        target = &FindOrAddCarRow(out, makeName, modelName);
                        target->Year = row.Year();
                        const auto values = row.FN57Values();
                        target->FN57Values = QList<uint8_t>(values.begin(), values.end());
                    }
                    target->GrPgr.append(pair);
                }
            }
        }
    }
    return out;
}

bool AddProgramPage(TRZ4GrPgrArr &programs, const ByteVector &page)
{
    if (page.size() < 8)
        return false;
    for (size_t i = 0; i < 8; i += 2)
        if (page[i] != 0 && page[i] != 255)
            programs.append(TRZ4GrPgr{page[i], page[i + 1]});
    return true;
}

bool AddFn57Chunk(QList<uint8_t> &values, const ByteVector &chunk)
{
    if (chunk.size() < 2)
        return false;
    const int index = chunk[0], total = chunk[1];
    if (index == 0)
        values.clear();
    // With a total of 14, chunk 2 takes 14 − 12 = 2 values. A chunk past the total gives a
    // negative count and appends nothing.
    const int count = std::min(6, total - 6 * index);
    for (int k = 0; k < count && size_t(2 + k) < chunk.size(); ++k)
        values.append(chunk[size_t(2 + k)]);
    return true;
}

void CollectModuleCarLists(TReadOut &readOut, QObject *owner, TRZ4GrPgrArr &programs, QList<uint8_t> &fn57)
{
    // The lambdas hold references to programs and fn57. With owner as context, the connections end
    // when owner is destroyed, so both lists must live as long as it.
    QObject::connect(&readOut, &TReadOut::programListCleared, owner, [&programs] { programs.clear(); });
    QObject::connect(&readOut, &TReadOut::programPageRead, owner,
                     [&programs](const ByteVector &page) { AddProgramPage(programs, page); });
    QObject::connect(&readOut, &TReadOut::fn57ChunkRead, owner,
                     [&fn57](const ByteVector &chunk) { AddFn57Chunk(fn57, chunk); });
}
