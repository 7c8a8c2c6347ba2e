#include "WindowLayout.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>

SmallScreenLayout SmallScreenFor(int screenHeight)
{
    SmallScreenLayout l;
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
            w->move(previous->geometry().right() + 1 + gap, w->y());
        }
        previous = w;
    }
}
