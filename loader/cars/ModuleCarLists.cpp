#include "ModuleCarLists.h"
#include "FnMap.h"
#include "ParamTree.h"

#include <algorithm>
#include <vector>

void Set_vst2_node_visibility(ParamTree &tree, const TFnMap &map, int modeBits)
{
    ParamNode *chapter = nullptr;
    bool functionShown = false;
    tree.forEach([&](ParamNode *node) {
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

TCanDataArr FilterCarList(const TCanDataArr &full, const TRZ4GrPgrArr &modulePrograms)
{
    std::vector<bool> has(65536, false);
    for (const TRZ4GrPgr &pair : modulePrograms)
        has[size_t(pair.Group) << 8 | pair.Subgroup] = true;
    TCanDataArr out;
    for (const TCanData &make : full)
        for (const TCanModelData &model : make.Models)
            for (const TCanParamData &row : model.Params) {
                TCanParamData *target = nullptr;
                for (const TRZ4GrPgr &pair : row.GrPgr) {
                    if (!has[size_t(pair.Group) << 8 | pair.Subgroup])
                        continue;
                    if (!target) {
                        target = &FindOrAddCarRow(out, make.Name, model.Name);
                        target->Year = row.Year;
                        target->FN57Values = row.FN57Values;
                    }
                    target->GrPgr.append(pair);
                }
            }
    return out;
}

bool AddProgramPage(TRZ4GrPgrArr &programs, const tduomenys &page)
{
    if (page.size() < 8)
        return false;
    for (size_t i = 0; i < 8; i += 2)
        if (page[i] != 0 && page[i] != 255)
            programs.append(TRZ4GrPgr{page[i], page[i + 1]});
    return true;
}

bool AddFn57Chunk(QList<uint8_t> &values, const tduomenys &chunk)
{
    if (chunk.size() < 2)
        return false;
    const int index = chunk[0], total = chunk[1];
    if (index == 0)
        values.clear();
    const int count = std::min(6, total - 6 * index);
    for (int k = 0; k < count && size_t(2 + k) < chunk.size(); ++k)
        values.append(chunk[size_t(2 + k)]);
    return true;
}
