/*
 * Lays a settings sheet out on a paged device: the title, the facts in two columns, chapter
 * headings and settings with name and value columns, the changed note and a signature line.
 * PageWriter keeps the vertical position and starts a new page when a block does not fit. Paint
 * measures each block before drawing it. Pdf renders into memory on A4 at 300 dpi; Print does the
 * same on a printer the user picks.
 */
#include "SheetPrinter.h"
#include "FileUtil.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>

namespace {

// Millimetres to device pixels.
double Mm(const QPagedPaintDevice &device, double mm)
{
    // 25.4 mm to the inch, so at 300 dpi 4 mm is about 47 pixels.
    return mm * device.logicalDpiY() / 25.4;
}

class PageWriter {
public:
    PageWriter(QPainter &painter, QPagedPaintDevice &device)
        : painter_(painter), device_(device), area_(painter.viewport()), y_(0)
    {
        // Only the viewport's size is used; positions start from 0.
        area_.moveTo(0, 0);
    }
    int pages() const { return pages_; }
    double width() const { return area_.width(); }

    // Room for height on this page, else a new page.
    void need(double height)
    {
        // A block that starts a page is drawn there even when it is taller than the page, so it
        // never opens page after page. The page count starts at 1.
        if (y_ + height > area_.height() && y_ > 0) {
            device_.newPage();
            ++pages_;
            y_ = 0;
        }
    }
    // Text in the column [x, x + w), wrapped; its height.
    double textHeight(const QFont &font, double w, const QString &text) const
    {
        // 1e6 stands for an unbounded height, so only the width wraps.
        return QFontMetricsF(font, &device_).boundingRect(QRectF(0, 0, w, 1e6), Qt::TextWordWrap, text).height();
    }
    void text(const QFont &font, double x, double w, const QString &text, int flags = Qt::AlignLeft)
    {
        painter_.setFont(font);
        // Drawing does not move y; callers advance by the height they measured.
        painter_.drawText(QRectF(x, y_, w, 1e6), flags | Qt::TextWordWrap, text);
    }
    void line(double x1, double x2, double at)
    {
        painter_.drawLine(QPointF(x1, y_ + at), QPointF(x2, y_ + at));
    }
    void advance(double h) { y_ += h; }

private:
    QPainter &painter_;
    QPagedPaintDevice &device_;
    QRectF area_;
    double y_;
    int pages_ = 1;
};

} // namespace

int SheetPrinter::Paint(const SettingsSheet &sheet, QPagedPaintDevice &device)
{
    QPainter painter(&device);
    PageWriter page(painter, device);
    QFont plain(QStringLiteral("Sans Serif"), 9);
    QFont bold = plain;
    bold.setBold(true);
    QFont title = plain;
    title.setPointSize(15);
    title.setBold(true);
    const double gap = Mm(device, 1.2);
    const double width = page.width();

    page.text(title, 0, width, sheet.Title);
    page.advance(page.textHeight(title, width, sheet.Title) + Mm(device, 3));
    // Fact captions take a fifth of the width.
    const double factCaption = width * 0.2;
    for (const auto &[caption, value] : sheet.Facts) {
        const double h = std::max(page.textHeight(bold, factCaption, caption), page.textHeight(plain, width - factCaption, value));
        page.need(h);
        page.text(bold, 0, factCaption, caption);
        page.text(plain, factCaption, width - factCaption, value);
        page.advance(h + gap / 2);
    }
    page.advance(Mm(device, 3));

    // Name on the left, value on the right; a changed setting is marked and set in bold.
    const double mark = Mm(device, 4), nameWidth = width * 0.58 - mark, valueX = width * 0.58 + Mm(device, 2);
    const double valueWidth = width - valueX;
    for (const SheetRow &r : sheet.Rows) {
        if (r.Chapter) {
            const double h = page.textHeight(bold, width, r.Name);
            // A heading asks for room for its own spacing and one plain line after it, so it is
            // not left alone at the foot of a page.
            page.need(h + gap * 3 + page.textHeight(plain, nameWidth, QStringLiteral("X")));
            page.advance(gap);
            page.text(bold, 0, width, r.Name);
            page.line(0, width, h + gap / 2);
            page.advance(h + gap);
            continue;
        }
        const QFont &font = r.Changed ? bold : plain;
        const double h = std::max(page.textHeight(font, nameWidth, r.Name), page.textHeight(font, valueWidth, r.Value));
        page.need(h);
        if (r.Changed)
            page.text(bold, 0, mark, QStringLiteral("*"));
        page.text(font, mark, nameWidth, r.Name);
        page.text(font, valueX, valueWidth, r.Value);
        page.advance(h + gap / 2);
    }
    if (!sheet.ChangedNote.isEmpty()) {
        page.advance(Mm(device, 2));
        const double h = page.textHeight(plain, width, sheet.ChangedNote);
        page.need(h);
        page.text(plain, 0, width, QStringLiteral("* ") + sheet.ChangedNote);
        page.advance(h);
    }
    const double signature = page.textHeight(plain, width, sheet.Signature);
    // The 12 mm of space, the caption and its line are kept on one page.
    page.need(Mm(device, 14) + signature);
    page.advance(Mm(device, 12));
    page.text(plain, 0, width * 0.25, sheet.Signature + u':');
    // The line sits at the bottom of the caption's height, between a quarter and three quarters of
    // the width.
    page.line(width * 0.25, width * 0.75, signature);
    page.advance(signature);
    return page.pages();
}

QByteArray SheetPrinter::Pdf(const SettingsSheet &sheet, int *pages)
{
    QByteArray bytes;
    {
        // The writer and buffer end in this scope, before the bytes are returned.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buffer);
        // Margins in millimetres: 18 on the left, 15 on the other sides.
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(18, 15, 15, 15),
                                      QPageLayout::Millimeter));
        pdf.setResolution(300);
        pdf.setTitle(sheet.Title);
        pdf.setCreator(QStringLiteral("RZ4M Loader"));
        const int used = Paint(sheet, pdf);
        if (pages)
            *pages = used;
    }
    return bytes;
}

bool SheetPrinter::WritePdf(const SettingsSheet &sheet, const QString &path, QString *error)
{
    // The error text comes from WriteFileAtomically; the page count is not asked for.
    return WriteFileAtomically(path, Pdf(sheet), error);
}

void SheetPrinter::Print(const SettingsSheet &sheet, QWidget *parent)
{
    QPrinter printer;
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setDocName(sheet.Title);
    QPrintDialog dialog(&printer, parent);
    // A cancelled dialog prints nothing, and the caller is not told.
    if (dialog.exec() == QDialog::Accepted)
        Paint(sheet, printer);
}
