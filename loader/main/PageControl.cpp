#include "PageControl.h"

#include <QFontMetrics>
#include <QPainter>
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
        // When the five captions are wider than the window, the widest one ends in an ellipsis.
        const QRect caption = PageControl::CaptionRect(tabRect(i));
        const QString text = QFontMetrics(f).elidedText(tabText(i), Qt::ElideRight, caption.width() - 4);
        p.drawText(caption, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, text);
    }
}

QSize OwnerDrawTabBar::tabSizeHint(int index) const
{
    const QSize styled = QTabBar::tabSizeHint(index);
    if (!ownerDraw)
        return styled;
    // A tab is its caption in bold plus a small margin: the style's hint measures the plain font,
    // and the selected tab's bold caption would be cut by it. Every tab is measured bold so that
    // selecting one does not move the others.
    QFont bold = font();
    bold.setBold(true);
    const int width = QFontMetrics(bold).horizontalAdvance(tabText(index)) + 10;
    return {width, styled.height()};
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
    // The tab bar measures its tabs again when a caption is set.
    for (int i = 0; i < tabs->count(); ++i)
        tabs->setTabText(i, tabs->tabText(i));
    tabs->update();
}
