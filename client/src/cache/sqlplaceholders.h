#pragma once

#include <QString>

// "?,?,?": the bound placeholders of an IN list, so that ids and codes never enter the SQL text.
inline QString sqlPlaceholders(int count)
{
    QString marks;
    for (int i = 0; i < count; ++i)
        marks += i ? QStringLiteral(",?") : QStringLiteral("?");
    return marks;
}
