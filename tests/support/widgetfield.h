#pragma once

// A named child widget of a window under test; a missing one stops the test program at once
// with its name, rather than failing later on a null pointer.

#include <QWidget>

template<class T>
T *field(QWidget &window, const char *name)
{
    T *found = window.findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no field %s", name);
    return found;
}
