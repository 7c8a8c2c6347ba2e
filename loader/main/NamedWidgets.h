#pragma once
// Widgets are found by their component name (the language file and the flows use it).
#include <QString>
#include <QWidget>

template <typename W>
W *Named(const QString &name, const QString &text, QWidget *parent)
{
    auto *w = new W(text, parent);
    w->setObjectName(name);
    return w;
}
