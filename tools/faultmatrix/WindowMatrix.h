#pragma once
// The fault matrix through the window: the loader's window, offscreen with scripted dialogs, reads
// the virtual module (or scans the base and reads the module behind it) and, for a write point,
// loads the template and clicks "Save", with one fault of the matrix's table switched on.
#include "FaultMatrix.h"

namespace FaultMatrix {

// The kinds the window runs: silence, unplug, busy and refusal, direct and through the base.
const QStringList &WindowKinds();
// The smaller set CTest runs.
const QStringList &WindowCiKinds();

// Runs one point in the window (needs a QApplication). The first error box (message or table)
// is the failure: its time, its text; the end is the progress box closed and the window usable.
PointResult RunWindowPoint(const Point &point, const QString &templatePath, const QString &dir,
                           std::atomic<qint64> *struckAtMs);

} // namespace FaultMatrix
