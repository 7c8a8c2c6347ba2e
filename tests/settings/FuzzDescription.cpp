// Fuzz target: any bytes as Functions.csv. The parser must stop with a message, never crash.
#include "ParameterTrees.h"
#include "ScriptedDialogs.h"

#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    static const QString path = dir.filePath("Functions.csv");
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        // A header in front lets random lines reach the node directives.
        if (size > 0 && data[0] & 1)
            f.write("#TOPLINE\t#NUMBER\t#NAME1\t#HINT1\t#ASSIGNED_FN1_CAPTION1\t#ASSIGNED_FN2_CAPTION1\t#STEP1\t#MIN1\t"
                    "#MAX1\t#ASSIGNED_FN1\t#ASSIGNED_FN2\t#TABLE2\n#LANGUAGE\t\tEnglish\n#CHAPTER\t\tC\n#FUNCTION\tFN=10\n");
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    TParameterTrees trees;
    ScriptedDialogs dialogs;
    trees.LoadFunctionsDescription(path, dialogs);
    // Whatever was built must survive the map operations.
    TFnMap map;
    for (int i = 0; i < TFnMap::Size; ++i)
        map[i] = {uint8_t(0x10 + i), uint8_t(i * 7)};
    trees.ApplyMap(map);
    trees.StoreTreesToMap();
    trees.SetLiveFlagStates(0xFFFFFFFFu);
    for (ParamTree *t : {&trees.VT(), &trees.VST2()})
        t->forEach([&](ParamNode *n) {
            for (int c = 0; c < 3; ++c) {
                (void)trees.CellText(n, c);
                if (trees.CanEdit(n, c))
                    trees.NewCellText(*t, n, c, "7.5");
            }
            (void)trees.CollapsedSummary(n);
        });
    return 0;
}
