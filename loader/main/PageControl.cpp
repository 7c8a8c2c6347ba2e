#include "PageControl.h"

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
        p.drawText(PageControl::CaptionRect(tabRect(i)), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                   tabText(i));
    }
}

PageControl::PageControl(QWidget *parent) : QTabWidget(parent), tabs(new OwnerDrawTabBar(this))
{
    setObjectName(QStringLiteral("PC1"));
    setTabBar(tabs);
}

void PageControl::SetOwnerDraw(bool on)
{
    tabs->ownerDraw = on;
    tabs->update();
}
