/*
 * Paints the status lamp and the level bar; each repaints only when its value actually changes.
 */
#include "LedWidget.h"

#include <QPainter>

LedWidget::LedWidget(const QString &name, QWidget *parent, QColor colour)
    : QWidget(parent), colour(colour)
{
    setObjectName(name);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize LedWidget::sizeHint() const
{
    if (caption.isEmpty())
        return {13, 13};
    // The width is the 13-pixel light, a 5-pixel gap and the text; a caption 40 pixels wide gives
    // 58.
    return {13 + 5 + fontMetrics().horizontalAdvance(caption), std::max(13, fontMetrics().height())};
}

void LedWidget::setText(const QString &text)
{
    caption = text;
    updateGeometry();
    update();
}

void LedWidget::setActive(bool on)
{
    if (on == active)
        return;
    active = on;
    update();
}

void LedWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // An 11-pixel circle, inset by one pixel and centred vertically; the caption starts at x 18,
    // after the light and the gap.
    const QRectF r(1, (height() - 13) / 2.0 + 1, 11, 11);
    QRadialGradient g(r.center() - QPointF(2, 2), r.width() / 1.4);
    // An unlit lamp uses the colour darkened fourfold and gets a weaker highlight.
    const QColor base = active ? colour : colour.darker(400);
    g.setColorAt(0, active ? base.lighter(170) : base.lighter(130));
    g.setColorAt(1, base);
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(g);
    p.drawEllipse(r);
    if (!caption.isEmpty()) {
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(QRect(18, 0, width() - 18, height()), Qt::AlignLeft | Qt::AlignVCenter, caption);
    }
}

LevelBar::LevelBar(const QString &name, int maximum, QWidget *parent) : QWidget(parent), max(maximum)
{
    setObjectName(name);
    setMinimumSize(sizeHint());
}

void LevelBar::setPosition(int value)
{
    // Values are clamped: on a 15-segment bar, 20 lights all 15 and -3 lights none.
    value = std::clamp(value, 0, max);
    if (value == level)
        return;
    level = value;
    update();
}

void LevelBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    const double w = double(width() - 2) / max;
    for (int i = 0; i < max; ++i) {
        // The first two thirds of the segments are green and the rest amber; with 15 segments, 0
        // to 9 are green.
        const QColor lit = i < max * 2 / 3 ? QColor(0, 220, 0) : QColor(255, 200, 0);
        const QColor c = i < level ? lit : lit.darker(500);
        p.fillRect(QRectF(1 + i * w + 1, 2, w - 1.5, height() - 4), c);
    }
}
