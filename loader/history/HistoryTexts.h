#pragma once
// The history as the window lists it: the connected module's records first, each record's cells
// and its changes in the words of the parameter trees, and the settings it leaves for a new write.
#include "FnMap.h"
#include "JobRecord.h"
#include "WritePreview.h"

#include <QList>
#include <QStringList>

class TParameterTrees;

namespace HistoryTexts {
// Column titles and a record's cells: time, serial, job, from, result, check.
QStringList Headers();
QStringList Cells(const JobRecord &record);
// Records of serial first, the rest after; each part keeps its order (newest first).
QList<JobRecord> ConnectedFirst(QList<JobRecord> records, const QString &serial);
// The record's changes as the trees show them (names in the description language in use).
QList<SettingRow> ChangeRows(const TParameterTrees &trees, const JobRecord &record);
// The map of a record's settings after the job: what "Write these settings again" loads.
TFnMap SettingsMap(const JobRecord &record);
} // namespace HistoryTexts
