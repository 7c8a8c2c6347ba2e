#pragma once
// A language's texts onto live widgets; the language engine itself is LanguageEngine.h.
#include "LanguageEngine.h"

class QObject;
class QWidget;

namespace LanguageEngine {
// Makes the language current and translates every form in forms (found by objectName).
bool ApplyLanguage(const QByteArray &name, const QList<QWidget *> &forms);
// The same over every top-level widget of the application.
bool ApplyLanguage(const QByteArray &name);
// One component record onto a live widget or action; a widget of the wrong kind is left alone.
void TranslateComponent(const ComponentRecord &record, QObject *component);
// The component named name inside form, not looking into other windows that it owns.
QObject *FindComponent(QWidget *form, const QString &name);
} // namespace LanguageEngine
