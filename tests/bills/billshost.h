#pragma once

// The link's statics answer from a stand-in application whose firm-wide settings, user and
// server time a bills test sets; and the look-up of a bill's row in a list.

#include "data/records/setting.h"
#include "tests/cache/modelfixture.h"

#include <QAbstractItemModel>

class BillsHost : public SettingsHost
{
public:
    void setUserLevel(qint32 level, quint32 id = 7)
    {
        QMutexLocker lock(&mutex);
        currentUser.setLevel(level);
        currentUser.setId(id);
    }

    void setFirm(const QByteArray &key, const QVariant &value)
    {
        QMutexLocker lock(&mutex);
        firmSettings.insert(key, value);
    }

    // A setting of the signed-in user's own level.
    void setUserSetting(const QByteArray &key, const QVariant &value)
    {
        QMutexLocker lock(&mutex);
        userSettings.insert(key, value);
    }

    QVariant value(const QByteArray &key, int level, const QVariant &defaultValue) const override
    {
        {
            QMutexLocker lock(&mutex);
            if (level == Data::UserLevel && userSettings.contains(key))
                return userSettings.value(key);
        }
        return SettingsHost::value(key, level, defaultValue);
    }

    QHash<QByteArray, QVariant> userSettings;
};

// The row of the bill with this id (column 0); -1 when the list does not hold it.
inline int rowOfBill(const QAbstractItemModel &model, int id)
{
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.index(row, 0).data().toInt() == id)
            return row;
    }
    return -1;
}
