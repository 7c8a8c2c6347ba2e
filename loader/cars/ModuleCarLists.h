#pragma once
// The car data a module reads out (its programs, its FN57 list) and what the car page derives
// from it; no widgets, so the command-line tool uses it too.
#include "ByteHelpers.h"
#include "CarList.h"

#include <QList>
#include <cstdint>

// Mode bits of the program source; also the masks of the car page's tree nodes.
enum CarMode : int { ModeAuto = 1, ModeManual = 2, ModeCurrent = 4 };

struct TFnMap;
class ParamTree;
class QObject;
class TReadOut;

// Shows the car page's tree nodes of the mode: functions the module has and whose mask shares a
// bit with the mode, their chapters, and their values of the mode. Every other node is hidden.
void Set_vst2_node_visibility(ParamTree &tree, const TFnMap &map, int modeBits);

// Module car list from the full list: rows that carry a program the module has, with only those programs.
TCanDataArr FilterCarList(const CompactCarList &full, const TRZ4GrPgrArr &modulePrograms);
// Pairs of one program page (4 pairs in bytes 0-7; group 0 or 255 is an empty slot). False when short.
bool AddProgramPage(TRZ4GrPgrArr &programs, const ByteVector &page);
// One FN57 chunk (index, total, values); chunk 0 empties the list first. False when short.
bool AddFn57Chunk(QList<uint8_t> &values, const ByteVector &chunk);
// Keeps the program list and the FN57 list each read-out brings in programs and fn57, which
// belong to owner.
void CollectModuleCarLists(TReadOut &readOut, QObject *owner, TRZ4GrPgrArr &programs, QList<uint8_t> &fn57);
