#pragma once
// State with a change signal: the field takes the value, and the signal tells of it when, and
// only when, the value changed. The field may also be a told copy of state kept elsewhere, so
// that several changes are told together once the state is consistent again.
#include <QObject>

template <typename Object, typename Value, typename Signal>
void SetAndSignal(Object *object, Value &field, const Value &value, Signal changed)
{
    if (field == value)
        return;
    field = value;
    emit (object->*changed)(value);
}
