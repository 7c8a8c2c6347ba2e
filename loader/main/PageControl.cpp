#include "PageControl.h"

#include <QFontMetrics>
#include <QPainter>
#include <climits>
#include <functional>
#include <QResizeEvent>
#include <QStyleOptionTab>
#include <QStylePainter>

OwnerDrawTabBar::OwnerDrawTabBar(QWidget *parent) : QTabBar(parent) {}

void OwnerDrawTabBar::paintEvent(QPaintEvent *e)
{
    if (!ownerDraw) {
        QTabBar::paintEvent(e);
        return;
    }
    QStylePainter p(this);
    const QColor background = palette().color(QPalette::Window);
    for (int i = 0; i < count(); ++i) {
        if (!isTabVisible(i))
            continue;
        QStyleOptionTab shape;
        initStyleOption(&shape, i);
        shape.text.clear();
        p.drawControl(QStyle::CE_TabBarTabShape, shape);
        const QRect r = tabRect(i).adjusted(2, 2, -2, -1);
        p.fillRect(r, background);
        p.setPen(palette().color(isTabEnabled(i) ? QPalette::WindowText : QPalette::PlaceholderText));
        QFont f = font();
        f.setBold(i == currentIndex());
        p.setFont(f);
        // Captions wrap onto two lines when one line would not fit; whatever is still too wide
        // ends in an ellipsis.
        const QRect caption = PageControl::CaptionRect(tabRect(i));
        const QFontMetrics fm(f);
        QStringList lines = CaptionLines(i, availableWidth);
        for (QString &line : lines)
            line = fm.elidedText(line, Qt::ElideRight, caption.width() - 4);
        p.drawText(caption, Qt::AlignHCenter | Qt::AlignTop, lines.join(u'\n'));
    }
}

QStringList OwnerDrawTabBar::splitInto(const QString &text, int lines, const QFontMetrics &fm)
{
    // At the spaces that make the longest line shortest (captions have a few words).
    const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
    if (lines <= 1 || words.size() <= 1)
        return {text};
    QStringList best;
    int bestWidth = INT_MAX;
    const std::function<void(int, QStringList)> place = [&](int from, QStringList done) {
        if (int(done.size()) == lines - 1 || from >= words.size()) {
            if (from < words.size())
                done << words.mid(from).join(u' ');
            int width = 0;
            for (const QString &line : done)
                width = qMax(width, fm.horizontalAdvance(line));
            if (width < bestWidth) {
                bestWidth = width;
                best = done;
            }
            return;
        }
        for (int end = from + 1; end < words.size(); ++end)
            place(end, done + QStringList{words.mid(from, end - from).join(u' ')});
    };
    place(0, {});
    return best;
}

int OwnerDrawTabBar::captionWidth(const QStringList &lines) const
{
    // Every tab is measured bold so that selecting one does not move the others.
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    int width = 0;
    for (const QString &line : lines)
        width = qMax(width, fm.horizontalAdvance(line));
    return width + 10;
}

QStringList OwnerDrawTabBar::CaptionLines(int index, int width) const
{
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    QList<QStringList> lines;
    int total = 0;
    for (int i = 0; i < count(); ++i) {
        lines.append(QStringList{tabText(i)});
        if (isTabVisible(i))
            total += captionWidth(lines.last());
    }
    // The widest captions wrap first, onto two and at most three lines, until the row fits.
    constexpr int MostLines = 3;
    while (width > 0 && total > width) {
        int widest = -1;
        for (int i = 0; i < count(); ++i)
            if (isTabVisible(i) && lines[i].size() < MostLines &&
                lines[i].size() < tabText(i).split(u' ', Qt::SkipEmptyParts).size() &&
                (widest < 0 || captionWidth(lines[i]) > captionWidth(lines[widest])))
                widest = i;
        if (widest < 0)
            break;
        const QStringList more = splitInto(tabText(widest), int(lines[widest].size()) + 1, fm);
        total -= captionWidth(lines[widest]) - captionWidth(more);
        lines[widest] = more;
    }
    return index >= 0 && index < lines.size() ? lines[index] : QStringList{};
}

QSize OwnerDrawTabBar::tabSizeHint(int index) const
{
    const QSize styled = QTabBar::tabSizeHint(index);
    if (!ownerDraw)
        return styled;
    // A tab is its caption in bold plus a small margin: the style's hint measures the plain font,
    // and the selected tab's bold caption would be cut by it. All tabs are as high as the
    // highest caption.
    int lines = 1;
    for (int i = 0; i < count(); ++i)
        lines = qMax(lines, int(CaptionLines(i, availableWidth).size()));
    const int height = styled.height() + (lines - 1) * fontMetrics().lineSpacing();
    return {captionWidth(CaptionLines(index, availableWidth)), height};
}

QSize OwnerDrawTabBar::minimumTabSizeHint(int index) const
{
    if (!ownerDraw)
        return QTabBar::minimumTabSizeHint(index);
    // Only the widest caption gives way; the others stay whole.
    int widest = -1;
    for (int i = 0; i < count(); ++i)
        if (isTabVisible(i) && (widest < 0 || tabSizeHint(i).width() > tabSizeHint(widest).width()))
            widest = i;
    return index == widest ? QTabBar::minimumTabSizeHint(index) : tabSizeHint(index);
}

PageControl::PageControl(QWidget *parent) : QTabWidget(parent), tabs(new OwnerDrawTabBar(this))
{
    setObjectName(QStringLiteral("PC1"));
    setTabBar(tabs);
    tabs->setUsesScrollButtons(false);
    tabs->setElideMode(Qt::ElideRight);
}

void PageControl::SetOwnerDraw(bool on)
{
    tabs->ownerDraw = on;
    relayoutTabs();
}

void PageControl::relayoutTabs()
{
    // The tab bar measures its tabs again when a caption is set.
    for (int i = 0; i < tabs->count(); ++i)
        tabs->setTabText(i, tabs->tabText(i));
    tabs->update();
}

void PageControl::resizeEvent(QResizeEvent *event)
{
    QTabWidget::resizeEvent(event);
    if (tabs->availableWidth != width()) {
        tabs->availableWidth = width();
        if (tabs->ownerDraw)
            relayoutTabs();
    }
}
