#pragma once

// The firm-wide settings the bill editor reads, each read anew (a manager may change them while
// an editor is open), and the editor's fixed dates.

#include "client/src/bills/accessrights.h"

#include <QDate>
#include <QVariant>

namespace BillSettings {

inline QVariant value(const char *key, const QVariant &defaultValue = QVariant())
{
    return AccessRights::firmValue(key, defaultValue);
}

inline bool flag(const char *key, bool defaultValue = false)
{
    return value(key, defaultValue).toBool();
}

// Bills closed before this day were kept in kroons.
inline QDate firstEuroDay()
{
    return QDate(2011, 1, 1);
}

} // namespace BillSettings
