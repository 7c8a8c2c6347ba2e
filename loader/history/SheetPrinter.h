#pragma once
// The settings sheet on A4 pages: as a PDF file (Qt's PDF writer) or on a printer.
#include "SettingsSheet.h"

#include <QByteArray>
#include <QString>

class QPagedPaintDevice;
class QWidget;

namespace SheetPrinter {
// Lays the sheet out on the device's pages; the number of pages used.
int Paint(const SettingsSheet &sheet, QPagedPaintDevice &device);
// The PDF file's bytes.
QByteArray Pdf(const SettingsSheet &sheet, int *pages = nullptr);
// Writes the PDF to path (through a temporary file); false with *error saying why.
bool WritePdf(const SettingsSheet &sheet, const QString &path, QString *error);
// The system's print dialog, then the sheet on the printer chosen.
void Print(const SettingsSheet &sheet, QWidget *parent);
} // namespace SheetPrinter
