/*
 * Geometry helpers for the main window that need no window. They pick the window size for a screen
 * height, turn the saved place into text and back while clamping it onto the screen, and fit a row
 * of controls to their captions in order.
 */
#include "WindowLayout.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QStringList>

SmallScreenLayout SmallScreenFor(int screenHeight)
{
    SmallScreenLayout l;
    // A 600-pixel screen gives a scrolled window 547 wide and 450 high, while 700 or more gives
    // the full 527 x 733.
    if (screenHeight >= 700) {
        l.clientWidth = MainWindowSize.width();
        l.clientHeight = MainWindowSize.height();
        return l;
    }
    l.scroll = true;
    l.clientWidth = MainWindowSize.width() + 20;
    l.clientHeight = screenHeight - 150;
    l.scrollRange = 660;
    return l;
}

QString GeometryText(const QRect &frame)
{
    return QStringLiteral("%1,%2,%3,%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
}

std::optional<QRect> RestoredGeometry(const QString &saved, const QRect &available)
{
    const QStringList parts = saved.split(u',');
    if (parts.size() != 4)
        return std::nullopt;
    int v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts[i].trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    QRect r(v[0], v[1], v[2], v[3]);
    if (r.width() < 300 || r.height() < 300 || !available.isValid() || !r.intersects(available))
        return std::nullopt;
    // Shrinking first keeps each clamp's upper bound at or above its lower bound. On a 1280-wide
    // area, x 1200 with width 400 moves to 880.
    r.setSize(r.size().boundedTo(available.size()));
    // Entirely on the screen, so that the title bar can always be reached.
    r.moveLeft(qBound(available.left(), r.left(), available.right() - r.width() + 1));
    r.moveTop(qBound(available.top(), r.top(), available.bottom() - r.height() + 1));
    return r;
}

namespace {
int TextWidth(const QWidget *w, const QString &text)
{
    return w->fontMetrics().horizontalAdvance(text);
}
} // namespace

void FitCaptionRow(const QList<QWidget *> &row, const QList<QWidget *> &units)
{
    QWidget *previous = nullptr;
    for (QWidget *w : row) {
        // Null entries are skipped and do not become the previous control.
        if (!w)
            continue;
        if (auto *c = qobject_cast<QCheckBox *>(w))
            w->resize(TextWidth(w, c->text()) + 19, w->height());
        else if (auto *r = qobject_cast<QRadioButton *>(w))
            w->resize(TextWidth(w, r->text()) + 25, w->height());
        else if (auto *l = qobject_cast<QLabel *>(w))
            w->resize(TextWidth(w, l->text()), w->height());
        if (previous) {
            const int gap = units.contains(w) ? 2 : 5;
            // right() is the last pixel, so a control ending at 99 puts the next one at 105, or a
            // unit label at 102. Widgets of other types keep their size but are still moved.
            w->move(previous->geometry().right() + 1 + gap, w->y());
        }
        previous = w;
    }
}
