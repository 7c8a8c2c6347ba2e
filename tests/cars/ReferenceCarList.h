#pragma once
// The car list read the plain way, line by line with SplitFirst, as the format describes it.
// The loader's fast reading must give exactly what this gives.
#include "CarList.h"

bool ReferenceParseCarList(const QByteArray &text, TCanDataArr &list, CarListLoadStats *stats = nullptr);

// One line per row: make|model|year|g/s g/s|v v
QString DumpCarList(const TCanDataArr &list);
